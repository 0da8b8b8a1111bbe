// CPrintDoc: printer layout in document units drawn onto a print surface,
// and the libharu surface that turns the pages into a Letter PDF.
//
// The PDF surface follows the PDF document's error pattern: libharu's
// callback only records an error; every call is followed by Check(), which
// raises it as `throw 1` from our own code, and the surface frees the PDF
// when it unwinds.
#include "reports/print_doc.h"

#include <hpdf.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/printing.h"

namespace {

// The cell's text is clipped to this depth below the cell top.
constexpr int kClipDepth = 1000;
// The baseline stands this share of the font height below the cell top.
constexpr double kBaselineDrop = 0.81;
// Points per document unit, and the Letter page in points.
constexpr double kPointsPerUnit = 0.072;
// Heights count down from the page top: y = 0 is 792 points, -1000 is 720 and -11000 is the bottom
// edge at 0.
constexpr double kPageHeightPoints = 792;
// Font size in points for a height in document units.
constexpr double kUnitsPerPoint = 15.5;
constexpr const char* kEncoding = "WinAnsiEncoding";

class CSystemPrintService final : public CPrintService {
public:
    EPrintAnswer FindPrinter(const std::string& sName, long long nDeadlineMs) override {
        // The leading :: picks the platform's function; without it the method would call itself
        // without end.
        return ::FindPrinter(sName, nDeadlineMs);
    }
    EPrintAnswer DefaultPrinter(long long nDeadlineMs, std::string* pName) override {
        return GetDefaultPrinter(nDeadlineMs, pName);
    }
    EPrintAnswer Submit(const std::string& sPrinter, const std::string& sTitle, const std::string& sDocument,
                        long long nDeadlineMs) override {
        // The document goes over as a pointer and a size, because PDF data can contain zero bytes.
        return SubmitPdfJob(sPrinter, sTitle, sDocument.data(), sDocument.size(), nDeadlineMs);
    }
};

// Also used for plain lengths such as pen widths, which works because it adds no offset; PointY
// does add one and suits positions only.
float PointX(double x) { return static_cast<float>(x * kPointsPerUnit); }
float PointY(double y) { return static_cast<float>(kPageHeightPoints + y * kPointsPerUnit); }

// Calls run in the order BeginDocument, BeginPage, then Text and Line, then Finish. A page asked
// for without a document, or drawing without a page, throws 1. The surface owns the PDF until it
// is destroyed or begins another document.
class CPdfPrintSurface final : public CPrintSurface {
public:
    ~CPdfPrintSurface() override {
        if (m_pDoc != nullptr) HPDF_Free(m_pDoc);
    }

    void BeginDocument(const char* szTitle) override {
        if (m_pDoc != nullptr) HPDF_Free(m_pDoc);
        // The old page handle went with the freed PDF; cleared, it makes Text and Line throw until
        // BeginPage has run.
        m_pPage = nullptr;
        m_nError = 0;
        m_pDoc = HPDF_New(&CPdfPrintSurface::OnError, this);
        if (m_pDoc == nullptr) throw 1;
        if (szTitle != nullptr && *szTitle != '\0') {
            HPDF_SetInfoAttr(m_pDoc, HPDF_INFO_TITLE, szTitle);
            Check();
        }
    }

