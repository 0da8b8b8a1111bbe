// The single-launch lock: one holder at a time, released with its holder,
// and a lock file under the runtime folder (or /tmp with the user's id).
#include "platform/singlelaunch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "hang.h"
#include "tempfolder.h"

TEST(SingleLaunchTest, OneHolderAtATimeAndReleasedWithIt) {
    CTempFolder run;
    CScopedEnv env("XDG_RUNTIME_DIR", run.Str().c_str());
    EXPECT_EQ(CSingleLaunch::GetLockPath(), run.Str() + "/Lorvane Track & Field Single Launch.lock");
    {
        CSingleLaunch first;
        ASSERT_TRUE(first.Acquire());
        EXPECT_TRUE(first.IsHeld());

        // flock works per open file, so a second open in this process
        // competes exactly like a second copy of the program; it gives up
        // after its 100 ms.
        CSingleLaunch second;
        auto tStart = std::chrono::steady_clock::now();
        EXPECT_FALSE(second.Acquire(100));
        auto nMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tStart)
                       .count();
        EXPECT_GE(nMs, 90);
        EXPECT_LT(nMs, HangMs());
        EXPECT_FALSE(second.IsHeld());
    }
    CSingleLaunch again;
    EXPECT_TRUE(again.Acquire(0));
}

TEST(SingleLaunchTest, ASecondCopyReadsWhatTheHolderNoted) {
    CTempFolder run;
    CScopedEnv env("XDG_RUNTIME_DIR", run.Str().c_str());
    CSingleLaunch first;
    first.Note("not held yet: kept nowhere");
    ASSERT_TRUE(first.Acquire());
    std::string sNote = "stale";
    CSingleLaunch second;
    EXPECT_FALSE(second.Acquire(0, &sNote));
    EXPECT_EQ(sNote, "");
    // A note replaces the one before and keeps its first line only.
    first.Note("http://127.0.0.1:8080 and more words than the old one");
    first.Note("http://127.0.0.1:8081\nsecond line");
    EXPECT_FALSE(second.Acquire(0, &sNote));
    EXPECT_EQ(sNote, "http://127.0.0.1:8081");
    EXPECT_EQ(ReadFileText(CSingleLaunch::GetLockPath()), "http://127.0.0.1:8081\n");
    // A lock file that is not the user's own is not believed.
    if (getuid() == 0) {
        ASSERT_EQ(chown(CSingleLaunch::GetLockPath().c_str(), 65534, 65534), 0);
        EXPECT_FALSE(second.Acquire(0, &sNote));
        EXPECT_EQ(sNote, "");
    }
}

TEST(SingleLaunchTest, WithoutRuntimeFolderTheLockIsInTmpWithTheUserId) {
    for (const char* szValue : {static_cast<const char*>(nullptr), ""}) {
        CScopedEnv env("XDG_RUNTIME_DIR", szValue);
        EXPECT_EQ(CSingleLaunch::GetLockPath(),
                  "/tmp/Lorvane Track & Field Single Launch " + std::to_string(getuid()) + ".lock");
    }
}
