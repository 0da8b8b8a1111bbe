// CDatabase: the open meet. It begins with the meet settings (CMeet),
// followed by the database block of the meet file (SDatabaseTail), and holds
// one owning array per record kind, the id index, the bib table and the four
// external-key maps.
//
// All record kinds share one id space. The index turns an id into its kind
// and record in constant time; it is rebuilt after every load. Records refer
// to each other only by id. Every operation takes the caller's lock last and
// builds its own CLock on it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/array.h"
#include "core/athlete.h"
#include "core/auxrecord.h"
#include "core/comparators.h"
#include "core/division.h"
#include "core/entrytally.h"
#include "core/event.h"
#include "core/lock.h"
#include "core/meet.h"
#include "core/notearray.h"
#include "core/recordimage.h"
#include "core/relayteam.h"
#include "core/team.h"

// The kind of record an id names (stored nowhere; the index is rebuilt).
enum ERecordKind : int32_t {
    RK_FREE = 0,
    RK_EVENT = 1,
    RK_TEAM = 2,
    RK_ATHLETE = 3,
    RK_AUX = 4,
    RK_DIVISION = 5,
    RK_RELAY_TEAM = 6,
};

// One slot of the id index: the kind of the id and its record.
struct SIndexSlot {
    int32_t m_nKind = RK_FREE;
    void* m_pRecord = nullptr;
};

// The id index: one slot per id, and for each kind a bit per id, so that a
// walk over the records of one kind in id order passes over 64 ids of other
// kinds at a time (a meet has far more athletes than events, and the pages
// walk its events many times).  New slots are free.
class CIdIndex {
public:
    size_t size() const { return m_aSlots.size(); }
    const SIndexSlot& operator[](size_t nId) const { return m_aSlots[nId]; }
    void Resize(size_t nSize);
    // nSize free slots.
    void Assign(size_t nSize);
    void Set(size_t nId, const SIndexSlot& slot);
    // The first id from nFrom to nLast that holds a record of nKind (not
    // RK_FREE); -1 when none does.
    int FirstOfKind(int nKind, int nFrom, int nLast) const;

private:
    static constexpr int kKinds = RK_RELAY_TEAM + 1;
    std::vector<SIndexSlot> m_aSlots;
    std::vector<uint64_t> m_aanBits[kKinds];
};

// One number of the bib table: whether the meet's bib ranges hold it, and
// the athlete who wears it (by id; 0 for nobody).
struct SBibSlot {
    bool bInRange = false;
    int nAthleteId = 0;
    // A number the bib page may hand out.
    bool IsFree() const { return bInRange && nAthleteId == 0; }
};

// The database block of the meet file: bytes 7016 to 11187 of the database
// image, after the 7016-byte settings image. Array handles, the index handle
// and the bib-table word are written as zero and mean nothing when read.
// Stored in the file: never change.
#pragma pack(push, 4)
struct SDatabaseTail {
    SHandleSlot m_slotEvents;      // 7016
    SHandleSlot m_slotTeams;       // 7028
    SHandleSlot m_slotAthletes;    // 7040
    SHandleSlot m_slotAux;         // 7052
    SHandleSlot m_slotDivisions;   // 7064
    SHandleSlot m_slotIndex;       // 7076: the id index (not stored)
    int32_t m_nMaxId;              // 7088: the highest id given out
    int32_t m_nNameCheck;          // 7092: WeightedChecksum of 127 bytes of the name; 0 = not set
    int32_t m_nTitleCheck;         // 7096: the same over the second title
    int32_t m_nFileVersion;        // 7100: version of the loaded file (1 new, 12 after a save)
    int32_t m_nRoundCounter;       // 7104: the last round id given out
    SHandleSlot m_slotRelayTeams;  // 7108
    uint32_t m_nBibTableWord;      // 7120: the bib table (not stored)
    int32_t m_nBibHigh;            // 7124: highest number of the bib table
    SHandleSlot m_slotBibRanges;   // 7128: m_noteBibRanges
    uint8_t m_abUnused7140[4];     // 7140
    uint8_t m_abReserved[4044];    // 7144
};
#pragma pack(pop)
static_assert(sizeof(SMeetImage) + sizeof(SDatabaseTail) == 11188);
static_assert(offsetof(SDatabaseTail, m_nMaxId) == 7088 - 7016);
static_assert(offsetof(SDatabaseTail, m_nNameCheck) == 7092 - 7016);
static_assert(offsetof(SDatabaseTail, m_nTitleCheck) == 7096 - 7016);
static_assert(offsetof(SDatabaseTail, m_nFileVersion) == 7100 - 7016);
static_assert(offsetof(SDatabaseTail, m_nRoundCounter) == 7104 - 7016);
static_assert(offsetof(SDatabaseTail, m_slotRelayTeams) == 7108 - 7016);
static_assert(offsetof(SDatabaseTail, m_nBibTableWord) == 7120 - 7016);
static_assert(offsetof(SDatabaseTail, m_nBibHigh) == 7124 - 7016);
static_assert(offsetof(SDatabaseTail, m_slotBibRanges) == 7128 - 7016);
static_assert(offsetof(SDatabaseTail, m_abReserved) == 7144 - 7016);

