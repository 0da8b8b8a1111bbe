// The timing system's event, schedule and people files: "lynx.evt",
// "lynx.sch" and "lynx.ppl" in the running-events folder and "lynx.evt" in
// the field-events folder, each as a whole build from the meet would make
// it.  Every line ends with CR LF; each file is written beside its target
// and renamed into place, so the timing system never reads half a file.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "links/lynx_blocks.h"

class CDatabase;
class CLock;

// The default timing folders under the meet folder.
std::string GetLynxDefaultFolder(const char* szMeetFolder, const char* szSub);
// The running-events and field-events folders: the meet's setting when it is
// not empty, else "<meet folder>/Lynx/Running Events" (or "Field Events").
// The default is never stored into the setting.
std::string GetLynxRunningEventsDir(const CDatabase* pMeet);
std::string GetLynxFieldEventsDir(const CDatabase* pMeet);

// Asks for what the change altered to be built again (under the hold of
// the meet lock that made the change, or none); the request's number.
uint64_t AskLynxEventFiles(const SLynxChange& change);
// The number of the latest request.
uint64_t LastLynxEventFilesAsked();
// Returns once every request up to nAsked is on disk: builds what was asked
// for so far (in the calling thread's hold of the meet lock, or in shared
// holds of its own) or waits for the build that runs.  A build makes the
// blocks the requests name in holds of a few milliseconds at most (one, for
// a seeding, an athlete or an event); the requests made meanwhile are then
// taken in and made in one last hold, so the files written always show the
// meet as it stood in one hold.  It writes the files in the order running
// "lynx.evt", "lynx.sch", field "lynx.evt", "lynx.ppl", each only when its
// bytes changed; a file that cannot be written is skipped without a message.
// fnKeep, when given, is asked while waiting; false gives up, and false is
// returned (for threads that must be able to stop at any time).
bool CompleteLynxEventFiles(CDatabase* pMeet, uint64_t nAsked, const std::function<bool()>& fnKeep = {});

// Asks for what the change altered (under the hold of the meet lock that
// made it, or after it) and has the builder build it once this thread's
// hold has ended, so that no answer waits for the build or the disk: the
// timing system reads the files on its own schedule.  The request's number.
uint64_t WriteLynxEventFiles(const SLynxChange& change = SLynxChange::Whole());
// Returns once every request up to nAsked is on disk.  A builder must run
// (or be finished after the request): the calling thread does not build.
// Called without holding the meet lock.
void WaitForLynxEventFiles(uint64_t nAsked);

// For tests: a build makes at most nBlocksPerHold blocks and person lines
// in one hold of the meet lock but the last (0: as many as its time
// allows), and fnBetweenHolds runs on the building thread after each hold that leaves
// work for another, holding no lock.  Set while no build runs.
void SetLynxBuildSlicing(int nBlocksPerHold, std::function<void()> fnBetweenHolds);

// The thread that builds the files asked for (WriteLynxEventFiles), for the
// timing link of the open meet.  It is woken when a change's hold of the
// meet lock ends and, a few milliseconds later (the pages that follow the
// change go first), takes every request made so far into one build, so a
// burst of changes costs one or two builds.  It only tries the meet lock in
// short waits, so it can be finished by a thread that holds the lock.
class CLynxEventFilesBuilder {
public:
    // Starts the thread.
    explicit CLynxEventFilesBuilder(CDatabase* pMeet);
    // Finishes.
    ~CLynxEventFilesBuilder();
    CLynxEventFilesBuilder(const CLynxEventFilesBuilder&) = delete;
    CLynxEventFilesBuilder& operator=(const CLynxEventFilesBuilder&) = delete;

    // Starts the thread when it does not run.
    void Start();
    // Ends the thread, then builds on the calling thread (in its hold of the
    // meet lock, when it holds one) every request not yet on disk: nothing
    // asked for is lost when the meet closes or the program ends.
    void Finish();

private:
    void Run();

    CDatabase* m_pMeet;
    std::atomic<bool> m_bRun{false};
    std::thread m_thread;
};
