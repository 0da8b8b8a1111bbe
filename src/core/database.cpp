// The meet database: id index, adding and deleting records, external keys,
// iterators; see database.h.
#include "core/database.h"

#include <cstring>

namespace {

// Registers a record's external key when its key state says so.
template <class T>
void RegisterKey(std::unordered_map<int, int>& mapKeys, const T& record) {
    // When two records carry the same key, the one registered later takes it over, and a search by
    // key then leads to that one.
    if (record.m_nExtKeyState == 1) mapKeys[record.m_nExtKey] = record.m_nId;
}

}  // namespace

CDatabase::CDatabase() : CMeet(), SDatabaseTail() {
    ZeroImage(Tail());
    m_nFileVersion = kNewFileVersion;
    // The index starts with the slot of id 0, the unattached team's. TakeId does not grant a
    // request for that id.
    m_aIndex.Resize(1);
}

CDatabase::~CDatabase() = default;

void CDatabase::Reset(CLock* pLock) {
    CLock lock(pLock, -1);
    CMeet::Reset(&lock);
    m_aEvents.RemoveAll(&lock);
    m_aTeams.RemoveAll(&lock);
    m_aAthletes.RemoveAll(&lock);
    m_aAuxRecords.RemoveAll(&lock);
    m_aDivisions.RemoveAll(&lock);
    m_aRelayTeams.RemoveAll(&lock);
    // The index and the key maps point into the arrays just emptied, so they have to be cleared
    // under the same lock. Otherwise a lookup would lead to records that no longer exist.
    m_aIndex.Assign(1);
    m_mapAthleteKeys.clear();
    m_mapDivisionKeys.clear();
    m_mapTeamKeys.clear();
    m_mapEventKeys.clear();
    ZeroImage(Tail());
    m_nFileVersion = kNewFileVersion;
    m_aBibTable.clear();
    m_bBibRangesValid = true;
    m_noteBibRanges = "";
}

// ---- Index ---------------------------------------------------------------

void CIdIndex::Resize(size_t nSize) {
    // Ids that are cut off go through Set first, so that their bits are cleared. Shrinking from
    // 100 to 70 slots keeps two words per kind, and without this step the bits of ids 70 to 99
    // would stay in the second word and FirstOfKind could return an id without a slot.
    if (nSize < m_aSlots.size())
        for (size_t nId = nSize; nId < m_aSlots.size(); ++nId) Set(nId, SIndexSlot{});
    m_aSlots.resize(nSize);
    // One bit per id, rounded up to whole words of 64: 64 ids need one word and 65 need two.
    for (auto& anBits : m_aanBits) anBits.resize((nSize + 63) / 64);
}

void CIdIndex::Assign(size_t nSize) {
    m_aSlots.assign(nSize, SIndexSlot{});
    for (auto& anBits : m_aanBits) anBits.assign((nSize + 63) / 64, 0);
}

// Slot and bit sets must change together, since FirstOfKind reads only the bits and the lookups
// only the slots. The id must be below the current size; callers grow the index or check the id
// first.
void CIdIndex::Set(size_t nId, const SIndexSlot& slot) {
    SIndexSlot& old = m_aSlots[nId];
    const uint64_t nBit = uint64_t{1} << (nId % 64);
    // The bit of the old kind is found through the old slot, so the slot itself is overwritten
    // last. A free slot has no bit in any set.
    if (old.m_nKind > RK_FREE && old.m_nKind < kKinds) m_aanBits[old.m_nKind][nId / 64] &= ~nBit;
    if (slot.m_nKind > RK_FREE && slot.m_nKind < kKinds) m_aanBits[slot.m_nKind][nId / 64] |= nBit;
    old = slot;
}

