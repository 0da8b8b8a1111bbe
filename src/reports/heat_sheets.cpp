// The heat sheets job: the chosen rounds' sheets drawn as one job.
#include "reports/heat_sheets.h"

#include "core/database.h"
#include "reports/print_doc.h"
#include "reports/round_sheets.h"

void PrintHeatSheets(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock) {
    // Without a meet nothing is drawn, and no lock is taken.
    if (pMeet == nullptr) return;
    CLock lock(pLock, -1);
    // One lock spans the whole list, and the sheets follow one another in the same document.
    for (const SEventRound& item : aRounds) PrintRoundSheet(pMeet, item.m_nEventId, item.m_nRound, doc, &lock);
}

SPrintJob PrintHeatSheetsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock) {
    // The lambda captures by reference, so it must run before this call returns.
    return DrawPrintJob("Heat Sheets", [&](CDocBase& doc) { PrintHeatSheets(pMeet, aRounds, doc, pLock); });
}

