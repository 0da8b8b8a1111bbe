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
#include "core/division.h"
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

// One number of the bib table: out of the bib ranges, free, or held by an
// athlete (by id).
struct SBibSlot {
    enum : int { kOut = 0, kFree = 1, kHeld = 2 };
    int nState = kOut;
    int nAthleteId = 0;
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
    CEvent* GetEvent(int nId, CLock* pLock);
    CTeam* GetTeam(int nId, CLock* pLock);
    CAthlete* GetAthlete(int nId, CLock* pLock);
    CDivision* GetDivision(int nId, CLock* pLock);
    CRelayTeam* GetRelayTeam(int nId, CLock* pLock);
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
    // Every entry of the stored athlete gets the athlete's id as owner.
    CAthlete* AddAthlete(CAthlete& athlete, CLock* pLock);
    // A letter of 0 becomes GetNextRelayLetter of its event and team.
    CRelayTeam* AddRelayTeam(CRelayTeam& relayTeam, CLock* pLock);
    // Always a new id. Refused when the name is empty or begins with '-':
    // nothing is added and an empty division with id 0 is returned (a shared
    // record, emptied again on every refusal).
    CDivision* AddDivision(CDivision& division, CLock* pLock);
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

    // The bib table, numbers 0 to m_nBibHigh; empty when there is none.
    std::vector<SBibSlot> m_aBibTable;
    CNoteArray m_noteBibRanges;  // offset 7128

private:
    // The record of that kind at id nId, or null.
    void* Lookup(int nId, int nKind) const;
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

    std::vector<SIndexSlot> m_aIndex;  // one slot per id 0 .. m_nMaxId
    std::unordered_map<int, int> m_mapAthleteKeys;
    std::unordered_map<int, int> m_mapDivisionKeys;
    std::unordered_map<int, int> m_mapTeamKeys;
    std::unordered_map<int, int> m_mapEventKeys;
    CDivision m_divisionRefused;  // what a refused AddDivision returns
};

// The open meet: the one CDatabase of the program, set by its owner (the
// application object, or a test). Null until set.
CDatabase* GetOpenMeet();
void SetOpenMeet(CDatabase* pDatabase);

// Counts a team's athletes into the four counters, which are added to, not
// reset: athletes, athletes with any entry, their entries, their scratched
// entries.
void CountTeamEntries(CDatabase* pDatabase, int nTeamId, int* pnAthletes, int* pnWithEntries, int* pnEntries,
                      int* pnScratched, CLock* pLock);
