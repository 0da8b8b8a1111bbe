// Helpers of the data answers for page scripts.
#include "pages/operations/pagedata.h"

#include <climits>
#include <cstdlib>

#include "core/database.h"
#include "web/webparams.h"

int GetIntArg(const CWebParams* pArgs, const char* szName, int nDefault) {
    const char* szValue = pArgs ? pArgs->Get(szName) : nullptr;
    return szValue ? TextToInt(szValue) : nDefault;
}

const char* KeepAnswer(CWebParams* pArgs, const std::string& sAnswer) {
    pArgs->Set("\x01answer", sAnswer.c_str());
    return pArgs->Get("\x01answer");
}

int NegatedId(int nId) { return nId == INT_MIN ? 0 : -nId; }

CTeam* FindCompetitorTeam(CDatabase* pDb, int nTeamId, CLock* pLock) {
    return nTeamId > 0 ? pDb->GetTeam(nTeamId, pLock) : nullptr;
}

const char* TeamNameText(const CTeam* pTeam) { return pTeam ? pTeam->m_szName : "Unattached"; }

const char* TeamAbbrevText(const CTeam* pTeam) { return pTeam ? pTeam->m_szAbbrev : "UNAT"; }

int TeamScriptId(const CTeam* pTeam) { return ExportId(pTeam); }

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
