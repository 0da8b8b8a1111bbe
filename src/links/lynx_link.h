// CLynxInterface: the FinishLynx timing link of the open meet.  The
// application object makes one when a meet is opened or first saved and
// deletes it when the meet closes; it hands the link what the link needs of
// it (the "Eagle Eye" switch, what to do after a read).  Its watcher thread
// looks at the heats' result files once a second; it only ever tries the
// meet lock for 10 ms, so the link can be stopped by a thread that holds
// the meet lock.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

#include "links/lynx_event_files.h"
#include "links/lynx_result_files.h"
#include "web/appservices.h"

class CDatabase;
class CLock;

class CLynxInterface {
public:
    // Called after a result file was read into an event round, under the
    // pass's hold of the meet lock: the application marks the meet modified
    // and has the scoreboard send that round again when it shows it.
    using FResultsRead = std::function<void(int nEventId, int nRound)>;

    // Stores the meet, the address of the program's "Eagle Eye" switch and
    // what to call after a read (may be empty), creates the timing folders
    // and starts the watcher and the builder of the event files.  On a
    // thread of its own, so opening a meet does not wait for it, it shares
    // the meet folder when bAutoShare is set; the builder builds and writes
    // the event files once the caller's hold of the meet lock has ended.
    CLynxInterface(CDatabase* pMeet, const bool* pbEagleEye, bool bAutoShare = false,
                   FResultsRead onResultsRead = nullptr);
    // Stops the watcher.
    ~CLynxInterface();
    CLynxInterface(const CLynxInterface&) = delete;
    CLynxInterface& operator=(const CLynxInterface&) = delete;

    // Starts the watcher and the builder when they are not running.
    void Start();
    // Clears the run flag and waits until the watcher has left its pass and
    // ended (at most about a second plus one lock try) and the share has
    // ended; then writes every event file still asked for, in the caller's
    // hold of the meet lock when it holds one (CLynxEventFilesBuilder::
    // Finish), so that a change made before the meet closes or the program
    // ends is on disk.
    void Stop();

    // Rewrites those of the timing system's event, schedule and people
    // files that nFiles names (ELynxFiles), whole, from the seeded rounds
    // of the meet: the builder builds them once this thread's hold of the
    // meet lock ends, and the thread's answer does not wait for them
    // (WriteLynxEventFiles).
    void WriteEventFiles(unsigned nFiles = kLynxAllFiles);
    // The same for what one change altered (web/lynxchange.h): only that is
    // made again.
    void WriteEventFiles(const SLynxChange& change);
    // This thread's answer goes out only once every event file asked for so
    // far is on disk (for the timing settings: the files are in the folders
    // the answer confirms).  Called under the page's hold of the meet lock.
    void AnswerAfterEventFiles();

    // Makes "<meet folder>/Lynx" and its four folders; failures are ignored.
    void CreateFolders();
    // Shares the meet folder as "LynxData" (after removing an old share),
    // and removes the share.  The net program's result is not examined.
    // Both run after the share the link began when it was made, never
    // beside it.
    void ShareFolder();
    void UnshareFolder();
    // Waits for the share the link began when it was made, if it still
    // runs.
    void SettleShare();
    // Forgets every heat's result-file stamp, so that every existing result
    // file is read again on the next pass.
    void ResetStamps(CLock* pLock);
    // One pass over every heat's result file, under the caller's meet lock;
    // each file read is reported to the application (FResultsRead).
    // bWatcher: the watcher thread's pass, left when the link is stopped.
    // True when the pass may have changed the meet (it read a file or made
    // a heat's record); false when it only looked.
    bool RunPass(CLock* pLock, bool bWatcher = false);

    bool IsRunning() const { return m_bThreadRunning.load(); }
    // Watcher passes that got the meet lock, and those that skipped because
    // it was busy.
    int GetPassCount() const { return m_nPasses.load(); }
    int GetSkippedCount() const { return m_nSkipped.load(); }

    static constexpr int kLockTryMs = 10;
    static constexpr int kPassIntervalMs = 1000;

private:
    using SFolderCache = std::map<std::string, std::map<std::string, std::string>>;
    void ThreadProc();
    // The name as the folder spells it, matched without regard to case.
    static std::string ResolveName(const std::string& sPath, SFolderCache& cache);

    CDatabase* m_pMeet;
    std::atomic<bool> m_bRun{false};
    // Shares the meet folder when the link is made.
    std::thread m_share;
    // Builds the event files; none without a meet.
    std::unique_ptr<CLynxEventFilesBuilder> m_pBuilder;
    std::atomic<bool> m_bThreadRunning{false};
    std::thread m_thread;
    const bool* m_pbEagleEye;
    const FResultsRead m_onResultsRead;
    std::atomic<int> m_nPasses{0};
    std::atomic<int> m_nSkipped{0};
    // Files seen changing on the previous pass but not yet read (watcher
    // thread only): (event id, round, heat) -> what was seen.
    std::map<std::tuple<int, int, int>, SLynxFileStamp> m_mapSeen;
};

// Removes every heat record of every round of the meet.
void ResetLynxStamps(CDatabase* pMeet, CLock* pLock);
