// Reading the timing system's result files back into the meet: times and
// heat winds of running and relay heats (".lif"), attempts, winds and bar
// heights of field flights (".lff").  A mark an official typed is never
// overwritten.
#pragma once

#include <cstdint>
#include <string>

class CDatabase;
class CEvent;
class CLock;

// The result file of one heat: "<running folder>/%3.3d-%d-%2.2d.lif" for a
// running or relay round, ".lff" in the field folder for a field round; the
// empty text for a round of any other kind (or one that does not exist).
std::string GetLynxResultFileName(CDatabase* pMeet, CEvent* pEvent, int nRound, int nHeat, CLock* pLock);

// Reads one result file into the heat nHeat of round nRound.  bEagleEye
// matches running files loosely (no event, round or name checks).
// kLynxReadDone once the file was opened and belonged to the round: the
// caller then marks the meet modified and refreshes the scoreboard.
enum : int { kLynxReadNotOpened = -1, kLynxReadRejected = 0, kLynxReadDone = 1 };
int ReadLynxResultFile(CDatabase* pMeet, const std::string& sPath, CEvent* pEvent, int nRound, int nHeat,
                        bool bEagleEye, CLock* pLock);

// What the watcher knows of a file.
struct SLynxFileStamp {
    int64_t nMtimeNs = 0;  // modification time in nanoseconds
    int64_t nSize = 0;
    bool operator==(const SLynxFileStamp& o) const { return nMtimeNs == o.nMtimeNs && nSize == o.nSize; }
};

// The settle rule: a changed file is read only once it has been still for
// half a second, or it looks the same as on the watcher's previous pass.
// bSeenBefore tells whether the previous pass saw the file at all.
bool LynxFileSettled(const SLynxFileStamp& now, bool bSeenBefore, const SLynxFileStamp& previous, int64_t nNowNs);
