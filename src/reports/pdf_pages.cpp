// /PdfHeatSheet.pdf draws a round's sheet on a PDF document under the meet
// lock and answers the file; /PDFPreview.html shows such a PDF in a frame
// with the buttons that print it.
#include "reports/pdf_pages.h"

#include <cstdlib>
#include <string>

#include "core/database.h"
#include "core/lock.h"
#include "reports/pdf_doc.h"
#include "reports/round_sheets.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The longest URL the preview takes.
constexpr size_t kMaxUrl = 1024;

}  // namespace

const char* OnGetPdfHeatSheet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", 0);
    if (nEventId < 1 || nRound < 0) return "Error.html?error=Event+Not+Found.";
    // The sheets only read (placing and entry lists are kept once per
    // change; a field row's missing attempt slots are made exclusively).
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(lock, PageCacheKey("/PdfHeatSheet.pdf", pArgs, pMeet), pPage, [&] {
        // A library error is thrown out of here as `throw 1`; the document
        // frees itself and the lock is released while it unwinds.
        CPdfDoc doc;
        doc.StartDoc("%s", "");
        PrintRoundSheet(pMeet, nEventId, nRound, doc, &lock);
        doc.WriteTo(pPage);
        return static_cast<const char*>(nullptr);
    }, EPageWriting::kOnlyReads);
}

const char* OnGetPDFPreview(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    const int nStatusBit = GetIntArg(pArgs, "statusbit", 0);
    const std::string sPreview = CutArg(pArgs, "preview", kMaxUrl);
    const std::string sPrintDirect = CutArg(pArgs, "printdirect", kMaxUrl);

    pPage->Printf("<html>\n");
    pPage->Printf("<head>\n");
    pPage->Printf("<title>Lorvane Track & Field</title>\n");
    pPage->Printf("<script type=\"text/javascript\" src=\"ajax.js\"></script>\n");
    pPage->Printf("<script type=\"text/javascript\">\n");
    pPage->Printf("function myPrintFunction()\n");
    pPage->Printf("{\n");
    pPage->Printf("\twindow.frames[\"printFrame\"].focus();\n");
    pPage->Printf("\twindow.frames[\"printFrame\"].print();\n");
    if (nStatusBit > 0) pPage->Printf("\tupdateRoundStatus(%d, %d, %d);\n", nEventId, nRound, nStatusBit);
    pPage->Printf("}\n");
    pPage->Printf("function myPrintDirectFunction()\n");
    pPage->Printf("{\n");
    pPage->Printf("\tdocument.location.href = \"%s\";\n", ScriptEscape(sPrintDirect).c_str());
    pPage->Printf("}\n");
    pPage->Printf("</script>\n");
    pPage->Printf("</head>\n");
    pPage->Printf("<body>\n");
    {
        CLock lock(nullptr, -1, ELockMode::kShared);
        WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    }
    pPage->Printf("<br />\n");
    pPage->Printf("<input type=\"button\" value=\"Print\" onclick=\"myPrintFunction()\" />\n");
    if (!sPrintDirect.empty())
        pPage->Printf("&nbsp;&nbsp;&nbsp;<input type=\"button\" value=\"Print Direct\" "
                      "onclick=\"myPrintDirectFunction()\" />\n");
    pPage->Printf("<br />\n");
    pPage->Printf("<br />\n");
    pPage->Printf("<iframe name=\"printFrame\" id=\"printFrame\" src =\"%s\" width=\"750px\" height=\"80%%\">"
                  "</iframe>\n",
                  UrlAttributeEscape(sPreview).c_str());
    pPage->Printf("</body>\n");
    pPage->Printf("</html>\n");
    return nullptr;
}