int CIdIndex::FirstOfKind(int nKind, int nFrom, int nLast) const {
    if (nKind <= RK_FREE || nKind >= kKinds || nFrom > nLast || nFrom < 0) return -1;
    const std::vector<uint64_t>& anBits = m_aanBits[nKind];
    size_t nWord = static_cast<size_t>(nFrom) / 64;
    // The mask drops the ids below nFrom from the first word. For nFrom 70 that is word 1 with a
    // shift of 6, which leaves out ids 64 to 69.
    uint64_t nBits = nWord < anBits.size() ? anBits[nWord] & (~uint64_t{0} << (nFrom % 64)) : 0;
    while (nBits == 0) {
        // Words that begin past nLast are not read, so a search near the end of the range stops
        // early.
        if (++nWord >= anBits.size() || nWord * 64 > static_cast<size_t>(nLast)) return -1;
        nBits = anBits[nWord];
    }
    // The loop ends only with a word that is not 0, which __builtin_ctzll needs, as its result for
    // 0 is undefined. Bit 9 of word 1 gives id 64 + 9 = 73.
    const int nId = static_cast<int>(nWord * 64) + __builtin_ctzll(nBits);
    // The last word can also hold ids beyond nLast, so the id found is checked once more.
    return nId <= nLast ? nId : -1;
}

int CDatabase::TakeId(int nRequested) {
    // A requested id is granted when it is positive, within kMaxExplicitId and not in use;
    // otherwise the next id above the highest is given. With a highest id of 10, a request for a
    // free 4 gives 4, a request for a taken 4 gives 11, and a request for 20 gives 20 and raises
    // the highest to 20. The size test comes before the slot is read, so the index is not read
    // past its end.
    const bool bUsable = nRequested > 0 && nRequested <= kMaxExplicitId &&
                         (nRequested > m_nMaxId || static_cast<size_t>(nRequested) >= m_aIndex.size() ||
                          m_aIndex[static_cast<size_t>(nRequested)].m_nKind == RK_FREE);
    const int nId = bUsable ? nRequested : m_nMaxId + 1;
    if (nId > m_nMaxId) m_nMaxId = nId;
    if (m_aIndex.size() < static_cast<size_t>(m_nMaxId) + 1) m_aIndex.Resize(static_cast<size_t>(m_nMaxId) + 1);
    // The slot is still free at this point. SetSlot has to follow before the next TakeId, or the
    // same id could be granted twice.
    return nId;
}

void CDatabase::SetSlot(int nId, int nKind, void* pRecord) {
    if (nId < 0) return;
    if (m_aIndex.size() <= static_cast<size_t>(nId)) m_aIndex.Resize(static_cast<size_t>(nId) + 1);
    m_aIndex.Set(static_cast<size_t>(nId), SIndexSlot{nKind, pRecord});
}

void CDatabase::FreeSlot(int nId) {
    // The highest id is not lowered, so a freed id comes back into use only when a record asks for
    // it by number.
    if (nId >= 0 && static_cast<size_t>(nId) < m_aIndex.size())
        m_aIndex.Set(static_cast<size_t>(nId), SIndexSlot{});
}

void* CDatabase::NextOfKind(int nKind, int* pCursor) const {
    // The cursor holds -1 before the first record, then the id of the record last returned, and -2
    // once the walk is over, so that further calls keep returning null. As it is an id and not a
    // pointer, the walk can go on after the current record was deleted.
    if (*pCursor == -2) return nullptr;
    const int nLast = std::min(m_nMaxId, static_cast<int>(m_aIndex.size()) - 1);
    const int nId = m_aIndex.FirstOfKind(nKind, *pCursor < 0 ? 0 : *pCursor + 1, nLast);
    if (nId < 0) {
        *pCursor = -2;
        return nullptr;
    }
    *pCursor = nId;
    return m_aIndex[static_cast<size_t>(nId)].m_pRecord;
}

