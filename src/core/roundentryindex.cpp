// Rows of rounds by competitor id.
#include "core/roundentryindex.h"

#include "core/database.h"

// Finds a competitor's row through a hash map filled in one pass over the round, with one map for
// each event and round, built on the first request and used again for later ones.
CRoundEntryIndex::CRoundEntryIndex(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    const CDataArray<CResult*> aRows = pDb->GetRoundResults(nEventId, nRound, -1, pLock);
    // In round order, the first row of an id keeps it.
    for (int i = 0; i < aRows.GetSize(); ++i) {
        CResult* pRow = *aRows.GetAt(i);
        if (pRow->m_nAthleteId > 0) m_rows.emplace(pRow->m_nAthleteId, pRow);
        if (pRow->m_nRelayTeamId > 0) m_rows.emplace(pRow->m_nRelayTeamId, pRow);
    }
}

CResult* CRoundEntryIndex::Find(int nCompetitorId) const {
    const auto it = nCompetitorId > 0 ? m_rows.find(nCompetitorId) : m_rows.end();
    return it != m_rows.end() ? it->second : nullptr;
}

CResult* CRoundEntryIndexes::Find(int nEventId, int nRound, int nCompetitorId, CLock* pLock) {
    if (nCompetitorId <= 0) return nullptr;
    // The event id takes the high 32 bits and the round the low 32: event 3, round 2 gives
    // 0x300000002. The unsigned cast keeps a negative round from spreading its sign over the event
    // id.
    const uint64_t nKey = (static_cast<uint64_t>(static_cast<uint32_t>(nEventId)) << 32) | static_cast<uint32_t>(nRound);
    std::unique_ptr<CRoundEntryIndex>& pIndex = m_mapRounds[nKey];
    if (!pIndex) pIndex = std::make_unique<CRoundEntryIndex>(m_pDb, nEventId, nRound, pLock);
    return pIndex->Find(nCompetitorId);
}