class CDatabase : public CMeet, public SDatabaseTail {
public:
    static constexpr int kImageSize = 11188;
    // An id given explicitly above this is refused and a new id given
    // instead: the index holds one slot per id up to the highest.
    static constexpr int kMaxExplicitId = 10000000;
    // The file version of a new database.
    static constexpr int kNewFileVersion = 1;

    // An empty meet: default settings, no records, highest id 0, file
    // version 1, no bib table, reserved bytes zero.
    CDatabase();
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // The meet back to a new database's state (closing a meet): settings,
    // every record array (events, teams, athletes, auxiliary records,
    // divisions, relay teams), the index, the key maps, the highest id, the
    // round counter, the checks, the bib table and the bib-range text.
    void Reset(CLock* pLock);

    // The database block for the meet file, with its handles zeroed.
    SDatabaseTail& Tail() { return *this; }
    const SDatabaseTail& Tail() const { return *this; }

    // ---- Lookups by id: null for an id below 0, above the highest id, or
    // naming another kind. GetTeam(0) is the unattached team when the meet
    // has one.
    // (Inline: pages and comparators look records up by the thousand.)
    CEvent* GetEvent(int nId, CLock* pLock) {
        CLock lock(pLock, -1);
        return static_cast<CEvent*>(Lookup(nId, RK_EVENT));
    }
    CTeam* GetTeam(int nId, CLock* pLock) {
        CLock lock(pLock, -1);
        return static_cast<CTeam*>(Lookup(nId, RK_TEAM));
    }
    CAthlete* GetAthlete(int nId, CLock* pLock) {
        CLock lock(pLock, -1);
        return static_cast<CAthlete*>(Lookup(nId, RK_ATHLETE));
    }
    CDivision* GetDivision(int nId, CLock* pLock) {
        CLock lock(pLock, -1);
        return static_cast<CDivision*>(Lookup(nId, RK_DIVISION));
    }
    CRelayTeam* GetRelayTeam(int nId, CLock* pLock) {
        CLock lock(pLock, -1);
        return static_cast<CRelayTeam*>(Lookup(nId, RK_RELAY_TEAM));
    }
    // The kind that an id names (RK_FREE for an unknown id).
    int GetRecordKind(int nId, CLock* pLock);

    // ---- Lookups by external key (the record's id in an imported meet).
    CEvent* FindEventByKey(int nKey, CLock* pLock);
    CTeam* FindTeamByKey(int nKey, CLock* pLock);
    CAthlete* FindAthleteByKey(int nKey, CLock* pLock);
    CDivision* FindDivisionByKey(int nKey, CLock* pLock);