int CDatabase::RebuildIndex(CLock* pLock) {
    CLock lock(pLock, -1);
    // Emptied before the highest id is checked, so that a failed rebuild leaves no pointers or
    // keys of the former contents behind.
    m_aIndex.Assign(0);
    m_mapEventKeys.clear();
    m_mapTeamKeys.clear();
    m_mapAthleteKeys.clear();
    m_mapDivisionKeys.clear();
    // The check has to come before the index is sized by this number, as a damaged value could ask
    // for a huge amount of memory.
    if (m_nMaxId < 0 || m_nMaxId > kMaxExplicitId) return 0;
    m_aIndex.Assign(static_cast<size_t>(m_nMaxId) + 1);

    // Enters one array; bKeys registers external keys, nLowest is the lowest
    // id accepted.
    auto enter = [&](auto& aRecords, int nKind, int nLowest, std::unordered_map<int, int>* pKeys) {
        for (int i = 0; i < aRecords.GetSize(); ++i) {
            auto* pRecord = aRecords.GetAt(i);
            const int nId = pRecord->m_nId;
            // A record left out here stays in its array but cannot be found by id, nor by key,
            // since its key is not registered either.
            if (nId < nLowest || nId > m_nMaxId) continue;
            // All kinds share one range of ids, and the first record to claim an id keeps it. The
            // arrays are entered with events first, so an event wins over a team with the same id.
            if (m_aIndex[static_cast<size_t>(nId)].m_nKind != RK_FREE) continue;
            m_aIndex.Set(static_cast<size_t>(nId), SIndexSlot{nKind, pRecord});
            // Kinds without a key state, for which the requires test is false, are compiled
            // without this step.
            if constexpr (requires { pRecord->m_nExtKeyState; })
                if (pKeys) RegisterKey(*pKeys, *pRecord);
        }
    };
    enter(m_aEvents, RK_EVENT, 1, &m_mapEventKeys);
    // Teams alone may have id 0, the unattached team's.
    enter(m_aTeams, RK_TEAM, 0, &m_mapTeamKeys);
    enter(m_aAthletes, RK_ATHLETE, 1, &m_mapAthleteKeys);
    enter(m_aAuxRecords, RK_AUX, 1, nullptr);
    enter(m_aDivisions, RK_DIVISION, 1, &m_mapDivisionKeys);
    enter(m_aRelayTeams, RK_RELAY_TEAM, 1, nullptr);
    return 1;
}

// ---- Lookups ---------------------------------------------------------------

int CDatabase::GetRecordKind(int nId, CLock* pLock) {
    CLock lock(pLock, -1);
    if (nId < 0 || nId > m_nMaxId || static_cast<size_t>(nId) >= m_aIndex.size()) return RK_FREE;
    return m_aIndex[static_cast<size_t>(nId)].m_nKind;
}

template <class T>
T* CDatabase::FindByKey(const std::unordered_map<int, int>& mapKeys, int nKey, int nKind) const {
    // The maps hold ids, and the Delete methods do not take a deleted record's key out of them.
    // The id is therefore looked up in the index together with the kind expected, and not taken as
    // proof that the record exists.
    const auto it = mapKeys.find(nKey);
    return it == mapKeys.end() ? nullptr : static_cast<T*>(Lookup(it->second, nKind));
}

CEvent* CDatabase::FindEventByKey(int nKey, CLock* pLock) {
    CLock lock(pLock, -1);
    return FindByKey<CEvent>(m_mapEventKeys, nKey, RK_EVENT);
}

CTeam* CDatabase::FindTeamByKey(int nKey, CLock* pLock) {
    CLock lock(pLock, -1);
    return FindByKey<CTeam>(m_mapTeamKeys, nKey, RK_TEAM);
}

CAthlete* CDatabase::FindAthleteByKey(int nKey, CLock* pLock) {
    CLock lock(pLock, -1);
    return FindByKey<CAthlete>(m_mapAthleteKeys, nKey, RK_ATHLETE);
}

CDivision* CDatabase::FindDivisionByKey(int nKey, CLock* pLock) {
    CLock lock(pLock, -1);
    return FindByKey<CDivision>(m_mapDivisionKeys, nKey, RK_DIVISION);
}

// ---- Adding ----------------------------------------------------------------

