// Helpers of the data answers for page scripts.
#include "pages/operations/pagedata.h"

#include <climits>
#include <cstdlib>

#include "core/database.h"
#include "web/webparams.h"

// The default covers only a missing argument or a null pArgs; text that is present goes to
// TextToInt, even when it holds no number.
int GetIntArg(const CWebParams* pArgs, const char* szName, int nDefault) {
    const char* szValue = pArgs ? pArgs->Get(szName) : nullptr;
    return szValue ? TextToInt(szValue) : nDefault;
}

// The returned pointer belongs to the arguments, and a second call for the same request replaces
// the text behind it.
const char* KeepAnswer(CWebParams* pArgs, const std::string& sAnswer) {
    pArgs->Set("\x01answer", sAnswer.c_str());
    return pArgs->Get("\x01answer");
}

// Negating INT_MIN overflows, which is undefined in C++, hence the separate case.
int NegatedId(int nId) { return nId == INT_MIN ? 0 : -nId; }

CTeam* FindCompetitorTeam(CDatabase* pDb, int nTeamId, CLock* pLock) {
    return nTeamId > 0 ? pDb->GetTeam(nTeamId, pLock) : nullptr;
}

const char* TeamNameText(const CTeam* pTeam) { return pTeam ? pTeam->m_szName : "Unattached"; }

const char* TeamAbbrevText(const CTeam* pTeam) { return pTeam ? pTeam->m_szAbbrev : "UNAT"; }

int TeamScriptId(const CTeam* pTeam) { return ExportId(pTeam); }