    // ---- Adding. Each adder copies the record into its array and returns
    // the stored copy. An id of 0 takes the highest id + 1; an explicit id
    // is kept (raising the highest id) unless it is negative, above
    // kMaxExplicitId or already in use, in which case a new id is given. The
    // id is written back into the caller's record. A record with key state 1
    // registers its key.
    CEvent* AddEvent(CEvent& event, CLock* pLock);
    CTeam* AddTeam(CTeam& team, CLock* pLock);
    // Every entry of the stored athlete gets the athlete's id as owner, and
    // its numeric bib is written into the bib table (whoever wore it: a
    // caller that must not give a bib twice asks FindOtherBibWearer first).
    CAthlete* AddAthlete(CAthlete& athlete, CLock* pLock);
    // A letter of 0 becomes GetNextRelayLetter of its event and team.
    CRelayTeam* AddRelayTeam(CRelayTeam& relayTeam, CLock* pLock);
    // Always a new id. Refused when the name is empty or begins with '-':
    // nothing is added and an empty division with id 0 is returned (a shared
    // record, emptied again on every refusal).
    CDivision* AddDivision(CDivision& division, CLock* pLock);
    // The same for a record made by MakeRecord, which the meet takes over
    // without a copy (an import builds its records before it takes the
    // lock).  A refused division is freed.
    CEvent* AddEvent(RecordPtr<CEvent> pEvent, CLock* pLock);
    CTeam* AddTeam(RecordPtr<CTeam> pTeam, CLock* pLock);
    CAthlete* AddAthlete(RecordPtr<CAthlete> pAthlete, CLock* pLock);
    CRelayTeam* AddRelayTeam(RecordPtr<CRelayTeam> pRelayTeam, CLock* pLock);
    CDivision* AddDivision(RecordPtr<CDivision> pDivision, CLock* pLock);
    // A new team named by the first 63 characters of szName.
    CTeam* AddTeamByName(const char* szName, CLock* pLock);
    // A new division named szName, refused as AddDivision refuses.
    CDivision* AddDivisionByName(const char* szName, CLock* pLock);

    // ---- Deleting: 1 when the record was found and removed, else 0.
    // Removes the relay team and its result rows in every relay event.
    int DeleteRelayTeam(int nId, CLock* pLock);
    // Records that name the team or division keep naming it.
    int DeleteTeam(int nId, CLock* pLock);
    int DeleteDivision(int nId, CLock* pLock);
    // Removes the athletes' entries for the event, its relay teams with their
    // rows, and the host links of the rounds it hosted, then the event.
    int DeleteEvent(int nId, CLock* pLock);

    // Rebuilds the index and the key maps from the arrays: kinds in the
    // order events, teams, athletes, auxiliary records, divisions, relay
    // teams; a record whose id is below 1 (below 0 for teams), above the
    // highest id, or already taken stays in its array, unreachable. Returns
    // 1, or 0 when the highest id is negative or above kMaxExplicitId (the
    // index is then left empty and the meet should be refused).
    int RebuildIndex(CLock* pLock);

    // The body of the meet file from the database block on: the block, the
    // meet part (from version 1), the record lists and the bib-range text,
    // as the stream's version says (src/core/meetfile.cpp).  Reading takes of
    // the block only the settings, the highest id, the checks, the round
    // counter and the reserved bytes.  1, or 0 on a short or damaged file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    // ---- Iterators. The cursor is the caller's: -1 starts, -2 marks the
    // end, otherwise it is the id last returned. Records come in ascending id
    // order through the index. A next call with cursor -2 returns null.
    // Events: a type mask of 0 gives every event, else those whose type
    // shares a bit with the mask.
    CEvent* GetFirstEvent(int nTypeMask, int* pCursor, CLock* pLock);
    CEvent* GetNextEvent(int nTypeMask, int* pCursor, CLock* pLock);
    CTeam* GetFirstTeam(int* pCursor, CLock* pLock);
    CTeam* GetNextTeam(int* pCursor, CLock* pLock);
    CAthlete* GetFirstAthlete(int* pCursor, CLock* pLock);
    CAthlete* GetNextAthlete(int* pCursor, CLock* pLock);
    CDivision* GetFirstDivision(int* pCursor, CLock* pLock);
    CDivision* GetNextDivision(int* pCursor, CLock* pLock);
    CRelayTeam* GetFirstRelayTeam(int* pCursor, CLock* pLock);
    CRelayTeam* GetNextRelayTeam(int* pCursor, CLock* pLock);