template <class T>
T* CDatabase::AddCopy(T& record, T* (CDatabase::*pfnAdopt)(RecordPtr<T>, CLock*), CLock* pLock) {
    CLock lock(pLock, -1);
    T* pStored = (this->*pfnAdopt)(MakeRecord<T>(record), &lock);
    // The caller's record learns the id that its stored copy got, which may differ from the one it
    // asked for. A refused division keeps its id unchanged. The addresses are compared as void
    // pointers because T is not a division in the other uses.
    if (static_cast<const void*>(pStored) != &m_divisionRefused) record.m_nId = pStored->m_nId;
    return pStored;
}

template <class T>
T* CDatabase::AdoptRecord(CDataArray<T>& aRecords, RecordPtr<T> pRecord, int nKind,
                          std::unordered_map<int, int>* pKeys, CLock* pLock) {
    // The id is settled before the record enters the array, and the slot is filled afterwards with
    // the address of the stored record. The index keeps that address, so a record must not move in
    // memory while it is in the meet.
    pRecord->m_nId = TakeId(pRecord->m_nId);
    T* pStored = aRecords.Adopt(std::move(pRecord), pLock);
    SetSlot(pStored->m_nId, nKind, pStored);
    if constexpr (requires { pStored->m_nExtKeyState; })
        if (pKeys) RegisterKey(*pKeys, *pStored);
    return pStored;
}

CEvent* CDatabase::AddEvent(CEvent& event, CLock* pLock) { return AddCopy(event, &CDatabase::AddEvent, pLock); }

CTeam* CDatabase::AddTeam(CTeam& team, CLock* pLock) { return AddCopy(team, &CDatabase::AddTeam, pLock); }

CAthlete* CDatabase::AddAthlete(CAthlete& athlete, CLock* pLock) {
    return AddCopy(athlete, &CDatabase::AddAthlete, pLock);
}

CRelayTeam* CDatabase::AddRelayTeam(CRelayTeam& relayTeam, CLock* pLock) {
    return AddCopy(relayTeam, &CDatabase::AddRelayTeam, pLock);
}

CDivision* CDatabase::AddDivision(CDivision& division, CLock* pLock) {
    return AddCopy(division, &CDatabase::AddDivision, pLock);
}

CEvent* CDatabase::AddEvent(RecordPtr<CEvent> pEvent, CLock* pLock) {
    CLock lock(pLock, -1);
    return AdoptRecord(m_aEvents, std::move(pEvent), RK_EVENT, &m_mapEventKeys, &lock);
}

CTeam* CDatabase::AddTeam(RecordPtr<CTeam> pTeam, CLock* pLock) {
    CLock lock(pLock, -1);
    return AdoptRecord(m_aTeams, std::move(pTeam), RK_TEAM, &m_mapTeamKeys, &lock);
}

CAthlete* CDatabase::AddAthlete(RecordPtr<CAthlete> pAthlete, CLock* pLock) {
    CLock lock(pLock, -1);
    CAthlete* pStored = AdoptRecord(m_aAthletes, std::move(pAthlete), RK_ATHLETE, &m_mapAthleteKeys, &lock);
    // The entries can be given their owner only now, since the id the athlete asked for may have
    // been taken and replaced by another.
    for (int i = 0; i < pStored->m_aEntries.GetSize(); ++i)
        pStored->m_aEntries.GetAt(i)->m_nOwnerId = pStored->m_nId;
    TakeBibNumber(*pStored);
    return pStored;
}

CRelayTeam* CDatabase::AddRelayTeam(RecordPtr<CRelayTeam> pRelayTeam, CLock* pLock) {
    CLock lock(pLock, -1);
    // Chosen before the record is adopted, so the new team does not count itself. A letter already
    // set is kept, even when another team of the same event has it.
    if (pRelayTeam->m_cLetter == 0)
        pRelayTeam->m_cLetter = GetNextRelayLetter(pRelayTeam->m_nEventId, pRelayTeam->m_nTeamId, &lock);
    return AdoptRecord(m_aRelayTeams, std::move(pRelayTeam), RK_RELAY_TEAM, nullptr, &lock);
}

