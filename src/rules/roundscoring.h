// Placing and scoring of a round: heat places, places and the tie rules of
// each kind of event; qualifiers for the next round with the advancement
// note; place points within the teams' scorer limits booked as team score
// lines; combined-event points; team standings and combined standings.
//
// Everything here runs inside the caller's hold of the meet lock: each
// function takes the caller's CLock last and locks nothing itself.  Places,
// qualifiers and points are never edited by hand: every page, export or
// scoreboard pass that shows a round asks for its scoring, which follows
// from the marks.  A round's scoring is kept with the meet's content count
// (see CLock): while nothing changed, the kept order is handed back without
// sorting or writing anything, so a shared hold only reads; otherwise it is
// made again, which needs an exclusive hold (CLock::RequireExclusive).
#pragma once

#include <memory>
#include <vector>

#include "core/array.h"
#include "core/lock.h"

class CAthlete;
class CDatabase;
class CEvent;
class CMark;
class CResult;
class CRound;
class CTeam;

// The tie-break keys of one placing run of a field event's round.  A row's
// key is made the first time a comparison reaches its tie-break: its
// attempts are read exactly as CompareTieBreakSeries or CompareTieBreakBest
// reads them (filling in that row's missing attempt slots as they do), and
// from then on the tie-break compares keys, with the same answer for every
// pair of rows.  So a sort makes the same comparisons with the same results
// and the same rows get their slots, without reading a long series again on
// every comparison.  The keys hold while the rows' attempts and the round's
// header list stay as they are: for one placing run under its exclusive
// hold.
class CTieBreakKeys {
public:
    explicit CTieBreakKeys(CRound* pRound);
    ~CTieBreakKeys();
    CTieBreakKeys(const CTieBreakKeys&) = delete;
    CTieBreakKeys& operator=(const CTieBreakKeys&) = delete;

    // What CompareTieBreakSeries (bVertical) or CompareTieBreakBest gives
    // for the two rows of the round.
    int Compare(CResult* a, CResult* b, bool bVertical, CLock* pLock);

private:
    struct SState;
    std::unique_ptr<SState> m_pState;
};

// The context of CompareResults, held on the caller's stack.
struct SCompareResultsCtx {
    CEvent* m_pEvent;    // its type bits choose the tie-break
    CRound* m_pRound;    // its header list gives the number of attempt columns
    bool m_bJudgePass;   // while places are given: judge's places first, equal rows tie
    bool m_bByHeat;      // order by heat, then heat place, before everything else
    // The keys of m_pRound's rows the tie-breaks use; null: every tie-break
    // reads both rows' attempts afresh.
    CTieBreakKeys* m_pKeys = nullptr;
};

// The qualifiers of a scored round before the last that stand tied at its
// last qualifying place, in the given order: the rows through by mark or
// time that share the last place given that way, and in a heat that puts
// more than the round's count through by place, the rows that share its
// last place given that way; a group counts only when it holds two rows or
// more.  The referee decides such a tie by draw when the next round has
// no room for all of them.
std::vector<const CResult*> GetTiedAtTheLine(const CRound& round, const CDataArray<CResult*>& aScored);

// --- Placing and tie-breaks ------------------------------------------------

// Order of result rows (pContext is an SCompareResultsCtx): negative when a
// goes first, positive when b does, 0 for a tie while placing.  Not a strict
// weak order: sort only with CDataArray's own QuickSort.
int CompareResults(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock);
// Display order of one heat by place, then mark, then lane.
int CompareResultsByPlace(CResult* const* a, CResult* const* b, void* pContext, CLock* pLock);
// High jump and pole vault count-back: the higher last cleared height
// first, then fewer misses there, then fewer misses in all; 0 a tie.
int CompareTieBreakSeries(CResult* a, CResult* b, CRound* pRound, CLock* pLock);
// Horizontal jumps and throws: the better best mark, then second best and
// so on; 0 a tie.
int CompareTieBreakBest(CResult* a, CResult* b, CRound* pRound, CLock* pLock);
// 1 when x is the better mark, -1 when worse, 0 when neither.
int CompareAttemptMarks(CMark* const* x, CMark* const* y, void* pContext, CLock* pLock);

// Writes the heat places of one heat's rows and returns them in heat order.
CDataArray<CResult*> ComputeHeatPlaces(CDatabase* pDb, int nEventId, int nRound, int nHeat, CLock* pLock);
// How a placing run breaks the ties of field events: with each row's key
// made once (CTieBreakKeys), or reading both rows' attempts on every
// comparison.  Both give the same places, order and attempt slots; the
// second is slow on long series and kept as the plain form the keys are
// checked against.
enum class ETieBreaks { kKeyed, kReadEveryTime };
// Writes heat places and places, clears advance codes and returns every row
// of the round in final order: placed rows by place, then rows without a
// place, disqualified rows last.  Empty for a missing event or round.
CDataArray<CResult*> ComputePlaces(CDatabase* pDb, int nEventId, int nRound, CLock* pLock,
                                   ETieBreaks eTieBreaks = ETieBreaks::kKeyed);
