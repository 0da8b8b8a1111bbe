// Automatic backup: names, rotation of the five generations.
#include "app/autobackup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

class AutoBackupFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char szTemplate[] = "/tmp/lv-backup-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_root = szTemplate;
        m_dir = m_root;
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Put(const std::string& sName, const std::string& sData) {
        std::ofstream(m_dir / sName, std::ios::binary) << sData;
    }
    std::string Get(const std::string& sName) {
        std::ifstream f(m_dir / sName, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    std::set<std::string> Names() {
        std::set<std::string> a;
        for (const auto& e : fs::directory_iterator(m_dir)) a.insert(e.path().filename().string());
        return a;
    }

    fs::path m_root, m_dir;
};

TEST(AutoBackupName, FromLocalTime) {
    struct Case {
        int nYear, nMon, nDay, nHour, nMin, nSec;
        const char* sz;
    } aCases[] = {
        {2026, 1, 2, 9, 5, 0, "/m/AutoBackup 1-2-26 9.05.00.1.zip"},
        {2030, 12, 31, 23, 59, 7, "/m/AutoBackup 12-31-30 23.59.07.1.zip"},
        {2007, 7, 4, 0, 0, 0, "/m/AutoBackup 7-4-07 0.00.00.1.zip"},
    };
    for (const Case& c : aCases) {
        struct tm tm{};
        tm.tm_year = c.nYear - 1900, tm.tm_mon = c.nMon - 1, tm.tm_mday = c.nDay;
        tm.tm_hour = c.nHour, tm.tm_min = c.nMin, tm.tm_sec = c.nSec, tm.tm_isdst = -1;
        EXPECT_EQ(MakeAutoBackupName("/m", mktime(&tm)), c.sz);
        EXPECT_EQ(MakeAutoBackupName("/m/", mktime(&tm)), c.sz);
    }
}

TEST_F(AutoBackupFolder, RotationKeepsTheStemAndDropsTheOldest) {
    for (int n = 1; n <= 5; ++n) Put("AutoBackup 1-1-26 1.00.00." + std::to_string(n) + ".zip", std::to_string(n));
    Put("AutoBackup copied by hand.3.ZIP", "user");  // any case, rotates too
    Put("MeetData.LVM", "meet");
    Put("AutoBackup 1-1-26 1.00.00.11.zip", "not generation 1");
    fs::create_directory(m_dir / "AutoBackup folder.1.zip");  // folders are left alone

    RotateAutoBackups(m_dir.string());

    EXPECT_EQ(Names(), (std::set<std::string>{"AutoBackup 1-1-26 1.00.00.2.zip", "AutoBackup 1-1-26 1.00.00.3.zip",
                                              "AutoBackup 1-1-26 1.00.00.4.zip", "AutoBackup 1-1-26 1.00.00.5.zip",
                                              "AutoBackup copied by hand.4.zip", "MeetData.LVM",
                                              "AutoBackup 1-1-26 1.00.00.11.zip", "AutoBackup folder.1.zip"}));
    for (int n = 2; n <= 5; ++n) {
        EXPECT_EQ(Get("AutoBackup 1-1-26 1.00.00." + std::to_string(n) + ".zip"), std::to_string(n - 1));
    }
    EXPECT_EQ(Get("AutoBackup copied by hand.4.zip"), "user");
}

TEST_F(AutoBackupFolder, SixBackupsLeaveGenerationsOneToFive) {
    time_t t = 1767312000;
    for (int i = 0; i < 6; ++i) {
        RotateAutoBackups(m_dir.string());
        std::ofstream(MakeAutoBackupName(m_dir.string(), t + i * 300)) << i;
    }
    std::set<std::string> aNames = Names();
    ASSERT_EQ(aNames.size(), 5u);
    std::set<std::string> aExpected;
    for (int i = 1; i < 6; ++i) {
        std::string s = MakeAutoBackupName(m_dir.string(), t + i * 300);
        s = fs::path(s).filename().string();
        aExpected.insert(s.substr(0, s.size() - 6) + "." + std::to_string(6 - i) + ".zip");
    }
    EXPECT_EQ(aNames, aExpected);
}

// A ".1.zip" inside the folder path must not cut the name there.
TEST_F(AutoBackupFolder, FolderPathContainingTheEnding) {
    m_dir = m_root / "Meet.1.zip";
    fs::create_directory(m_dir);
    Put("AutoBackup 1-1-26 1.00.00.1.zip", "one");
    RotateAutoBackups(m_dir.string());
    EXPECT_EQ(Names(), std::set<std::string>{"AutoBackup 1-1-26 1.00.00.2.zip"});
    EXPECT_EQ(Get("AutoBackup 1-1-26 1.00.00.2.zip"), "one");
}

// A rotation that cannot move a file on must not overwrite the next one.
TEST_F(AutoBackupFolder, RotationNeverReplacesAFile) {
    fs::create_directory(m_dir / "AutoBackup A.4.zip");  // blocks 3 -> 4
    Put("AutoBackup A.3.zip", "three");
    Put("AutoBackup A.2.zip", "two");
    RotateAutoBackups(m_dir.string());
    EXPECT_EQ(Get("AutoBackup A.3.zip"), "three");
    EXPECT_EQ(Get("AutoBackup A.2.zip"), "two");
}

TEST_F(AutoBackupFolder, MissingFolderIsIgnored) {
    RotateAutoBackups((m_root / "no such folder").string());
    EXPECT_TRUE(Names().empty());
}

}  // namespace