CDivision* CDatabase::AddDivision(RecordPtr<CDivision> pDivision, CLock* pLock) {
    CLock lock(pLock, -1);
    const std::string sName = pDivision->m_noteName.GetText(&lock);
    // A division without a name, or with one that begins with a dash, is not stored. The caller
    // gets the address of m_divisionRefused and not null; it is reset each time, so nothing
    // written to it through an earlier result carries over.
    if (sName.empty() || sName[0] == '-') {
        m_divisionRefused = CDivision();
        return &m_divisionRefused;
    }
    pDivision->m_nId = 0;  // always a new id
    return AdoptRecord(m_aDivisions, std::move(pDivision), RK_DIVISION, &m_mapDivisionKeys, &lock);
}

CTeam* CDatabase::AddTeamByName(const char* szName, CLock* pLock) {
    CLock lock(pLock, -1);
    CTeam team;
    CopyFixedText(team.m_szName, szName, sizeof team.m_szName);
    return AddTeam(team, &lock);
}

CDivision* CDatabase::AddDivisionByName(const char* szName, CLock* pLock) {
    CLock lock(pLock, -1);
    CDivision division;
    division.m_noteName = szName;
    return AddDivision(division, &lock);
}

// ---- Deleting --------------------------------------------------------------

template <class T>
bool CDatabase::RemoveRecord(CDataArray<T>& aRecords, const T* pRecord, CLock* pLock) {
    for (int i = 0; i < aRecords.GetSize(); ++i) {
        // Records are matched by address and not by id, so the right one goes even if two share an
        // id. The caller's pointer is dead after RemoveAt.
        if (aRecords.GetAt(i) == pRecord) {
            aRecords.RemoveAt(i, pLock);
            return true;
        }
    }
    return false;
}

int CDatabase::DeleteRelayTeam(int nId, CLock* pLock) {
    CLock lock(pLock, -1);
    CRelayTeam* pRelayTeam = GetRelayTeam(nId, &lock);
    if (pRelayTeam == nullptr) return 0;
    // The slot is freed first, so the round updates below no longer find the team. Its record
    // stays in the array until the end.
    FreeSlot(nId);
    for (int e = 0; e < m_aEvents.GetSize(); ++e) {
        CEvent* pEvent = m_aEvents.GetAt(e);
        if (!pEvent->IsType(ET_RELAY)) continue;
        // The array can hold more rounds than the event counts. Rows are removed from all of them,
        // but the done state is worked out only for rounds within m_nRounds.
        for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r) {
            CDataArray<CResult>& aRows = pEvent->m_aRounds.GetAt(r)->m_aResults;
            bool bRemoved = false;
            // Taken from the end, because RemoveAt moves the later rows down and a forward loop
            // would skip the row after each one removed.
            for (int i = aRows.GetSize() - 1; i >= 0; --i)
                if (aRows.GetAt(i)->m_nRelayTeamId == nId) {
                    aRows.RemoveAt(i, &lock);
                    bRemoved = true;
                }
            // The rows left may be all the round waited for.
            if (bRemoved && r < pEvent->m_nRounds) UpdateCombinedRoundDone(pEvent->m_nId, r, &lock);
        }
    }
    return RemoveRecord(m_aRelayTeams, pRelayTeam, &lock) ? 1 : 0;
}

int CDatabase::DeleteTeam(int nId, CLock* pLock) {
    CLock lock(pLock, -1);
    CTeam* pTeam = GetTeam(nId, &lock);
    if (pTeam == nullptr) return 0;
    // Only the team's own record goes. Athletes and relay teams keep its id, and the orders by
    // team name put them after those whose team exists.
    FreeSlot(nId);
    return RemoveRecord(m_aTeams, pTeam, &lock) ? 1 : 0;
}

int CDatabase::DeleteDivision(int nId, CLock* pLock) {
    CLock lock(pLock, -1);
    CDivision* pDivision = GetDivision(nId, &lock);
    if (pDivision == nullptr) return 0;
    FreeSlot(nId);
    return RemoveRecord(m_aDivisions, pDivision, &lock) ? 1 : 0;
}