// The same into the caller's list (emptied first).
inline void ComputePlaces(CDataArray<CResult*>& aOut, CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    CDataArray<CResult*> aRows = ComputePlaces(pDb, nEventId, nRound, pLock);
    aOut.RemoveAll(pLock);
    for (int i = 0; i < aRows.GetSize(); ++i) aOut.Add(*aRows.GetAt(i), pLock);
}
// Scores the round, then returns the rows of one heat by place.
CDataArray<CResult*> GetHeatResults(CDatabase* pDb, int nEventId, int nRound, int nHeat, CLock* pLock);

// --- Round scoring ---------------------------------------------------------

// Places the round and, once its results are complete (worked out from its
// marks first), flags the qualifiers of a round before the last with the
// advancement note, or gives the last round of a scoring event its place
// points (booked into the teams' score lines), or a combined event's part
// its combined-event points.  Returns the rows in placing order; never
// fails.
CDataArray<CResult*> ScoreRound(CDatabase* pDb, int nEventId, int nRound, CLock* pLock);

// Scores again every round of the meet whose kept scoring is stale (in a
// shared hold that asks for the exclusive run), so that the team score
// lines, the scored rounds and the standings are those of every round as
// its marks stand, whichever pages were read before.  The readers of team
// lines call it first; GetTeamStandings and CountScoredEvents do.
void ScoreStaleRounds(CDatabase* pDb, CLock* pLock);

// Hands ScoreRound to the meet core, which needs it for the entry list of a
// later round.  The application calls it at start-up; linking this file
// also installs it.
void InstallRoundScoring();

// --- Combined-event points -------------------------------------------------

// The points of a mark in a part of a combined event, from the event's
// gender and the round's part code; 0 when none can be given.
int GetCombinedEventPoints(CDatabase* pDb, int nEventId, int nRound, const CMark* pMark, CLock* pLock);
// The scoring-table formula: gender row 0 women, 1 men; code index into
// the part codes "60" .. "JAV".  0 for anything it cannot score.
int CombinedEventPointsFormula(int nGenderRow, int nCodeIndex, const CMark* pMark);
// Index of a part code (any case) among the part codes, -1 when unknown.
int FindCombinedPartCode(const char* szCode);

// --- Team standings and combined standings ----------------------------------

// Sets the points of the team's line for that athlete (relay team in a
// relay event), event and round, or appends a new line.
void SetTeamPoints(CTeam* pTeam, int nOwnerId, CEvent* pEvent, int nRound, float fPoints, CLock* pLock);
// Removes the team's lines of that event and round (-1: every round);
// without bForce the lines of a combined event stay.
void RemoveTeamScoreRows(CDatabase* pDb, CTeam* pTeam, int nEventId, int nRound, bool bForce, CLock* pLock);
// RemoveTeamScoreRows of every round of the event on every team.
void ClearEventTeamPoints(CDatabase* pDb, int nEventId, CLock* pLock, bool bForce);
// The team's points over the events of that gender (1 female, 2 male; 0 or
// 3 all) and division (0 all).
float SumTeamPoints(CDatabase* pDb, CTeam* pTeam, int nGender, int nDivision, CLock* pLock);
// One team's standing: its points over the chosen events and its place.
struct STeamStanding {
    CTeam* m_pTeam;
    float m_fPoints;
    int m_nPlace;
};
// The scoring teams with points, highest first, each with its standing
// total and place (equal totals share a place: 1, 2, 2, 4), summed from
// the team score lines once every stale round is scored again.  The values
// come with the list, so that pages in a shared hold write nothing; the
// team records' standing fields (saved with the meet) are written only
// where the hold may write.
std::vector<STeamStanding> GetTeamStandings(CDatabase* pDb, int nGender, int nDivision, CLock* pLock);
// The scored rounds of scoring events of that gender and division that
// have results, once every stale round is scored again; a combined event
// counts once.
int CountScoredEvents(CDatabase* pDb, int nGender, int nDivision, CLock* pLock);
// One athlete's standing in a combined event.
struct SCombinedStanding {
    CAthlete* m_pAthlete;
    float m_fPoints;  // the combined total
    int m_nParts;     // the parts competed in
};
// The athletes of a combined event who competed in every complete part so
// far (nParts -1 or beyond the round count: all parts), best first, each
// with its combined total and parts count.
std::vector<SCombinedStanding> GetCombinedStandings(CDatabase* pDb, int nEventId, CLock* pLock, int nParts);
// More parts first, then the higher combined total.
int CompareCombinedStanding(const SCombinedStanding* a, const SCombinedStanding* b, void* pContext, CLock* pLock);
