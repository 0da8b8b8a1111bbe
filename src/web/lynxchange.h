// What one change of the meet altered of what the timing system's files
// show, so that their build makes again only that.  The event files are
// kept as one block per round (its lines, and in the running-events folder
// its schedule lines), the people file as one line per athlete; a change
// names the blocks and lines it can alter, and the build makes those again
// from the meet.
#pragma once

#include <utility>
#include <vector>

// The timing system's files: a change has only those built again whose
// bytes it can alter.
enum ELynxFiles : unsigned {
    kLynxRunningEvents = 1u << 0,  // running-events "lynx.evt"
    kLynxSchedule = 1u << 1,       // "lynx.sch"
    kLynxFieldEvents = 1u << 2,    // field-events "lynx.evt"
    kLynxPeople = 1u << 3,         // "lynx.ppl"
    // A change of names, bibs, teams or relay teams: heats and their order
    // stay as they were, so the schedule does too.
    kLynxNameFiles = kLynxRunningEvents | kLynxFieldEvents | kLynxPeople,
    // A change of events, rounds, seeding or lanes: the people file lists
    // athletes only.
    kLynxEventFiles = kLynxRunningEvents | kLynxSchedule | kLynxFieldEvents,
    kLynxAllFiles = kLynxNameFiles | kLynxEventFiles,
};

struct SLynxChange {
    // The files the change can alter (ELynxFiles): the build looks at them
    // on disk and writes again each that is missing or was changed there.
    unsigned nFiles = 0;
    // Of those, the files built whole.
    unsigned nWhole = 0;
    // Rounds were added or removed, or moved in the schedule or from one
    // file to another: the build takes the list of rounds again (and makes
    // the blocks of rounds new to a file).
    bool bRoundList = false;
    // Athletes and relay teams (one id space) whose records changed: their
    // person lines and the blocks of the rounds whose rows name them.
    std::vector<int> aEntrants;
    // Teams whose names changed: the person lines of their athletes and the
    // blocks that name their athletes or relay teams.
    std::vector<int> aTeams;
    // Events whose own fields changed: the blocks of all their rounds, with
    // the list of rounds taken again.
    std::vector<int> aEvents;
    // Rounds (event id, round index) whose rows changed: who is in them,
    // their heats or lanes.  The build adds the round that hosts each (or
    // those each hosts, of a combined seeding), and both rounds of a
    // sectioned race.
    std::vector<std::pair<int, int>> aRounds;

    // Every file in nFiles built whole (opening a meet, an import).
    static SLynxChange Whole(unsigned nFiles = kLynxAllFiles);
    static SLynxChange Entrants(std::vector<int> aIds);
    static SLynxChange Team(int nTeamId);
    static SLynxChange Event(int nEventId);
    static SLynxChange Round(int nEventId, int nRound);
    // Only the rounds' order or their files (the order of events).
    static SLynxChange RoundList();

    // Adds what another change altered.
    SLynxChange& Add(const SLynxChange& other);
    // True when it names nothing at all.
    bool IsEmpty() const;
};

class CDatabase;
class CLock;

// The relay teams of the event (of every team when nTeamId is below 0) as
// changed entrants: a relay team added or removed alters their rows, whose
// letters show only beside another relay team of the same team in the
// event.
SLynxChange RelayTeamsChange(CDatabase* pMeet, int nEventId, int nTeamId, CLock* pLock);
