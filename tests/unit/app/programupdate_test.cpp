// Update check: versions, the update information's lines, installer names.
#include "app/programupdate.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramUpdate, ParseVersion) {
    struct Case {
        const char* sz;
        int a, b, c;
    } aCases[] = {
        {"1.1.77", 1, 1, 77}, {"2.0", 2, 0, 0},       {"3", 3, 0, 0},           {"", 0, 0, 0},
        {"x.1.2", 0, 0, 0},   {"1.x.2", 1, 0, 0},     {"10.20.30.40", 10, 20, 30}, {" 4. 5.6", 4, 5, 6},
        {"1.2.3\r", 1, 2, 3}, {"99999999999.1.1", 2147483647, 1, 1},
    };
    for (const Case& c : aCases) {
        SVersion v = ParseVersion(c.sz);
        EXPECT_EQ(v.nMajor, c.a) << c.sz;
        EXPECT_EQ(v.nMinor, c.b) << c.sz;
        EXPECT_EQ(v.nBuild, c.c) << c.sz;
    }
}

TEST(ProgramUpdate, OnlyAStrictlyNewerSiteVersionCounts) {
    const SVersion own = ParseVersion("1.1.77");
    struct Case {
        const char* szSite;
        bool bNewer;
    } aCases[] = {
        {"1.1.77", false}, {"1.1.78", true}, {"1.2.0", true}, {"2.0.0", true},
        {"1.0.99", false}, {"0.9.999", false}, {"1.1", false}, {"1.2", true},
    };
    for (const Case& c : aCases) EXPECT_EQ(IsNewerVersion(ParseVersion(c.szSite), own), c.bNewer) << c.szSite;
}

TEST(ProgramUpdate, ParseUpdateInfo) {
    struct Case {
        const char* szBody;
        bool bOk;
        const char* szVersion;
        const char* szPath;
    } aCases[] = {
        {"Lorvane Track & Field Update Information\n2.0.1\n/Setup-2.0.1.msi\n", true, "2.0.1", "/Setup-2.0.1.msi"},
        {"Lorvane Track & Field Update Information\r\n2.0.1\r\n/Setup-2.0.1.msi\r\n", true, "2.0.1",
         "/Setup-2.0.1.msi"},
        {"Lorvane Track & Field Update Information - extra\n\n\r\n2.0.1\n\r\n/a.msi", true, "2.0.1", "/a.msi"},
        {"Lorvane Track & Field Update Information\n2.0.1\n", true, "2.0.1", ""},
        {"Lorvane Track & Field Update Information\n2.0.1", false, "", ""},
        {"Lorvane Track & Field Update Information", false, "", ""},
        {"lorvane track & field update information\n2.0.1\n/a.msi\n", false, "", ""},
        {"<html>Not Found</html>", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szBody);
        std::string sVersion, sPath;
        ASSERT_EQ(ParseUpdateInfo(c.szBody, &sVersion, &sPath), c.bOk);
        if (c.bOk) {
            EXPECT_EQ(sVersion, c.szVersion);
            EXPECT_EQ(sPath, c.szPath);
        }
    }
}

TEST(ProgramUpdate, InstallerFileNameStaysInTheProgramFolder) {
    struct Case {
        const char* szPath;
        const char* szName;
    } aCases[] = {
        {"/x.msi", "x.msi"},         {"/downloads/x.msi", "x.msi"}, {"/../x", "x"},
        {"/..\\..\\x.msi", "x.msi"}, {"/", ""},                     {"", ""},
        {"/..", ""},                 {"/a/.", ""},
    };
    for (const Case& c : aCases) EXPECT_EQ(InstallerFileName(c.szPath), c.szName) << c.szPath;
}

}  // namespace