    // The letter after the highest letter (as a signed character) of the
    // team's relay teams in the event; 'A' when it has none.
    char GetNextRelayLetter(int nEventId, int nTeamId, CLock* pLock);
    // True when one of the team's relay teams in the event has the letter.
    bool HasRelayLetter(int nEventId, int nTeamId, char cLetter, CLock* pLock);

    // ---- Round ids: the counter holds the last round id given out.
    // Increments the counter and returns it.
    int NextRoundId(CLock* pLock);
    // Raises the counter to at least nRoundId (an import that brings ids).
    void RaiseRoundCounter(int nRoundId, CLock* pLock);
    // The counter itself, for the meet file stream.
    int* GetRoundCounter() { return &m_nRoundCounter; }

    // The bib-range text, such as "1-100,200".
    CNoteArray& GetBibRanges() { return m_noteBibRanges; }

    // The record arrays, in the order of the meet file.
    CDataArray<CEvent> m_aEvents;
    CDataArray<CTeam> m_aTeams;
    CDataArray<CAthlete> m_aAthletes;
    CDataArray<CAuxRecord> m_aAuxRecords;
    CDataArray<CDivision> m_aDivisions;
    CDataArray<CRelayTeam> m_aRelayTeams;

    // The bib table, numbers 0 to m_nBibHigh (the highest number of the
    // ranges and of the athletes' bibs); empty when there is none.  It holds
    // every athlete's numeric bib, whatever the ranges say.
    std::vector<SBibSlot> m_aBibTable;
    CNoteArray m_noteBibRanges;  // offset 7128
    // False while the range text cannot be read: no number is in a range.
    bool m_bBibRangesValid = true;

    // ---- Queries and operations (dbqueries.cpp, dboperations.cpp) ----------
    // Lists come in two forms: filled into the caller's list, or returned as
    // a new one.  The lists hold pointers into the meet.

    // The first event with that code (ignoring case) and gender whose relay
    // bit matches bRelay, in id order; null when none.
    CEvent* FindEvent(const char* szCode, int nGender, bool bRelay, CLock* pLock);
    // The first team with that name, ignoring case.
    CTeam* FindTeamByName(const char* szName, CLock* pLock);
    // The first athlete with those names (ignoring case) on that team (0 =
    // any team) and of that gender (0 or 3 = any).
    CAthlete* FindAthlete(const char* szFirst, const char* szLast, int nGender, int nTeamId, CLock* pLock);
    // The division with exactly that name; "Fr", "So", "Jr" and "Sr" (any
    // case) are looked up again as "9", "10", "11" and "12".
    CDivision* FindDivisionByName(const char* szName, CLock* pLock);
    // The relay team of that event, team and letter for that round index;
    // failing that, for each earlier index down to -1 (every round).
    CRelayTeam* FindRelayTeam(int nEventId, int nRound, int nTeamId, char cLetter, CLock* pLock);
    // The athlete wearing that number (1 .. kMaxBibNumber); null when
    // nobody does.  When several athletes wear it (a meet file written
    // before bibs were checked), the one with the highest id.
    CAthlete* GetAthleteByBib(int nBib, CLock* pLock);
    // An athlete other than nAthleteId who wears the bib szBib (the same
    // number, or for a bib that is no number the same text); null when
    // nobody does or the bib is empty.
    CAthlete* FindOtherBibWearer(const char* szBib, int nAthleteId, CLock* pLock);
    // Round 0: the athlete's entry for the event, or the relay team's own
    // entry.  A later round: the entry embedded in the competitor's row, its
    // owner and event id set to the given ones (stored only in an exclusive
    // hold: a shared one asks for it).  Null when anything is missing.
    CEntry* GetEntry(int nOwnerId, int nEventId, int nRound, CLock* pLock);

