// The heat sheets job: the chosen rounds' sheets drawn as one job, and the
// rounds counted as printed once it was sent.
#include "reports/heat_sheets.h"

#include "core/database.h"
#include "core/round.h"
#include "reports/print_doc.h"
#include "reports/round_sheets.h"
#include "web/appservices.h"

void PrintHeatSheets(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock) {
    if (pMeet == nullptr) return;
    CLock lock(pLock, -1);
    for (const SEventRound& item : aRounds) PrintRoundSheet(pMeet, item.m_nEventId, item.m_nRound, doc, &lock);
}

SPrintJob PrintHeatSheetsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock) {
    return DrawPrintJob("Heat Sheets", [&](CDocBase& doc) { PrintHeatSheets(pMeet, aRounds, doc, pLock); });
}

void NoteHeatSheetsPrinted(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock) {
    if (pMeet == nullptr) return;
    CLock lock(pLock, -1);
    for (const SEventRound& item : aRounds) {
        CEvent* pEvent = pMeet->GetEvent(item.m_nEventId, &lock);
        if (pEvent == nullptr || pEvent->GetRound(item.m_nRound, &lock) == nullptr) continue;
        pMeet->SetRoundStatus(item.m_nEventId, item.m_nRound, SRoundStatus::kHeatSheetChanged, &lock);
        GetApp().SetModified();
    }
}
