// The lookup endpoints of page scripts.  Their answers carry stored names
// and go out as plain text: the calling scripts escape them where they put
// them, and a browser sent to one of them shows the text, never runs it.
// Each is a lookup by id, cheaper than building a page-cache key: those that
// only read take the meet lock shared and answer side by side.  A seed mark's
// lookup fills in its row's owner, so it takes the lock alone.
#include "pages/operations/lookups.h"

#include "core/database.h"
#include "core/exportid.h"
#include "core/team.h"
#include "web/dispatcher.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr const char kInvalid[] = "(Invalid)";

// The abbreviation of the team of a found athlete or relay team (an
// unattached one's is "UNAT"), or "(Invalid)" when none was found.
template <class TRecord>
void WriteTeamAbbrevOf(CWebBuffer* pPage, CDatabase* pMeet, const TRecord* pRecord, CLock* pLock) {
    if (pRecord)
        pPage->Printf("%s", TeamAbbrevText(FindCompetitorTeam(pMeet, pRecord->m_nTeamId, pLock)));
    else
        pPage->Printf("%s", kInvalid);
}

}  // namespace

const char* OnGetGetAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    const CAthlete* pAthlete = pMeet->GetAthlete(GetIntArg(pArgs, "athleteid", 0), &lock);
    if (pAthlete)
        pPage->Printf("%s %s", pAthlete->m_szFirstName, pAthlete->m_szLastName);
    else
        pPage->Printf("%s", kInvalid);
    return kPlainTextAnswer;
}

const char* OnGetGetAthleteSeed(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // GetEntry says when it stores
    const CEntry* pEntry = pMeet->GetEntry(GetIntArg(pArgs, "athleteid", 0), GetIntArg(pArgs, "eventid", 0),
                                           GetIntArg(pArgs, "roundid", -1), &lock);
    if (pEntry) {
        char szMark[kMarkTextSize];
        pPage->Printf("%s", pEntry->m_markSeed.Format(szMark));
    }
    return kPlainTextAnswer;
}

const char* OnGetGetAthleteTeamAbb(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    WriteTeamAbbrevOf(pPage, pMeet, pMeet->GetAthlete(GetIntArg(pArgs, "athleteid", 0), &lock), &lock);
    return kPlainTextAnswer;
}

const char* OnGetGetRelayTeamAbb(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    const int nRelayTeamId = GetIntArg(pArgs, "rteamid", 0);
    if (nRelayTeamId < 0) {
        const CTeam* pTeam = FindCompetitorTeam(pMeet, NegatedId(nRelayTeamId), &lock);
        pPage->Printf("%s", pTeam ? pTeam->m_szAbbrev : kInvalid);
        return kPlainTextAnswer;
    }
    WriteTeamAbbrevOf(pPage, pMeet, pMeet->GetRelayTeam(nRelayTeamId, &lock), &lock);
    return kPlainTextAnswer;
}

const char* OnGetGetRelayTeamName(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    const int nRelayTeamId = GetIntArg(pArgs, "rteamid", 0);
    if (nRelayTeamId < 0) {
        const int nTeamId = NegatedId(nRelayTeamId);
        const CTeam* pTeam = FindCompetitorTeam(pMeet, nTeamId, &lock);
        if (pTeam)
            pPage->Printf("%s %c", pTeam->m_szName,
                          pMeet->GetNextRelayLetter(GetIntArg(pArgs, "eventid", 0), nTeamId, &lock));
        else
            pPage->Printf("%s", kInvalid);
        return kPlainTextAnswer;
    }
    const CRelayTeam* pRelayTeam = pMeet->GetRelayTeam(nRelayTeamId, &lock);
    if (pRelayTeam)
        pPage->Printf("%s %c", TeamNameText(FindCompetitorTeam(pMeet, pRelayTeam->m_nTeamId, &lock)),
                      pRelayTeam->m_cLetter ? pRelayTeam->m_cLetter : ' ');
    else
        pPage->Printf("%s", kInvalid);
    return kPlainTextAnswer;
}