    // One pair per round of every event sharing a bit with nTypeMask (0 =
    // all), a combined-seeding host only with its hosted round, in schedule
    // order.
    void GetEventRoundList(CDataArray<SEventRound>& aOut, int nTypeMask, CLock* pLock);
    CDataArray<SEventRound> GetEventRoundList(int nTypeMask, CLock* pLock);
    // The events seeded together in that round: a host's guests (or the
    // host alone when it has none), else the event itself; empty when the
    // event does not exist.
    void GetCombinedEvents(CDataArray<CEvent*>& aOut, int nEventId, int nRound, CLock* pLock);
    CDataArray<CEvent*> GetCombinedEvents(int nEventId, int nRound, CLock* pLock);
    // The rows of that round over the combined list, event then row order;
    // with nHeat >= 0 only the rows of that heat.
    void GetRoundResults(CDataArray<CResult*>& aOut, int nEventId, int nRound, int nHeat, CLock* pLock);
    CDataArray<CResult*> GetRoundResults(int nEventId, int nRound, int nHeat, CLock* pLock);
    // The first row of that round, in GetRoundResults' order, that test
    // (bool(const CResult&)) accepts, without making the list; null when
    // none does.  A test that never accepts visits every row.
    template <class Test>
    CResult* FindRoundRow(int nEventId, int nRound, CLock* pLock, Test test) {
        CLock lock(pLock, -1);
        CDataArray<CEvent*> aEvents;
        GetCombinedEvents(aEvents, nEventId, nRound, &lock);
        for (int e = 0; e < aEvents.GetSize(); ++e) {
            CRound* pRound = (*aEvents.GetAt(e))->GetRound(nRound, &lock);
            if (!pRound) continue;
            for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
                CResult* pRow = pRound->m_aResults.GetAt(i);
                if (test(*pRow)) return pRow;
            }
        }
        return nullptr;
    }
    // The stored entries to seed into that round, in seeding order.  A first
    // round (or any round of a combined event) gets new random keys; a
    // later round takes the rows that advance out of the scored round
    // before it.  The athletes entered come from the entry tally.
    void GetEventEntries(CDataArray<CEntry*>& aOut, int nEventId, int nRound, CLock* pLock,
                         bool bIncludeScratched = false);
    CDataArray<CEntry*> GetEventEntries(int nEventId, int nRound, CLock* pLock,
                                        bool bIncludeScratched = false);
    // Every record of the kind, sorted with the comparator and its context
    // (a null context hands the comparator this database).
    void GetSortedTeams(CDataArray<CTeam*>& aOut, CDataArray<CTeam*>::Comparator pCompare, void* pContext,
                        CLock* pLock);
    CDataArray<CTeam*> GetSortedTeams(CDataArray<CTeam*>::Comparator pCompare, void* pContext, CLock* pLock);
    void GetSortedAthletes(CDataArray<CAthlete*>& aOut, CDataArray<CAthlete*>::Comparator pCompare,
                           void* pContext, CLock* pLock);
    // Every athlete by last name, then first name, ignoring case, then id:
    // the order CompareAthleteByName gives, with each name folded once per
    // change of the meet (the order is kept with the content count).
    void GetAthletesByName(CDataArray<CAthlete*>& aOut, CLock* pLock);
    CDataArray<CAthlete*> GetSortedAthletes(CDataArray<CAthlete*>::Comparator pCompare, void* pContext,
                                            CLock* pLock);
    void GetSortedDivisions(CDataArray<CDivision*>& aOut, CDataArray<CDivision*>::Comparator pCompare,
                            void* pContext, CLock* pLock);
    CDataArray<CDivision*> GetSortedDivisions(CDataArray<CDivision*>::Comparator pCompare, void* pContext,
                                              CLock* pLock);
    // The relay teams of that event, round index and team, sorted (a null
    // context as above).
    void GetRelayTeamList(CDataArray<CRelayTeam*>& aOut, int nEventId, int nRound, int nTeamId,
                          CDataArray<CRelayTeam*>::Comparator pCompare, void* pContext, CLock* pLock);
    CDataArray<CRelayTeam*> GetRelayTeamList(int nEventId, int nRound, int nTeamId,
                                             CDataArray<CRelayTeam*>::Comparator pCompare, void* pContext,
                                             CLock* pLock);

    // "Girl's 100 Meter Dash Heats": the possessive gender word, the event
    // name and the round's name; without the round's name when the index is
    // not one of the event's rounds.  Cut to fit and always terminated; an
    // event that does not exist gives the empty text.  Returns szOut.
    static constexpr size_t kEventNameSize = 128;
    char* GetEventName(int nEventId, int nRound, char* szOut, size_t nOutSize, CLock* pLock);
    char* GetEventName(int nEventId, int nRound, char* szOut, CLock* pLock) {
        return GetEventName(nEventId, nRound, szOut, kEventNameSize, pLock);
    }

    // Bib numbers.  The range text ("1-100,200": a single number, or a to
    // b - 1) and the athletes' numeric bibs make the bib table.
    static constexpr int kMaxBibNumber = 100000;
    // The number of a bib text in the table: all digits, 1 to
    // kMaxBibNumber; else 0 (the bib is a text only, which no race finds).
    static int BibNumber(const char* szBib);
    // Rebuilds the bib table; 0, or -1 when the range text is malformed or
    // names a number above kMaxBibNumber (then no number is in a range, and
    // the table holds only the athletes' numbers).
    int ParseBibRanges(CLock* pLock);
    // Gives the athlete the bib text szBib (cut to the field) and keeps the
    // table: its old number is released and its new one taken.  False, and
    // nothing changes, when another athlete wears that bib.
    bool SetAthleteBib(CAthlete* pAthlete, const char* szBib, CLock* pLock);
    // Gives the free numbers in rising order to athletes without a bib, in
    // team-name order; without bAllAthletes only to athletes with an entry
    // or on a relay team.  0, or -2 when there is no table.
    int AutoAssignBibs(int* pnAssigned, int* pnNotAssigned, bool bAllAthletes, CLock* pLock);
    // Empties every athlete's bib and rebuilds the table; 0, or -2 when there
    // was no table (the bibs are emptied all the same).
    int ClearBibs(CLock* pLock);
    // The competitors who need a bib and lack one; -1 when nobody has one
    // yet, -2 when nobody has one and the meet has a cross-country or road
    // race.
    int CountAthletesWithoutBibs(CLock* pLock);
    // The athlete's entries that are not scratched.
    int CountActiveEntries(int nAthleteId, CLock* pLock);

    // Relay membership: the first relay-legs member slots of a team count.
    bool IsOnRelayTeam(int nEventId, int nAthleteId, CLock* pLock, bool bIncludeScratched);
    int FindRelayTeamOfAthlete(int nEventId, int nAthleteId, CLock* pLock, bool bIncludeScratched);
    int GetRelayTeamSlotOfAthlete(int nRelayTeamId, int nAthleteId, CLock* pLock);
    // The number of legs of the team's event (all member slots when the
    // event is missing); true when the athlete runs one of them.
    int RelayLegsOf(const CRelayTeam& team, CLock* pLock);
    bool RelayTeamHolds(const CRelayTeam& team, int nAthleteId, CLock* pLock);

    // Round bookkeeping over the combined list of (event, round).
    int GetNextHeatNumber(int nEventId, int nRound, CLock* pLock);
    // Counts each team's athletes and each round's competitors into the
    // stored counts, from the entry tally and the rounds.  Skipped in a
    // read-only hold when the meet has not changed since the last count
    // (see CLock).
    int RecountEntries(CLock* pLock);
    // What the athletes and relay teams add up to (core/entrytally.h), as
    // the meet stands.  Kept from hold to hold while every change that
    // ended since it was made declared its changes noted: such a change
    // keeps it right for each athlete whose team, bib or entries it alters
    // (NoteAthleteTally), and drops it (ForgetEntryTally) when it alters an
    // event's relay legs or a relay team.  Otherwise, and always in a change
    // that has not declared its changes noted, made again, which a shared
    // hold cannot (it asks for the exclusive run).
    const CEntryTally& GetEntryTally(CLock* pLock);
    // For a change that declares its changes noted: the athlete's team,
    // bib or entries were what before says.
    void NoteAthleteTally(const CEntryTally::SAthlete& before, const CAthlete& athlete);
    void ForgetEntryTally() { m_nTallyStamp = 0; }
    // Scratches (1) or unscratches (0) the athlete's own entry, or a relay
    // team's entry, keeping the tally right: it counts the entries and the
    // relay teams that are not scratched.
    void SetEntryScratched(CAthlete* pAthlete, CEntry* pEntry, int nScratched);
    void SetEntryScratched(CRelayTeam* pRelay, int nScratched);
    CResult* FindRoundEntry(int nEventId, int nRound, int nCompetitorId, CLock* pLock);
    CResult* FindRoundEntryInPreviousRound(int nEventId, int nRound, int nCompetitorId, CLock* pLock);
    CResult* FindRoundEntryAtHeatLane(int nEventId, int nRound, int nHeat, int nLane, CLock* pLock);
    int RoundHasResults(int nEventId, int nRound, CLock* pLock);
    // Sets or clears the complete bit (8); 1 when every part is complete.
    // The one rule of a round's complete state: every row has a result (a
    // race's line counts a finisher as the bibs and entries stand, see
    // core/finishlines.h), and every change that alters one calls it for
    // the rounds it touched, so the bit stored is the state (the events
    // page reads it).  pScoredNow: the round whose scoring the caller
    // makes again at once, which nothing else kept depends on.  A change
    // notes each other round whose bit it changes
    // (CRound::SPlacing::NoteChange); a read that changes one makes every
    // kept scoring stale (see CLock).
    int UpdateCombinedRoundDone(int nEventId, int nRound, CLock* pLock, const CRound* pScoredNow = nullptr);
    // UpdateCombinedRoundDone for every round of the event: after a change
    // of its settings (its kind decides which marks count) or its rows.
    void UpdateEventDone(int nEventId, CLock* pLock);
    // UpdateEventDone for every cross-country race and road race: after a
    // change of bibs or entries, which their finish lines count by.
    void UpdateRacesDone(CLock* pLock);
    // Applies status requests (SRoundStatus) to the round of every event of
    // the combined list and to a host; returns the event's new status word.
    int SetRoundStatus(int nEventId, int nRound, int nRequest, CLock* pLock);

    // Ages and divisions.
    int FindDivisionForAge(int nAge, CLock* pLock);
    void ComputeAthleteAges(CLock* pLock);
    void AssignDivisionsByAge(CLock* pLock);
    int ReplaceDivision(int nOldId, int nNewId, CLock* pLock);
    // Moves the merged team's athletes and relay teams to the kept team and
    // deletes the merged team; 0, or -1 (nothing changed) when the two are
    // the same or the kept team does not exist.
    int MergeTeam(int nKeptId, int nMergedId, CLock* pLock);
    // Makes the host event of a combined seeding of the chosen events'
    // round nRound, first in the schedule; null when no chosen event has
    // that round.
    CEvent* CombineSeeding(const CDataArray<CEvent*>& aChosen, int nRound, CLock* pLock);

    // The table's slot of a number, or null when the number is outside
    // 1 .. m_nBibHigh.
    const SBibSlot* BibSlot(int nBib) const;

