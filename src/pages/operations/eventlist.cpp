// "/EventList.json" and "/UpdateRoundStat.html".
#include "pages/operations/eventlist.h"

#include "core/database.h"
#include "rules/keptscoring.h"
#include "web/escape.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// "March 5, 2009", with " - " and the end date when that is valid too;
// empty when the start date is not valid.
std::string MeetDateText(const CMeet& meet) {
    if (!meet.m_dtFirstDay.IsValid(kDateLong)) return std::string();
    char szDate[kDateTextSize];
    // The text is copied into sText before szDate is used again for the last day, which would
    // otherwise overwrite the first date.
    std::string sText = meet.m_dtFirstDay.Format(kDateLong, szDate);
    if (meet.m_dtLastDay.IsValid(kDateLong)) {
        sText += " - ";
        sText += meet.m_dtLastDay.Format(kDateLong, szDate);
    }
    return sText;
}


// Writes the meet's head first and then one item per entry of the round list, in the order
// GetEventRoundList gives them.
const char* WriteEventList(CWebBuffer* pPage, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    // "MeetId" is a constant 0, and "bScoring" is true from scoring type 1 upward.
    pPage->Printf(
        "{\"sTitle\": \"%s\", \"sLocation\": \"%s\", \"sCityState\": \"%s, %s\", \"sDate\": \"%s\", "
        "\"MeetId\": %d, \"bScoring\": %s, aEvents: [",
        JsonEscape(pMeet->m_szName).c_str(), JsonEscape(pMeet->m_szTitle2).c_str(),
        JsonEscape(pMeet->m_szCity).c_str(), JsonEscape(pMeet->m_szState).c_str(),
        JsonEscape(MeetDateText(*pMeet)).c_str(), 0, JsonBool(pMeet->m_nScoringType >= 1));

    CDataArray<SEventRound> aRounds;
    pMeet->GetEventRoundList(aRounds, 0, &lock);
    for (int i = 0; i < aRounds.GetSize(); ++i) {
        const SEventRound* pItem = aRounds.GetAt(i);
        char szName[CDatabase::kEventNameSize];
        pMeet->GetEventName(pItem->m_nEventId, pItem->m_nRound, szName, &lock);
        // The done flag is worked out anew for each round while the list is written.
        const bool bDone = pMeet->UpdateCombinedRoundDone(pItem->m_nEventId, pItem->m_nRound, &lock) != 0;
        // The round goes out counted from 1, as "/GetEvent.json" expects it: index 0 is sent as 1,
        // and that page takes the 1 off again.
        pPage->Printf("%s{\"sTitle\": \"%s\", \"iEventId\": %d, \"iRoundId\": %d, \"bDone\": %s}",
                      i > 0 ? "," : "", JsonEscape(szName).c_str(), pItem->m_nEventId, pItem->m_nRound + 1,
                      JsonBool(bDone));
    }
    pPage->Printf("]}");
    return nullptr;
}

}  // namespace

const char* OnGetEventList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The rounds' done state is written only when it changed, in an
    // exclusive hold: the page only reads.
    return GetPageCache().Answer(
        lock, PageCacheKey("/EventList.json", pArgs, pMeet), pPage, [&] { return WriteEventList(pPage, pMeet, &lock); },
        EPageWriting::kOnlyReads);
}

const char* OnGetUpdateRoundStat(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    // The round is passed on just as given, and as -1 when the argument is missing.
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    const int nStatus = GetIntArg(pArgs, "status", 0);
    // The lock is told that the changes are noted only when the call reports true; otherwise it is
    // left as it was.
    if (SetRoundStatusNoted(pMeet, nEventId, nRound, nStatus, &lock)) lock.DeclareChangesNoted();
    pPage->Printf("the return is ignored.\n");
    return nullptr;
}
