// The maker's host setting: parsing and the environment override.
#include "web/makerhost.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs host settings through the parser and then through the environment variable that overrides
// the built-in one. A missing port means 80, while a port that is given must be a whole number
// from 1 to 65535 after a non-empty host.
TEST(MakerHost, Parse) {
    struct Case {
        const char* sz;
        bool bOk;
        const char* szHost;
        int nPort;
    } aCases[] = {
        {"updates.example.org", true, "updates.example.org", 80},
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"h:1", true, "h", 1},
        {"h:65535", true, "h", 65535},
        {"", false, "", 0},
        {"h:", false, "", 0},
        {":80", false, "", 0},
        {"h:0", false, "", 0},
        {"h:65536", false, "", 0},
        {"h:80x", false, "", 0},
        {"h:-1", false, "", 0},
        {"h/x:80", false, "", 0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sz);
        SMakerHost host;
        ASSERT_EQ(ParseMakerHost(c.sz, &host), c.bOk);
        // The host is looked at only after success; the empty values in the rejected cases are
        // never compared.
        if (c.bOk) {
            EXPECT_EQ(host.sHost, c.szHost);
            EXPECT_EQ(host.nPort, c.nPort);
        }
    }
}

TEST(MakerHost, EnvironmentOverridesTheBuild) {
    SMakerHost host;
    setenv("LORVANE_MAKER_HOST", "127.0.0.1:4711", 1);
    ASSERT_TRUE(GetMakerHost(&host));
    EXPECT_EQ(host.sHost, "127.0.0.1");
    EXPECT_EQ(host.nPort, 4711);
    // Set but empty: no site, whatever the build says.
    setenv("LORVANE_MAKER_HOST", "", 1);
    EXPECT_FALSE(GetMakerHost(&host));
    // The environment belongs to the whole process, so a value left set would reach tests that run
    // later.
    unsetenv("LORVANE_MAKER_HOST");
}

}  // namespace
