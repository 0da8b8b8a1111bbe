// /PdfHeatSheet.pdf draws a round's sheet on a PDF document under the meet
// lock and answers the file.
#include "reports/pdf_pages.h"

#include <cstdlib>

#include "core/database.h"
#include "core/lock.h"
#include "reports/pdf_doc.h"
#include "reports/round_sheets.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

int IntArg(CWebParams* pArgs, const char* szName, int nDefault) {
    const char* sz = pArgs != nullptr ? pArgs->Get(szName) : nullptr;
    return sz != nullptr ? atoi(sz) : nDefault;
}

}  // namespace

const char* OnGetPdfHeatSheet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const int nEventId = IntArg(pArgs, "eventid", 0);
    const int nRound = IntArg(pArgs, "roundid", 0);
    if (nEventId < 1 || nRound < 0) return "Error.html?error=Event+Not+Found.";
    CLock lock(nullptr, -1);
    // A library error is thrown out of here as `throw 1`; the document
    // frees itself and the lock is released while it unwinds.
    CPdfDoc doc;
    doc.StartDoc("%s", "");
    PrintRoundSheet(pMeet, nEventId, nRound, doc, &lock);
    doc.WriteTo(pPage);
    return nullptr;
}
