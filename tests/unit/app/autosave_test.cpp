// Auto-save: a change is written by the next pass, the dirty flag is
// cleared before writing, a failed save of an open meet is retried and
// reported every pass, and the lock order (meet lock, then saver mutex)
// holds against a thread that owns the meet lock; the write itself runs
// without the meet lock.
#include "app/autosave.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "core/lock.h"
#include "hang.h"
#include "tempfolder.h"

namespace {

using namespace std::chrono_literals;

// A meet that can be open or not and whose saves succeed or fail.  Besides
// all saves it counts those the thread that made it asked for.
struct SFakeMeet {
    std::atomic<bool> bOpen{true};
    std::atomic<bool> bFail{false};
    std::atomic<int> nSaves{0};
    std::atomic<int> nSavesOfMaker{0};
    std::atomic<int> nWritten{0};
    const std::thread::id maker = std::this_thread::get_id();

    CAutoSave::STarget Target() {
        return {[this] { return bOpen.load(); },
                [this](const char*) -> std::function<int()> {
                    ++nSaves;
                    if (std::this_thread::get_id() == maker) ++nSavesOfMaker;
                    return [this] {
                        if (bFail) return 0;
                        ++nWritten;
                        return 1;
                    };
                }};
    }
};

}  // namespace

TEST(AutoSaveTest, QuietMeetIsNotWrittenAndAChangeIsWrittenByTheNextPass) {
    SFakeMeet meet;
    CAutoSave autoSave(meet.Target(), 100);
    std::this_thread::sleep_for(350ms);
    EXPECT_EQ(meet.nSaves, 0);
    autoSave.SetDirty();
    EXPECT_TRUE(WaitUntil([&] { return meet.nWritten == 1; }));
    EXPECT_FALSE(autoSave.IsDirty());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(meet.nSaves, 1);
}

TEST(AutoSaveTest, SaveNowAnswersByMeetAndResult) {
    struct SCase {
        bool bOpen;
        bool bFail;
        int nResult;
        bool bDirtyAfter;
    };
    const SCase aCases[] = {
        {true, false, 1, false},   // written
        {false, false, 0, false},  // no meet: nothing written, flag cleared
        {true, true, 0, true},     // failed: stays dirty for the next try
    };
    for (const SCase& c : aCases) {
        SFakeMeet meet;
        meet.bOpen = c.bOpen;
        meet.bFail = c.bFail;
        CAutoSave autoSave(meet.Target(), 60000);
        autoSave.SetDirty();
        EXPECT_EQ(autoSave.SaveNow(nullptr), c.nResult) << c.bOpen << c.bFail;
        EXPECT_EQ(autoSave.IsDirty(), c.bDirtyAfter) << c.bOpen << c.bFail;
        EXPECT_EQ(meet.nSavesOfMaker, c.bOpen ? 1 : 0);
    }
}

TEST(AutoSaveTest, FailedSaveIsReportedAndRetriedEachPassUntilItSucceeds) {
    SFakeMeet meet;
    meet.bFail = true;
    testing::internal::CaptureStderr();
    {
        CAutoSave autoSave(meet.Target(), 100);
        autoSave.SetDirty();
        EXPECT_TRUE(WaitUntil([&] { return meet.nSaves >= 3; }));
        meet.bFail = false;
        EXPECT_TRUE(WaitUntil([&] { return meet.nWritten == 1; }));
        std::this_thread::sleep_for(300ms);
        autoSave.Stop();
    }
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_GE(CountOccurrences(sErr, "Lorvane Track & Field: Unable to save the meet!\n"), 3);
    EXPECT_EQ(CountOccurrences(sErr, "Unable to save the meet!"), meet.nSaves - 1);
    EXPECT_EQ(meet.nWritten, 1);
}

TEST(AutoSaveTest, DirtyWithNoMeetIsClearedAndReportedOnce) {
    SFakeMeet meet;
    meet.bOpen = false;
    CStderrFile err;
    {
        CAutoSave autoSave(meet.Target(), 100);
        autoSave.SetDirty();
        EXPECT_TRUE(WaitUntil([&] { return !autoSave.IsDirty() && !err.Text().empty(); }));
        std::this_thread::sleep_for(300ms);  // passes that must not report again
    }
    EXPECT_EQ(CountOccurrences(err.Text(), "Unable to save the meet!"), 1);
    EXPECT_EQ(meet.nSaves, 0);
}

TEST(AutoSaveTest, SaveNowWaitsForTheMeetLockAndAHolderSavesDirectly) {
    SFakeMeet meet;
    CAutoSave autoSave(meet.Target(), 60000);
    std::optional<CLock> lock;
    lock.emplace();
    // A holder of the meet lock passes straight through (the lock is
    // re-entrant), as CloseMeet does on shut-down.
    EXPECT_EQ(autoSave.SaveNow(nullptr), 1);
    // Another thread waits until the lock is free.
    auto saved = std::async(std::launch::async, [&] { return autoSave.SaveNow(nullptr); });
    EXPECT_EQ(saved.wait_for(200ms), std::future_status::timeout);
    lock.reset();
    EXPECT_EQ(saved.get(), 1);
    EXPECT_EQ(meet.nWritten, 2);
}

TEST(AutoSaveTest, TheWriteRunsAfterTheMeetLockIsReleased) {
    // The save is prepared under the meet lock; its write must let another
    // thread (a page) take the lock while it runs.
    std::atomic<bool> bPageLocked{false};
    CAutoSave::STarget target{[] { return true; }, [&](const char*) -> std::function<int()> {
                                  return [&] {
                                      auto page = std::async(std::launch::async, [] {
                                          CLock lock(nullptr, HangMs());
                                          return lock.IsLocked();
                                      });
                                      bPageLocked = page.get();
                                      return 1;
                                  };
                              }};
    CAutoSave autoSave(target, 60000);
    EXPECT_EQ(autoSave.SaveNow(nullptr), 1);
    EXPECT_TRUE(bPageLocked);
}

TEST(AutoSaveTest, StopEndsTheWorkerAtOnceWithoutAFinalSave) {
    SFakeMeet meet;
    // An interval past the hang bound: a stop that waited for it would show.
    // The worker's first pass is one interval away, so a change marked
    // right before the stop is never saved by it, however the threads run.
    CAutoSave autoSave(meet.Target(), 2 * HangMs());
    autoSave.SetDirty();
    auto tStart = std::chrono::steady_clock::now();
    autoSave.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, HangBound());
    EXPECT_EQ(meet.nSaves, 0);
    EXPECT_TRUE(autoSave.IsDirty());
}