    void BeginPage() override {
        if (m_pDoc == nullptr) throw 1;
        m_pPage = HPDF_AddPage(m_pDoc);
        Check();
        // PointY counts from a fixed 792 points, so the page must have the Letter size for
        // positions to come out right.
        HPDF_Page_SetSize(m_pPage, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
        Check();
    }

    void EndPage() override {}

    void Text(const SPrintText& text) override {
        if (m_pPage == nullptr) throw 1;
        HPDF_Font pFont = HPDF_GetFont(m_pDoc, text.szFace, kEncoding);
        Check();
        const float fSize = static_cast<float>(text.nHeight / kUnitsPerPoint);
        // The text is cut at its cell's edges, as the printer clips it.
        HPDF_Page_GSave(m_pPage);
        Check();
        const float fLeft = PointX(text.nClipLeft);
        const float fBottom = PointY(text.nClipBottom);
        // The library wants a corner, a width and a height, not two corners. A cell from 1000 to
        // 3000 units starts at 72 points and is 144 wide.
        HPDF_Page_Rectangle(m_pPage, fLeft, fBottom, PointX(text.nClipRight) - fLeft,
                            PointY(text.nClipTop) - fBottom);
        Check();
        HPDF_Page_Clip(m_pPage);
        Check();
        // Ends the path without painting it, so the rectangle clips the text but is not seen.
        HPDF_Page_EndPath(m_pPage);
        Check();
        HPDF_Page_BeginText(m_pPage);
        Check();
        HPDF_Page_SetFontAndSize(m_pPage, pFont, fSize);
        Check();
        // The width is measured with the page's current font and size, so this has to follow
        // SetFontAndSize.
        const float fWidth = HPDF_Page_TextWidth(m_pPage, text.sText.c_str());
        Check();
        // The reference point is the cell's left edge, right edge or middle, by alignment. With it
        // at 216 points and a text 40 wide, right-aligned text starts at 176 and centred text at
        // 196.
        float fX = PointX(text.nRefX);
        if (text.nAlign == kAlignRight)
            fX -= fWidth;
        else if (text.nAlign == kAlignCentre)
            fX -= fWidth / 2;
        HPDF_Page_TextOut(m_pPage, fX, PointY(text.dBaseline), text.sText.c_str());
        Check();
        HPDF_Page_EndText(m_pPage);
        Check();
        // Drops the clip set since GSave; otherwise later texts and border lines would be cut to
        // this cell as well.
        HPDF_Page_GRestore(m_pPage);
        Check();
    }

    void Line(int nPen, int nX1, int nY1, int nX2, int nY2) override {
        if (m_pPage == nullptr) throw 1;
        HPDF_Page_SetLineWidth(m_pPage, PointX(nPen));
        Check();
        HPDF_Page_MoveTo(m_pPage, PointX(nX1), PointY(nY1));
        Check();
        HPDF_Page_LineTo(m_pPage, PointX(nX2), PointY(nY2));
        Check();
        HPDF_Page_Stroke(m_pPage);
        Check();
    }

    std::string Finish() override {
        std::string sFile;
        if (m_pDoc == nullptr) return sFile;
        HPDF_SaveToStream(m_pDoc);
        Check();
        const HPDF_UINT32 nSize = HPDF_GetStreamSize(m_pDoc);
        Check();
        // The string is sized first because the reads write straight into its memory.
        sFile.resize(nSize);
        HPDF_ResetStream(m_pDoc);
        Check();
        HPDF_UINT32 nDone = 0;
        while (nDone < nSize) {
            // Asks for all that is left, and comes back holding what was read; nDone moves on by
            // that amount, so a short read is continued in the next round.
            HPDF_UINT32 nRead = nSize - nDone;
            const HPDF_STATUS nStatus =
                HPDF_ReadFromStream(m_pDoc, reinterpret_cast<HPDF_BYTE*>(sFile.data()) + nDone, &nRead);
            // The end of the stream comes back as a status; it is no error.
            if (nStatus == HPDF_STREAM_EOF && m_nError == HPDF_STREAM_EOF) {
                m_nError = 0;
                HPDF_ResetError(m_pDoc);
            }
            Check();
            nDone += nRead;
            // A read of nothing ends the loop too, as nDone would otherwise stand still below
            // nSize.
            if (nRead == 0 || nStatus != HPDF_OK) break;
        }
        // Cuts off the unfilled tail if the stream ended before the announced size.
        sFile.resize(nDone);
        return sFile;
    }

private:
    // Only records, as it is called from the library's C frames; a second error before the next
    // Check replaces the first.
    static void OnError(HPDF_STATUS nError, HPDF_STATUS /*nDetail*/, void* pUserData) {
        if (pUserData != nullptr) static_cast<CPdfPrintSurface*>(pUserData)->m_nError = nError;
    }
    void Check() {
        if (m_nError == 0) return;
        m_nError = 0;
        if (m_pDoc != nullptr) HPDF_ResetError(m_pDoc);
        throw 1;
    }

    HPDF_Doc m_pDoc = nullptr;
    HPDF_Page m_pPage = nullptr;
    HPDF_STATUS m_nError = 0;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The printer a job goes to.  When it is not the one chosen, sWhose says
// whose default it is and sWhy why it was taken; with none, sProblem says
// why.
struct SPrinterChoice {
    // Empty when no printer was found; SendPrintJob decides by this field alone.
    std::string sPrinter;
    std::string sWhose;
    std::string sWhy;
    std::string sProblem;
};

// Tries the chosen printer, then the meet's default; the print service's default comes in only
// when no printer was chosen. Only a plain kNo leads to the next candidate. A timeout or an
// unreachable service ends the search with that problem, as the next question would go to the same
// service under the same deadline.
SPrinterChoice ChoosePrinter(const std::string& sChosen, const std::string& sMeetDefault, CPrintService& service,
                             long long nDeadlineMs) {
    constexpr const char* kMeetDefault = "the meet's default printer";
    if (!sChosen.empty()) {
        const EPrintAnswer eChosen = service.FindPrinter(sChosen, nDeadlineMs);
        if (eChosen == EPrintAnswer::kYes) return {sChosen, "", "", ""};
        if (eChosen != EPrintAnswer::kNo) return {"", "", "", PrintServiceProblem(eChosen)};
        const std::string sGone = "the printer " + Quoted(sChosen) + " no longer exists";
        // When the meet's default is the very printer just found missing, asking again would bring
        // nothing new.
        if (sMeetDefault.empty() || sMeetDefault == sChosen)
            return {"", "", "", sGone + " and the meet has no other default printer"};
        const EPrintAnswer eDefault = service.FindPrinter(sMeetDefault, nDeadlineMs);
        if (eDefault == EPrintAnswer::kYes) return {sMeetDefault, kMeetDefault, sGone, ""};
        if (eDefault == EPrintAnswer::kNo)
            return {"", "", "", sGone + ", nor does " + kMeetDefault + " " + Quoted(sMeetDefault)};
        return {"", "", "", PrintServiceProblem(eDefault)};
    }
    const std::string sNoChoice = "no printer was chosen";
    if (!sMeetDefault.empty()) {
        const EPrintAnswer eDefault = service.FindPrinter(sMeetDefault, nDeadlineMs);
        if (eDefault == EPrintAnswer::kYes) return {sMeetDefault, kMeetDefault, sNoChoice, ""};
        // A kNo here falls through to the print service's default, unlike above, where a missing
        // chosen printer ends the search once the meet's default is missing too.
        if (eDefault != EPrintAnswer::kNo) return {"", "", "", PrintServiceProblem(eDefault)};
    }
    std::string sServiceDefault;
    const EPrintAnswer eService = service.DefaultPrinter(nDeadlineMs, &sServiceDefault);
    if (eService == EPrintAnswer::kYes) return {sServiceDefault, "the print service's default printer", sNoChoice, ""};
    if (eService != EPrintAnswer::kNo) return {"", "", "", PrintServiceProblem(eService)};
    return {"", "", "", sNoChoice + " and there is no default printer"};
}

}  // namespace

// Every answer but kTimedOut reads as unreachable, so the text has meaning only after kYes and kNo
// were dealt with.
std::string PrintServiceProblem(EPrintAnswer eAnswer) {
    if (eAnswer == EPrintAnswer::kTimedOut)
        return "the print service did not answer within " + std::to_string(kPrintLimitMs / 1000) + " seconds";
    return "the print service cannot be reached";
}

SPrintOutcome SendPrintJob(const SPrintJob& job, const std::string& sChosen, const std::string& sMeetDefault,
                           int nCopies, CPrintService& service) {
    SPrintOutcome outcome;
    // With no copies wanted or an empty document, the outcome keeps its initial values and the
    // service is not asked. EndDoc leaves the document empty when no page was begun.
    if (nCopies < 1 || job.sDocument.empty()) return outcome;
    // One deadline covers the search for a printer and all copies together, so more copies do not
    // lengthen the wait allowed.
    const long long nDeadlineMs = SteadyNowMs() + kPrintLimitMs;
    const SPrinterChoice choice = ChoosePrinter(sChosen, sMeetDefault, service, nDeadlineMs);
    outcome.eResult = EPrintResult::kNotSent;
    if (choice.sPrinter.empty()) {
        outcome.sNote = Quoted(job.sTitle) + " was not printed: " + choice.sProblem + ".";
        return outcome;
    }
    int nSent = 0;
    EPrintAnswer eAnswer = EPrintAnswer::kYes;
    // Each copy is a job of its own, and the first one not taken stops the rest. With 3 copies and
    // the second refused, nSent stays 1.
    while (nSent < nCopies && eAnswer == EPrintAnswer::kYes) {
        eAnswer = service.Submit(choice.sPrinter, job.sTitle, job.sDocument, nDeadlineMs);
        if (eAnswer == EPrintAnswer::kYes) ++nSent;
    }
    // Also worked out when all copies went through, but then not used.
    const std::string sProblem = eAnswer == EPrintAnswer::kNo
                                     ? "the printer " + Quoted(choice.sPrinter) + " did not take the job"
                                     : PrintServiceProblem(eAnswer);
    if (nSent == 0) {
        outcome.sNote = Quoted(job.sTitle) + " was not printed: " + sProblem + ".";
    } else if (nSent < nCopies) {
        // A partly printed job keeps the result kNotSent; only the note tells how many copies came
        // out.
        outcome.sNote = Quoted(job.sTitle) + " was printed " + std::to_string(nSent) + " of " +
                        std::to_string(nCopies) + " times on " + Quoted(choice.sPrinter) +
                        "; the other copies were not: " + sProblem + ".";
    } else {
        outcome.eResult = EPrintResult::kSent;
        // A note on success is written only when another printer than the chosen one was used;
        // otherwise it keeps its initial value.
        if (!choice.sWhose.empty())
            outcome.sNote = Quoted(job.sTitle) + " was printed on " + Quoted(choice.sPrinter) + ", " + choice.sWhose +
                            ": " + choice.sWhy + ".";
    }
    return outcome;
}

CPrintService& GetSystemPrintService() {
    // Made on the first call and shared by all callers for the rest of the program.
    static CSystemPrintService service;
    return service;
}

std::unique_ptr<CPrintSurface> MakePdfPrintSurface() { return std::make_unique<CPdfPrintSurface>(); }

// Only the full name "Times New Roman", in any case, gives a Times face; other names, "Times"
// included, give Helvetica. The result is a literal, so the pointer stays valid.
const char* GetPrintFace(const SPrintFont& font) {
    const bool bBold = font.nWeight == kFontBold;
    if (strcasecmp(font.sName.c_str(), "Times New Roman") == 0) return bBold ? "Times-Bold" : "Times-Roman";
    return bBold ? "Helvetica-Bold" : "Helvetica";
}

CPrintDoc::CPrintDoc() : CPrintDoc(MakePdfPrintSurface()) {}

// Takes over the surface, which must not be null, as StartDoc calls it unchecked.
CPrintDoc::CPrintDoc(std::unique_ptr<CPrintSurface> pSurface) : m_pSurface(std::move(pSurface)) {}

CPrintDoc::~CPrintDoc() {
    CLock lock(nullptr, -1);
    m_pSelected = nullptr;
    // The list holds only fonts made by CreateFont. The body font m_body is a member and must not
    // be added, or it would be deleted here.
    for (int i = 0; i < m_fonts.GetCount(); i++) delete *m_fonts.GetAt(i, &lock);
    m_fonts.RemoveAll(&lock);
}

void CPrintDoc::StartDoc(const char* szFormat, ...) {
    char szTitle[kDocTextSize];
    va_list args;
    va_start(args, szFormat);
    FormatText(szTitle, szFormat, args);
    va_end(args);
    SetLetterMargins();
    // A new job replaces the old one, so a document finished earlier must be taken before StartDoc
    // is called again.
    m_job = SPrintJob{szTitle, ""};
    m_nPages = 0;
    m_pSurface->BeginDocument(szTitle);
    // Set after BeginDocument has returned, so a throw there does not mark the document as
    // started.
    m_bStarted = true;
}

void CPrintDoc::EndDoc() {
    if (!m_bStarted) return;
    // Cleared before Finish, so a second EndDoc does nothing even if Finish threw.
    m_bStarted = false;
    if (m_nPages > 0) m_job.sDocument = m_pSurface->Finish();
}

void CPrintDoc::StartPage(bool bFooter) {
    if (m_bStarted) m_pSurface->BeginPage();
    // Pages count and positions move even when no document was started; the layout then runs
    // without touching the surface.
    ++m_nPages;
    // The scale stays: a page begun by a column break keeps the one in force.
    ResetPagePosition();
    FinishPageStart(bFooter);
}

void CPrintDoc::EndPage() {
    if (m_bStarted) m_pSurface->EndPage();
}

HDocFont CPrintDoc::CreateFont(const char* szName, int nHeight, int nWeight, CLock* pLock) {
    // The height stays in document units and the name as given; both are turned into a face and
    // points only when text is drawn.
    auto* pFont = new SPrintFont{szName != nullptr ? szName : "", nHeight, nWeight};
    m_fonts.Add(pFont, pLock);
    return pFont;
}

HDocFont CPrintDoc::SelectFont(HDocFont hFont) {
    SPrintFont* pPrevious = m_pSelected;
    m_pSelected = static_cast<SPrintFont*>(hFont);
    UpdateLineHeight();
    return pPrevious;
}

void CPrintDoc::DeleteFont(HDocFont hFont, CLock* pLock) {
    auto* pFont = static_cast<SPrintFont*>(hFont);
    const int i = m_fonts.Find(pFont);
    // A font that is not in the list, such as m_body, is left alone.
    if (i < 0 || pFont == nullptr) return;
    // Never leave a freed font selected.
    if (m_pSelected == pFont) SelectFont(&m_body);
    m_fonts.RemoveAt(i, pLock);
    delete pFont;
}

void CPrintDoc::UpdateLineHeight() {
    // A height of 200 at scale 0.75 gives a line of 150; the font itself keeps its full height.
    m_nLineHeight = m_pSelected != nullptr ? static_cast<int>(m_pSelected->nHeight * m_dScale) : 0;
}

void CPrintDoc::DrawText(int nWidth, int nAlign, const char* szFormat, ...) {
    if (m_pSelected == nullptr) SelectBodyFont();
    char szText[kDocTextSize];
    va_list args;
    va_start(args, szFormat);
    FormatText(szText, szFormat, args);
    va_end(args);
    const char* szFace = GetPrintFace(*m_pSelected);
    const double dSize = FitCellText(szText, nWidth, szFace, m_pSelected->nHeight / kUnitsPerPoint);
    if (m_bStarted && szText[0] != '\0') {
        int nRefX = m_nX;
        if (nAlign == kAlignRight)
            nRefX = m_nX + nWidth;
        else if (nAlign == kAlignCentre)
            nRefX = m_nX + nWidth / 2;
        else
            nAlign = kAlignLeft;
        // A text set smaller stays on the line's baseline.
        const int nHeight = std::min(m_pSelected->nHeight, static_cast<int>(dSize * kUnitsPerPoint));
        // The baseline uses the selected height, not the fitted one: at height 200 and m_nY =
        // -1000 it lies at -1162 whatever the size, so neighbouring cells line up.
        m_pSurface->Text({szFace, nHeight, nAlign, nRefX, m_nY - kBaselineDrop * m_pSelected->nHeight, m_nX,
                          m_nX + nWidth, m_nY, m_nY - kClipDepth, szText});
    }
    if (m_bStarted && m_nBorder != 0) {
        const int nRight = m_nX + nWidth;
        // Centres the border box on the font's height when the scale makes the two differ. With
        // font height 200 and line height 150 the top is 25 units below m_nY and the bottom 175
        // below.
        const int nTop = m_nY + (m_nLineHeight - m_pSelected->nHeight) / 2;
        const int nBottom = nTop - m_nLineHeight;
        for (int nFlag = kBorderLeft; nFlag <= kBorderLightBottom; nFlag <<= 1) {
            if ((m_nBorder & nFlag) == 0) continue;
            const int nPen = nFlag < kBorderLightLeft ? kHeavyPen : kLightPen;
            // A light flag shifted down by four is the heavy flag of the same side, so one chain
            // of branches serves both.
            const int nSide = nFlag < kBorderLightLeft ? nFlag : nFlag >> 4;
            if (nSide == kBorderLeft)
                m_pSurface->Line(nPen, m_nX, nTop, m_nX, nBottom);
            else if (nSide == kBorderRight)
                m_pSurface->Line(nPen, nRight, nTop, nRight, nBottom);
            else if (nSide == kBorderTop)
                m_pSurface->Line(nPen, m_nX, nTop, nRight, nTop);
            else
                m_pSurface->Line(nPen, m_nX, nBottom, nRight, nBottom);
        }
    }
    // The position moves on even for an empty text or a document not started, so the columns stay
    // in place.
    m_nX += nWidth;
}