private:
    // Writes the athlete's numeric bib into the table, growing it; of two
    // athletes wearing one number the one with the higher id holds it, as a
    // rebuild that goes through the athletes by id leaves it.
    void TakeBibNumber(const CAthlete& athlete);
    // The sorting GetAthletesByName keeps.
    void SortAthletesByName(std::vector<CAthlete*>& aOut, CLock* pLock);
    void ApplyRoundStatus(int nEventId, int nRound, CRound* pRound, int nRequest, CLock* pLock);

public:
private:
    // The record of that kind at id nId, or null.
    void* Lookup(int nId, int nKind) const {
        if (nId < 0 || nId > m_nMaxId || static_cast<size_t>(nId) >= m_aIndex.size()) return nullptr;
        const SIndexSlot& slot = m_aIndex[static_cast<size_t>(nId)];
        return slot.m_nKind == nKind ? slot.m_pRecord : nullptr;
    }
    // The id a new record gets for the id it asks for; raises m_nMaxId and
    // grows the index.
    int TakeId(int nRequested);
    void SetSlot(int nId, int nKind, void* pRecord);
    void FreeSlot(int nId);
    // The next id above *pCursor that names a record of nKind, or null.
    void* NextOfKind(int nKind, int* pCursor) const;
    // Removes the element at address pRecord from the array; true when found.
    template <class T>
    static bool RemoveRecord(CDataArray<T>& aRecords, const T* pRecord, CLock* pLock);
    template <class T>
    T* FindByKey(const std::unordered_map<int, int>& mapKeys, int nKey, int nKind) const;
    // The copying adders: the stored copy is made and handed to the adopting
    // adder pfnAdopt, and its id is written back into the caller's record
    // (not for a refused division).
    template <class T>
    T* AddCopy(T& record, T* (CDatabase::*pfnAdopt)(RecordPtr<T>, CLock*), CLock* pLock);
    // The adopting adders' common part: the record takes its id, joins the
    // array and the id index, and registers its external key in pKeys.
    template <class T>
    T* AdoptRecord(CDataArray<T>& aRecords, RecordPtr<T> pRecord, int nKind, std::unordered_map<int, int>* pKeys,
                   CLock* pLock);

    CIdIndex m_aIndex;  // one slot per id 0 .. m_nMaxId
    std::unordered_map<int, int> m_mapAthleteKeys;
    std::unordered_map<int, int> m_mapDivisionKeys;
    std::unordered_map<int, int> m_mapTeamKeys;
    std::unordered_map<int, int> m_mapEventKeys;
    CDivision m_divisionRefused;  // what a refused AddDivision returns
    uint64_t m_nCountsStamp = 0;  // the content count when the counts were last made
    CEntryTally m_entryTally;
    uint64_t m_nTallyStamp = 0;  // the content count the tally was made at (0: none)
    // The athletes by name (GetAthletesByName) and the content count they
    // were sorted at.
    uint64_t m_nByNameStamp = 0;
    std::vector<CAthlete*> m_apByName;
    // The rounds (event, round) whose random draw of entries GetEventEntries
    // keeps, with the content count it was drawn at.
    std::unordered_map<int64_t, uint64_t> m_mapDrawn;
};

// The division name a school-year word stands for when a meet names its
// divisions by number ("Fr", "So", "Jr", "Sr", any case: "9" to "12"), as
// FindDivisionByName looks it up; null for any other text.
const char* GradeNumberFor(const char* szName);

// Counts a team's athletes into the four counters, which are added to, not
// reset: athletes, athletes with any entry, their entries, their scratched
// entries.
void CountTeamEntries(CDatabase* pDatabase, int nTeamId, int* pnAthletes, int* pnWithEntries, int* pnEntries,
                      int* pnScratched, CLock* pLock);

// Points preset for an athlete of the open meet.  No meet has any: 0.
int GetPresetPoints(int nAthleteId);
