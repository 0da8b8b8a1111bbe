// The timing system's files on disk: the requests for them, the builds
// that make their blocks, and the thread that runs the builds.
#include "links/lynx_event_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/database.h"
#include "core/lock.h"
#include "platform/atomicfile.h"

namespace {

// Not synced to the disk: the files are made again from the meet at every
// open, and a sync would only hold up the builds that follow.  The rename
// still keeps each file whole for the timing system.
bool WriteWhole(const std::string& sPath, const std::string& sContent) {
    return SaveFileAtomic(
               sPath,
               [&sContent](FILE* f) { return fwrite(sContent.data(), 1, sContent.size(), f) == sContent.size(); },
               false) == 1;
}

// What was last written to each path, so a file whose bytes would not change
// is left alone (the timing system then sees no new file).  A file changed
// or removed on disk since is written again.
struct SWrittenFile {
    std::string sContent;
    struct stat st {};
};

bool SameFileOnDisk(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// True when the path holds what was last written to it.
bool WrittenAndUnchanged(const std::unordered_map<std::string, SWrittenFile>& mapWritten, const std::string& sPath) {
    auto it = mapWritten.find(sPath);
    struct stat st {};
    return it != mapWritten.end() && stat(sPath.c_str(), &st) == 0 && SameFileOnDisk(st, it->second.st);
}

// Writes sContent to sPath unless the path holds it already; false when the
// write failed (the path is then written again by the next build).
bool WriteIfChanged(std::unordered_map<std::string, SWrittenFile>& mapWritten, const std::string& sPath,
                    std::string sContent) {
    auto it = mapWritten.find(sPath);
    if (it != mapWritten.end() && it->second.sContent == sContent && WrittenAndUnchanged(mapWritten, sPath))
        return true;
    struct stat st {};
    if (!WriteWhole(sPath, sContent) || stat(sPath.c_str(), &st) != 0) {
        mapWritten.erase(sPath);
        return false;
    }
    SWrittenFile& written = mapWritten[sPath];
    written.sContent = std::move(sContent);
    written.st = st;
    return true;
}

// How a build slices its work (SetLynxBuildSlicing; the defaults outside
// tests).
struct SLynxSlicing {
    int nBlocksPerHold = 0;
    std::function<void()> fnBetweenHolds;
};

// The builds asked for and made.  A change asks under its hold of the meet
// lock, and the builder's thread is woken once that hold has ended; no more
// than one build runs at a time, and it takes in every change asked for so
// far, so a burst of changes costs one or two builds, and no build writes
// over a newer one's files.
struct SBuilds {
    std::mutex mutex;
    std::condition_variable changed;
    SLynxChange pending;     // what was asked for that no build has taken in yet
    uint64_t nAsked = 0;     // the number of the latest request
    uint64_t nTaken = 0;     // every request up to this one was taken in by a build
    uint64_t nReleased = 0;  // every request up to this one was made in a hold that has ended
    uint64_t nDone = 0;      // every request up to this one is on disk
    bool bBuilding = false;
    // Set by tests (SetLynxBuildSlicing).
    SLynxSlicing slicing;
    // Used by the running build only.
    std::unordered_map<std::string, SWrittenFile> mapWritten;
    CLynxBlocks blocks;
};

SBuilds& Builds() {
    static SBuilds s_builds;
    return s_builds;
}

// How long one hold of a build makes blocks at the most, but the last.
constexpr auto kHoldTime = std::chrono::milliseconds(2);
// How long the builder lets a change settle before it builds.
constexpr auto kSettleTime = std::chrono::milliseconds(5);

// Takes every request not yet taken into the blocks.  Called in a hold of
// the meet lock: each request was made under a hold that has ended, so the
// hold sees every change that a request taken in follows.
void TakeNewRequests(CLynxBlocks& blocks) {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    if (builds.nAsked == builds.nTaken) return;
    blocks.TakeIn(builds.pending);
    builds.pending = SLynxChange();
    builds.nTaken = builds.nAsked;
}

bool RequestsNotTaken() {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    return builds.nAsked != builds.nTaken;
}

// Writes each file the blocks show whose text changed, or that a request
// named and that is not on disk as last written, in the order the timing
// system reads them.
void WriteFiles(CLynxBlocks& blocks, const std::string& sRunning, const std::string& sField) {
    auto& mapWritten = Builds().mapWritten;
    const std::pair<unsigned, std::string> aFiles[] = {{kLynxRunningEvents, sRunning + "/lynx.evt"},
                                                       {kLynxSchedule, sRunning + "/lynx.sch"},
                                                       {kLynxFieldEvents, sField + "/lynx.evt"},
                                                       {kLynxPeople, sRunning + "/lynx.ppl"}};
    for (const auto& [nFile, sPath] : aFiles) {
        if (!(blocks.Built() & nFile)) continue;
        if (!(blocks.Changed() & nFile) && (!(blocks.Named() & nFile) || WrittenAndUnchanged(mapWritten, sPath)))
            continue;
        // A file that could not be written stays changed, so that the next
        // build writes it whatever that build's requests name.
        if (WriteIfChanged(mapWritten, sPath, blocks.Text(nFile))) blocks.Written(nFile);
    }
    blocks.Looked();
}

// One build of every request made so far, then the files written once no
// hold is left.
//
// The first hold takes in every request made so far and makes the blocks
// they name.  Those of a seeding, an athlete or an event take microseconds
// to a few, so they are made in that hold and the files show the meet as it
// stood then.  A larger build (a whole one, or a team's) goes on in further
// holds of about kHoldTime, shared (pages go on meanwhile), each block whole
// within one.  A change that lands between two of them asks, under its own
// hold, for every block it alters; once every block is made, one last hold
// takes those requests in and makes their blocks, however many, so each
// block not made again in it was altered by no change since it was made:
// the files written show the meet as it stood in that last hold.
//
// False when fnKeep said to give up while waiting for the lock: nothing was
// written, and what the build took in stays with the blocks for the next.
bool BuildAndWrite(CDatabase* pMeet, const SLynxSlicing& slicing, const std::function<bool()>& fnKeep) {
    CLynxBlocks& blocks = Builds().blocks;
    enum class EHold { kMade, kMore, kNoMeet, kGaveUp };
    // A thread that must be able to stop tries the lock in short waits.
    const int nTryMs = fnKeep ? 10 : -1;
    bool bTakeIn = true;    // the next hold takes in the requests made so far
    bool bMaySlice = true;  // only the first take-in goes on in further holds
    bool bSliced = false;
    std::string sRunning, sField;
    for (;;) {
        const EHold eHold = RunSharedOrRetry(
            [&] {
                CLock lock(nullptr, nTryMs, ELockMode::kShared);
                if (!lock.IsLocked()) return EHold::kGaveUp;
                // Building stores nothing: pages kept between requests stay
                // valid.
                lock.DeclareReadOnly();
                if (bTakeIn) TakeNewRequests(blocks);
                // No meet open (it was closed since the request).
                if (pMeet->m_szFolder[0] == '\0') return EHold::kNoMeet;
                if (bTakeIn) blocks.Plan(pMeet, &lock);
                sRunning = GetLynxRunningEventsDir(pMeet);
                sField = GetLynxFieldEventsDir(pMeet);
                const auto tEnd = std::chrono::steady_clock::now() + kHoldTime;
                int nMade = 0;
                auto enough = [&] {
                    return ++nMade == slicing.nBlocksPerHold || std::chrono::steady_clock::now() >= tEnd;
                };
                blocks.Make(pMeet, bMaySlice ? std::function<bool()>(enough) : nullptr, &lock);
                return blocks.AllMade() ? EHold::kMade : EHold::kMore;
            },
            [] {});
        if (eHold == EHold::kGaveUp) {
            if (!fnKeep()) return false;
            continue;
        }
        if (eHold == EHold::kNoMeet) {
            blocks = CLynxBlocks();
            return true;
        }
        bTakeIn = false;
        if (eHold == EHold::kMore) {
            bSliced = true;
        } else if (bSliced && RequestsNotTaken()) {
            bTakeIn = true;
            bMaySlice = bSliced = false;
        } else {
            break;
        }
        if (slicing.fnBetweenHolds) slicing.fnBetweenHolds();
    }
    WriteFiles(blocks, sRunning, sField);
    return true;
}

// Marks every request up to nAsked as made in a hold that has ended, and
// wakes the builder.
void Release(uint64_t nAsked) {
    SBuilds& builds = Builds();
    {
        std::lock_guard<std::mutex> guard(builds.mutex);
        builds.nReleased = std::max(builds.nReleased, nAsked);
    }
    builds.changed.notify_all();
}

}  // namespace

std::string GetLynxDefaultFolder(const char* szMeetFolder, const char* szSub) {
    std::string s = std::string(szMeetFolder ? szMeetFolder : "") + "/Lynx";
    if (szSub && *szSub) s += std::string("/") + szSub;
    return s;
}

std::string GetLynxRunningEventsDir(const CDatabase* pMeet) {
    if (pMeet->m_szRunningFolder[0]) return pMeet->m_szRunningFolder;
    return GetLynxDefaultFolder(pMeet->m_szFolder, "Running Events");
}

std::string GetLynxFieldEventsDir(const CDatabase* pMeet) {
    if (pMeet->m_szFieldFolder[0]) return pMeet->m_szFieldFolder;
    return GetLynxDefaultFolder(pMeet->m_szFolder, "Field Events");
}

uint64_t AskLynxEventFiles(const SLynxChange& change) {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    builds.pending.Add(change);
    return ++builds.nAsked;
}

uint64_t LastLynxEventFilesAsked() {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    return builds.nAsked;
}

bool CompleteLynxEventFiles(CDatabase* pMeet, uint64_t nAsked, const std::function<bool()>& fnKeep) {
    SBuilds& builds = Builds();
    std::unique_lock<std::mutex> guard(builds.mutex);
    while (builds.nDone < nAsked) {
        if (builds.bBuilding) {
            // Another thread builds: its files may not hold this request's
            // change, so wait and look again.
            if (!fnKeep) {
                builds.changed.wait(guard);
            } else if (!builds.changed.wait_for(guard, std::chrono::milliseconds(10), [&] {
                           return !builds.bBuilding || builds.nDone >= nAsked;
                       }) &&
                       !fnKeep()) {
                return false;
            }
            continue;
        }
        builds.bBuilding = true;
        const SLynxSlicing slicing = builds.slicing;
        guard.unlock();
        const bool bBuilt = BuildAndWrite(pMeet, slicing, fnKeep);
        guard.lock();
        builds.bBuilding = false;
        // A build takes in every request made before its first hold.
        if (bBuilt) builds.nDone = std::max(builds.nDone, builds.nTaken);
        builds.changed.notify_all();
        if (!bBuilt) return false;
    }
    return true;
}

uint64_t WriteLynxEventFiles(const SLynxChange& change) {
    const uint64_t nAsked = AskLynxEventFiles(change);
    CLock::RunAfterRelease([nAsked] { Release(nAsked); });
    return nAsked;
}

void WaitForLynxEventFiles(uint64_t nAsked) {
    Release(nAsked);
    SBuilds& builds = Builds();
    std::unique_lock<std::mutex> guard(builds.mutex);
    builds.changed.wait(guard, [&] { return builds.nDone >= nAsked; });
}

void SetLynxBuildSlicing(int nBlocksPerHold, std::function<void()> fnBetweenHolds) {
    SBuilds& builds = Builds();
    std::lock_guard<std::mutex> guard(builds.mutex);
    builds.slicing = SLynxSlicing{nBlocksPerHold, std::move(fnBetweenHolds)};
}

CLynxEventFilesBuilder::CLynxEventFilesBuilder(CDatabase* pMeet) : m_pMeet(pMeet) { Start(); }

CLynxEventFilesBuilder::~CLynxEventFilesBuilder() { Finish(); }

void CLynxEventFilesBuilder::Start() {
    if (m_thread.joinable()) return;
    m_bRun = true;
    m_thread = std::thread(&CLynxEventFilesBuilder::Run, this);
}

void CLynxEventFilesBuilder::Run() {
    SBuilds& builds = Builds();
    auto keep = [this] { return m_bRun.load(); };
    std::unique_lock<std::mutex> guard(builds.mutex);
    for (;;) {
        builds.changed.wait(guard, [&] { return !m_bRun || (builds.nReleased > builds.nDone && !builds.bBuilding); });
        // What follows a change at once (the form's next page, the first
        // reads of the stations) goes before the build, which then takes in
        // every change made meanwhile too.
        builds.changed.wait_for(guard, kSettleTime, [&] { return !m_bRun; });
        if (!m_bRun) return;
        const uint64_t nUpTo = builds.nReleased;
        guard.unlock();
        CompleteLynxEventFiles(m_pMeet, nUpTo, keep);
        guard.lock();
    }
}

void CLynxEventFilesBuilder::Finish() {
    SBuilds& builds = Builds();
    {
        std::lock_guard<std::mutex> guard(builds.mutex);
        m_bRun = false;
    }
    builds.changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // What the thread left (or was never woken for) is built here.
    if (m_pMeet) CompleteLynxEventFiles(m_pMeet, LastLynxEventFilesAsked());
}