int CDatabase::DeleteEvent(int nId, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = GetEvent(nId, &lock);
    if (pEvent == nullptr) return 0;

    // 1. The athletes' entries, athletes in id order. An athlete may hold
    // more than one entry for the event; none is left.
    int nCursor = -1;
    // RemoveEntry is repeated until FindEntry finds nothing, which handles an athlete entered
    // twice. The athletes' walk is not disturbed, since only entries are removed.
    for (CAthlete* p = GetFirstAthlete(&nCursor, &lock); p; p = GetNextAthlete(&nCursor, &lock))
        while (p->FindEntry(nId, &lock) != nullptr) p->RemoveEntry(nId, &lock);

    // 2. The event's relay teams with their rows in every relay event.
    std::vector<int> anRelayTeams;
    nCursor = -1;
    for (CRelayTeam* p = GetFirstRelayTeam(&nCursor, &lock); p; p = GetNextRelayTeam(&nCursor, &lock))
        if (p->m_nEventId == nId) anRelayTeams.push_back(p->m_nId);
    // The relay teams must go while the event is still in the index, because DeleteRelayTeam
    // updates the event's rounds by its id.
    for (int nRelayTeam : anRelayTeams) DeleteRelayTeam(nRelayTeam, &lock);

    // 3. The rounds it hosted no longer name it.
    if (pEvent->m_bCombinedHost) {
        const int nHosted = pEvent->m_nHostedRound;
        nCursor = -1;
        for (CEvent* p = GetFirstEvent(0, &nCursor, &lock); p; p = GetNextEvent(0, &nCursor, &lock)) {
            // Events that do not count that many rounds are passed over before GetRound is called,
            // as that call can make a round.
            if (p->m_nRounds <= nHosted) continue;
            CRound* pRound = p->GetRound(nHosted, &lock);
            // With a host id of 0 the round stands at its own id in the schedule again.
            if (pRound != nullptr && pRound->m_nHostEventId == nId) pRound->m_nHostEventId = 0;
        }
    }

    // 4. The event itself.
    FreeSlot(nId);
    // This comes last because the event's fields are read up to here, and the pointer is dead
    // afterwards.
    return RemoveRecord(m_aEvents, pEvent, &lock) ? 1 : 0;
}

// ---- Iterators -------------------------------------------------------------

CEvent* CDatabase::GetFirstEvent(int nTypeMask, int* pCursor, CLock* pLock) {
    *pCursor = -1;
    return GetNextEvent(nTypeMask, pCursor, pLock);
}

CEvent* CDatabase::GetNextEvent(int nTypeMask, int* pCursor, CLock* pLock) {
    CLock lock(pLock, -1);
    // A mask of 0 takes each event; otherwise those of other types are passed over, and the cursor
    // moves past them too.
    while (CEvent* pEvent = static_cast<CEvent*>(NextOfKind(RK_EVENT, pCursor)))
        if (nTypeMask == 0 || pEvent->IsType(nTypeMask)) return pEvent;
    return nullptr;
}

CTeam* CDatabase::GetFirstTeam(int* pCursor, CLock* pLock) {
    *pCursor = -1;
    return GetNextTeam(pCursor, pLock);
}

CTeam* CDatabase::GetNextTeam(int* pCursor, CLock* pLock) {
    CLock lock(pLock, -1);
    // A fresh cursor starts the search at id 0, so the unattached team comes first when it is in
    // the index.
    return static_cast<CTeam*>(NextOfKind(RK_TEAM, pCursor));
}

CAthlete* CDatabase::GetFirstAthlete(int* pCursor, CLock* pLock) {
    *pCursor = -1;
    return GetNextAthlete(pCursor, pLock);
}

CAthlete* CDatabase::GetNextAthlete(int* pCursor, CLock* pLock) {
    CLock lock(pLock, -1);
    return static_cast<CAthlete*>(NextOfKind(RK_ATHLETE, pCursor));
}

