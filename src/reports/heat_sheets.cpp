#include "reports/heat_sheets.h"

#include "core/database.h"
#include "core/round.h"
#include "reports/print_doc.h"
#include "reports/round_sheets.h"
#include "web/appservices.h"

void PrintHeatSheets(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock) {
    if (pMeet == nullptr) return;
    CLock lock(pLock, -1);
    for (const SEventRound& item : aRounds) {
        PrintRoundSheet(pMeet, item.m_nEventId, item.m_nRound, doc, &lock);
        CEvent* pEvent = pMeet->GetEvent(item.m_nEventId, &lock);
        if (pEvent == nullptr || pEvent->GetRound(item.m_nRound, &lock) == nullptr) continue;
        pMeet->SetRoundStatus(item.m_nEventId, item.m_nRound, SRoundStatus::kHeatSheetChanged, &lock);
        GetApp().SetModified();
    }
}

void PrintHeatSheetsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, const char* szPrinter,
                        CLock* pLock, int nCopies) {
    RunPrintJob(szPrinter, "Heat Sheets", pLock, [&](CDocBase& doc) { PrintHeatSheets(pMeet, aRounds, doc, pLock); }, nCopies);
}
