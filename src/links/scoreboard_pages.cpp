// The scoreboard pages.
#include "links/scoreboard_pages.h"

#include <strings.h>

#include "core/database.h"
#include "core/lock.h"
#include "links/scoreboard.h"
#include "links/scoreboardstate.h"
#include "pages/operations/pagedata.h"
#include "web/appservices.h"
#include "web/webparams.h"

const char* OnGetScoreBoardSend(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const char* szCommand = pArgs->Get("command");
    if (!szCommand || strcasecmp(szCommand, "EventResults") != 0) return nullptr;
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    if (!pEvent) return "Error.html?error=Event not found.";
    // A missing round index is a round that is not found.
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    const bool bStandings = pEvent->IsType(ET_COMBINED) && nRound == pEvent->m_nRounds + 1;
    if (!bStandings && !pEvent->GetRound(nRound, &lock)) return "Error.html?error=round not found.";
    if (CScoreBoard* pBoard = GetApp().GetScoreBoard()) pBoard->ShowEvent(pEvent->m_nId, nRound);
    if (SScoreboardState* pState = GetApp().GetScoreboardState()) {
        pState->m_nEventId = pEvent->m_nId;
        pState->m_nRound = nRound;
        pState->m_nHeat = -1;
        pState->m_bRestart = true;
        pState->m_bFollowTiming = false;
        pState->m_bTeamScores = false;
    }
    return nullptr;
}

const char* OnGetScoreBoardSendTeamScores(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* /*pMeet*/) {
    CLock lock(nullptr, -1);
    const int nGender = GetIntArg(pArgs, "gender", 0);
    const int nDivision = GetIntArg(pArgs, "division", 0);
    if (CScoreBoard* pBoard = GetApp().GetScoreBoard()) pBoard->ShowTeamScores(nGender, nDivision);
    if (SScoreboardState* pState = GetApp().GetScoreboardState()) {
        pState->m_nEventId = 0;
        pState->m_nRound = 0;
        pState->m_nHeat = -1;
        pState->m_bRestart = true;
        pState->m_bFollowTiming = false;
        pState->m_bTeamScores = true;
        pState->m_nGender = nGender;
        pState->m_nDivision = nDivision;
    }
    return nullptr;
}
