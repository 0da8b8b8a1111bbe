// A round's placing and scoring are kept between requests (CRound::SPlacing),
// stamped with the meet's content count they were made at or found to hold
// at.  While they hold, the kept order is handed back without sorting or
// writing anything, so a shared hold only reads; a round whose kept scoring
// is stale but whose digest (below) is what its scoring left is stamped
// anew, also in a shared hold; otherwise it is scored again, which needs an
// exclusive hold.
//
// A kept value of a round is stale once a change ended after its stamp
// that either did not note the rounds whose scoring it may alter (see
// CLock::DeclareChangesNoted) or noted this one.  So a first-name edit
// leaves every round's scoring kept, and a mark makes its own round stale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/lock.h"

class CAthlete;
class CDatabase;
class CEvent;
class CResult;
class CRound;
class CTeam;

// Whether a value of the round stamped with nStamp may be used as it is:
// only in a read-only hold (a change's own hold may have changed what it
// came from before it ends), only for a stamp made (0: none), and only
// while no change since has made it stale.
bool IsKept(const CRound& round, uint64_t nStamp);
// Stamps the round's places and scoring as holding now.
void StampKept(CRound* pRound);
// When the meet changed since the round's scoring was kept, but not what
// that scoring reads or wrote (its digest is what the scoring left), the
// kept places and scoring still hold: stamps them anew and returns true.
// Only reads besides the stamps, so a shared hold may ask.  False for a
// scoring taken away on purpose (a stamp of 0: the event's team lines were
// cleared, or the round placed again without its scoring), for a round a
// change noted since, and for a combined seeding's host, which is always
// scored again.
bool StampIfUnchanged(CDatabase* pDb, const CEvent& event, CRound* pRound, int nRound, CLock* pLock);
// The kept order of a round's rows.
CDataArray<CResult*> KeptOrder(const CRound& round, CLock* pLock);
// Keeps the order of the round's rows.
void KeepOrder(CRound* pRound, const std::vector<CResult*>& aRows);

// What a change that declares its changes noted calls: for a round whose
// scoring it may alter, in the change's hold.
void NoteRoundChange(CRound* pRound);
// Notes every round of the event: a change of its settings, which every
// round's scoring reads.
void NoteEventChange(CEvent* pEvent);
// Whether the round takes part in a combined seeding: a host's round, or
// one a host seeds.  The host's scoring reads the rounds it seeds, which no
// note names, so a change to such a round says nothing (and every round
// is looked into after it).
bool InCombinedSeeding(const CEvent& event, const CRound& round);
// Sets the round's status word (CDatabase::SetRoundStatus: what was
// printed, seeded, done) and notes the round.  True when a change that
// alters nothing else may then declare its changes noted: false for a
// round that takes part in a combined seeding.
bool SetRoundStatusNoted(CDatabase* pDb, int nEventId, int nRound, int nRequest, CLock* pLock);
// For a record (an athlete, relay team or team, by id) that the change
// altered in something scoring reads: notes each round whose kept scoring
// read it.
void NoteRecordChange(CDatabase* pDb, int nId, CLock* pLock);

// What the scoring of rounds reads of an athlete: its team, its bib (a
// race's finish lines name their runners by bib) and the events it is
// entered in (a race counts only runners entered in it).
struct SAthleteScoringInputs {
    int m_nTeamId = 0;
    std::string m_sBib;
    std::vector<int> m_anEvents;  // in order
    bool operator==(const SAthleteScoringInputs&) const = default;
};
SAthleteScoringInputs AthleteScoringInputs(const CAthlete& athlete);
// Notes the rounds whose scoring an edit of the athlete may alter, given
// what scoring read of it before the edit: none when that is the same.
void NoteAthleteEdit(CDatabase* pDb, const CAthlete& athlete, const SAthleteScoringInputs& before, CLock* pLock);
// The same for a team edit, given the team's non-scoring flag before it
// (all that scoring reads of a team).
void NoteTeamEdit(CDatabase* pDb, const CTeam& team, int nNonScoringBefore, CLock* pLock);

// What scoring round nRound of an event reads and writes, as a digest: the
// meet's settings, the event, the round with its rows, their attempts,
// entries, mark lists and heats, each row's athlete or relay team with its
// team and whether that scores (for a cross-country race or a road race
// also the runner its bib names, whether entered, and that runner's team),
// and the advancement count of the next round.  While it is what the
// round's scoring left, scoring the round again would give what is kept,
// whatever else changed in the meet; so one changed mark is scored again
// in its own event only.  (The round of a combined seeding's host is complete by its
// guests' rows: it is always scored again.)  With pReadIds, also the ids
// of the athletes, relay teams and teams it read, as it read them.
// What an edit of an athlete or team notes (NoteAthleteEdit, NoteTeamEdit)
// follows what this reads of them.
uint64_t ScoringDigest(CDatabase* pDb, const CEvent& event, const CRound& round, int nRound, CLock* pLock,
                       std::vector<int>* pReadIds = nullptr);
