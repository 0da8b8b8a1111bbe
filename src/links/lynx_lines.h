// The lines of the timing system's files, made from the meet: one round's
// lines in an event file (a running round's also in the schedule) and one
// athlete's line in the people file.  Every line ends with CR LF; texts are
// cleaned for their fields (a quoted field's '"' becomes '\'', an unquoted
// field's ',' a blank, CR and LF are dropped).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database.h"

class CAthlete;
class CLock;

// The two event files: running and relay rounds not seeded into another
// event's round (their rows are listed with that round) in the
// running-events "lynx.evt", whose schedule is "lynx.sch"; field rounds,
// of combined events only the field parts, in the field-events "lynx.evt".
enum class ELynxEventFile { kRunning, kField };

// The relay teams of each team in each event, counted once per hold of the
// meet lock, so a relay row asks whether its team has another relay team in
// the event without walking every relay team.
class CLynxRelaySiblings {
public:
    CLynxRelaySiblings(CDatabase* pMeet, CLock* pLock);
    bool HasSibling(const CRelayTeam* pRelay) const;

private:
    std::unordered_map<uint64_t, int> m_mapCount;
};

// A round's lines in one event file (in the running-events file also its
// lines in the schedule), with the athletes and relay teams (one id space)
// its rows name, sorted, each once.
struct SLynxRoundLines {
    std::string sLines;
    std::string sSchedule;
    std::vector<int> aNamed;
};

// Whether the round is one of the file's.
bool InLynxEventFile(CDatabase* pMeet, ELynxEventFile eFile, const SEventRound& round, CLock* pLock);
// The rounds the file lists, in its order: those of the events it can hold,
// in the order of the schedule.
std::vector<SEventRound> ListLynxRounds(CDatabase* pMeet, ELynxEventFile eFile, CLock* pLock);
// The round's lines in the file; empty when the round is not one of the
// file's.  siblings is made the first time a relay round needs it.
SLynxRoundLines MakeLynxRoundLines(CDatabase* pMeet, ELynxEventFile eFile, const SEventRound& round,
                                   std::optional<CLynxRelaySiblings>& siblings, CLock* pLock);
// The athlete's line in the people file; empty when the athlete has no bib
// number.
std::string MakeLynxPersonLine(CDatabase* pMeet, const CAthlete* pAthlete, CLock* pLock);