CDivision* CDatabase::GetFirstDivision(int* pCursor, CLock* pLock) {
    *pCursor = -1;
    return GetNextDivision(pCursor, pLock);
}

CDivision* CDatabase::GetNextDivision(int* pCursor, CLock* pLock) {
    CLock lock(pLock, -1);
    return static_cast<CDivision*>(NextOfKind(RK_DIVISION, pCursor));
}

CRelayTeam* CDatabase::GetFirstRelayTeam(int* pCursor, CLock* pLock) {
    *pCursor = -1;
    return GetNextRelayTeam(pCursor, pLock);
}

CRelayTeam* CDatabase::GetNextRelayTeam(int* pCursor, CLock* pLock) {
    CLock lock(pLock, -1);
    return static_cast<CRelayTeam*>(NextOfKind(RK_RELAY_TEAM, pCursor));
}

char CDatabase::GetNextRelayLetter(int nEventId, int nTeamId, CLock* pLock) {
    CLock lock(pLock, -1);
    // Starting one below 'A' gives the first team the letter A. Gaps are not filled: with teams A
    // and C in the event the next letter is D, so a deleted team's letter is reused only if it was
    // the highest.
    signed char cHighest = 'A' - 1;
    int nCursor = -1;
    for (CRelayTeam* p = GetFirstRelayTeam(&nCursor, &lock); p; p = GetNextRelayTeam(&nCursor, &lock)) {
        const signed char cLetter = static_cast<signed char>(p->m_cLetter);
        if (p->m_nEventId == nEventId && p->m_nTeamId == nTeamId && cLetter > cHighest) cHighest = cLetter;
    }
    return static_cast<char>(cHighest + 1);
}

bool CDatabase::HasRelayLetter(int nEventId, int nTeamId, char cLetter, CLock* pLock) {
    CLock lock(pLock, -1);
    int nCursor = -1;
    for (CRelayTeam* p = GetFirstRelayTeam(&nCursor, &lock); p; p = GetNextRelayTeam(&nCursor, &lock))
        if (p->m_nEventId == nEventId && p->m_nTeamId == nTeamId && p->m_cLetter == cLetter) return true;
    return false;
}

// ---- Round ids -------------------------------------------------------------

int CDatabase::NextRoundId(CLock* pLock) {
    CLock lock(pLock, -1);
    // The counter holds the last id given out, so it is raised before it is returned.
    return ++m_nRoundCounter;
}

void CDatabase::RaiseRoundCounter(int nRoundId, CLock* pLock) {
    CLock lock(pLock, -1);
    // The counter only goes up. With the counter at 5, a round id of 9 makes the next new id 10,
    // while a round id of 3 changes nothing.
    if (nRoundId > m_nRoundCounter) m_nRoundCounter = nRoundId;
}

// ---- Counting --------------------------------------------------------------

void CountTeamEntries(CDatabase* pDatabase, int nTeamId, int* pnAthletes, int* pnWithEntries, int* pnEntries,
                      int* pnScratched, CLock* pLock) {
    CLock lock(pLock, -1);
    int nCursor = -1;
    for (CAthlete* p = pDatabase->GetFirstAthlete(&nCursor, &lock); p;
         p = pDatabase->GetNextAthlete(&nCursor, &lock)) {
        if (p->m_nTeamId != nTeamId) continue;
        const int nEntries = p->m_aEntries.GetSize();
        // The counts are added to what the caller's variables already hold, so they must be set
        // beforehand; calling again for another team then gives a sum. None of the four pointers
        // may be null.
        ++*pnAthletes;
        if (nEntries > 0) ++*pnWithEntries;
        *pnEntries += nEntries;
        // A scratched entry is counted among the entries as well, so the entries still standing
        // are the difference of the two.
        for (int i = 0; i < nEntries; ++i)
            if (p->m_aEntries.GetAt(i)->m_nScratched != 0) ++*pnScratched;
    }
}
