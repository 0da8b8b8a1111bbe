// CPdfDoc: document units mapped onto PDF points, text cells through
// HPDF_Page_TextRect, borders as stroked lines, the file copied out of
// libharu's memory stream.
//
// libharu reports errors through a callback called from inside its C code.
// Nothing may unwind through those frames, so the callback only records the
// error; every call is followed by Check(), which raises it as `throw 1`
// from our own code.  The page handler's guard answers the error page while
// the document unwinds and frees the PDF.
#include "reports/pdf_doc.h"

#include <hpdf.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "web/webbuffer.h"

namespace {

// Points per document unit: page size / (inches * 1000).
constexpr double kPageInchesHigh = 11.0;
// A Letter page is 612 points wide, so 612 / 8.5 gives 72 points an inch; DrawText divides by
// 1000, which makes a unit 0.072 points.
constexpr double kPageInchesWide = 8.5;
// Stored texts are 8-bit Latin-1, which WinAnsi shows as written.
constexpr const char* kEncoding = "WinAnsiEncoding";
// Heavy and light border lines, in points.
constexpr float kHeavyLine = 0.5f;
constexpr float kLightLine = 0.25f;
// WriteTo copies the file in pieces of this size: 10000 bytes go over as 4096, 4096 and 1808.
constexpr int kStreamChunk = 4096;

// The standard base fonts that WinAnsi text can be drawn in.
constexpr const char* kStandardFonts[] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};

// The match is exact and minds case. "Times" alone is not in the list, which is why CreateFont
// stores "Times-Roman" at normal weight.
bool IsStandardFont(const char* szName) {
    for (const char* sz : kStandardFonts)
        if (strcmp(sz, szName) == 0) return true;
    return false;
}

HPDF_Doc Doc(void* p) { return static_cast<HPDF_Doc>(p); }
HPDF_Page Page(void* p) { return static_cast<HPDF_Page>(p); }

}  // namespace

// "Times" at bold weight gives "Times-Bold", which is standard. "Times-Roman" at bold would give
// "Times-Roman-Bold", which is not, and so end as "Helvetica-Bold".
void GetPdfFontName(const SPdfFont& font, char* szOut, int nOutSize) {
    snprintf(szOut, static_cast<size_t>(nOutSize), "%s%s", font.szName,
             font.nWeight == kFontBold ? "-Bold" : "");
    if (!IsStandardFont(szOut))
        snprintf(szOut, static_cast<size_t>(nOutSize), "%s",
                 font.nWeight == kFontBold ? "Helvetica-Bold" : "Helvetica");
}

CPdfDoc::CPdfDoc() {
    CLock lock(nullptr, -1);
    m_pTitleFont = static_cast<SPdfFont*>(CreateFont("Helvetica", kTitleFontHeight, kFontBold, &lock));
    m_pSubtitleFont = static_cast<SPdfFont*>(CreateFont("Helvetica", kSubtitleFontHeight, kFontBold, &lock));
    m_pBodyFont = static_cast<SPdfFont*>(CreateFont("Times-Roman", kBodyFontHeight, kFontNormal, &lock));
    m_pBodyBoldFont = static_cast<SPdfFont*>(CreateFont("Times", kBodyFontHeight, kFontBold, &lock));
    m_pSmallFont = static_cast<SPdfFont*>(CreateFont("Times-Roman", kSmallFontHeight, kFontNormal, &lock));
    m_pSmallBoldFont = static_cast<SPdfFont*>(CreateFont("Times", kSmallFontHeight, kFontBold, &lock));
}

CPdfDoc::~CPdfDoc() {
    if (m_pDoc != nullptr) HPDF_Free(Doc(m_pDoc));
    m_pDoc = nullptr;
    CLock lock(nullptr, -1);
    // With nothing selected, DeleteFont does not switch to the body font while the fonts are being
    // freed.
    m_pSelected = nullptr;
    while (m_fonts.GetCount() > 0) {
        SPdfFont* pFont = *m_fonts.GetAt(0, &lock);
        DeleteFont(pFont, &lock);
        // DeleteFont returns early on a null entry and leaves it in the list; without this removal
        // the loop would never end.
        if (pFont == nullptr) m_fonts.RemoveAt(0, &lock);
    }
    m_fonts.RemoveAll(&lock);
}

void CPdfDoc::OnError(unsigned long nError, unsigned long /*nDetail*/, void* pUserData) {
    if (pUserData != nullptr) static_cast<CPdfDoc*>(pUserData)->m_nError = nError;
}

// Both the recorded error and the library's own error state are cleared before the throw, so an
// old error is not raised again by a later call.
void CPdfDoc::Check() {
    if (m_nError == 0) return;
    m_nError = 0;
    if (m_pDoc != nullptr) HPDF_ResetError(Doc(m_pDoc));
    throw 1;
}

void CPdfDoc::StartDoc(const char* /*szFormat*/, ...) {
    if (m_pDoc != nullptr) HPDF_Free(Doc(m_pDoc));
    m_pDoc = nullptr;
    // The page and font handles belong to the PDF just freed. The selected record stays, but its
    // library font is looked up only by SelectFont while a PDF exists, so select a font after
    // StartDoc.
    m_pPage = nullptr;
    m_pPdfFont = nullptr;
    m_nError = 0;
    m_pDoc = HPDF_New(&CPdfDoc::OnError, this);
    if (m_pDoc == nullptr) throw 1;
    SetLetterMargins();
}

void CPdfDoc::StartPage(bool bFooter) {
    if (m_pDoc == nullptr) throw 1;
    m_pPage = HPDF_AddPage(Doc(m_pDoc));
    Check();
    // The size is set before the height and width are read, since both scales come from them: 792
    // / 11 and 612 / 8.5 are each 72.
    HPDF_Page_SetSize(Page(m_pPage), HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
    Check();
    m_fPageHeight = HPDF_Page_GetHeight(Page(m_pPage));
    m_fPageWidth = HPDF_Page_GetWidth(Page(m_pPage));
    Check();
    m_fYScale = static_cast<float>(m_fPageHeight / kPageInchesHigh);
    m_fXScale = static_cast<float>(m_fPageWidth / kPageInchesWide);
    ResetPagePosition();
    SetScale(1.0);
    FinishPageStart(bFooter);
}

HDocFont CPdfDoc::CreateFont(const char* szName, int nHeight, int nWeight, CLock* pLock) {
    auto* pFont = new SPdfFont();
    // A height of 155 units becomes 10 points. The line itself is 155 x 0.072 = 11.16 points high,
    // a little more than the font size.
    pFont->fSize = static_cast<float>(nHeight / 15.5);
    pFont->nWeight = nWeight;
    snprintf(pFont->szName, sizeof(pFont->szName), "%s", szName != nullptr ? szName : "");
    // Any name beginning with "Times", in any case, is brought to the form GetPdfFontName needs:
    // "Times" takes the "-Bold" ending, "Times-Roman" stands as it is.
    if (strncasecmp(pFont->szName, "Times", 5) == 0)
        snprintf(pFont->szName, sizeof(pFont->szName), "%s", nWeight == kFontBold ? "Times" : "Times-Roman");
    m_fonts.Add(pFont, pLock);
    return pFont;
}

// The earlier font is returned so that a caller can select it again afterwards. Before StartDoc
// only the record is noted, as there is no PDF to look the font up in.
HDocFont CPdfDoc::SelectFont(HDocFont hFont) {
    SPdfFont* pPrevious = m_pSelected;
    m_pSelected = static_cast<SPdfFont*>(hFont);
    if (m_pSelected == nullptr) {
        m_pPdfFont = nullptr;
    } else if (m_pDoc != nullptr) {
        char szName[sizeof(m_pSelected->szName) + 8];
        GetPdfFontName(*m_pSelected, szName, sizeof(szName));
        m_pPdfFont = HPDF_GetFont(Doc(m_pDoc), szName, kEncoding);
        Check();
    }
    UpdateLineHeight();
    return pPrevious;
}

void CPdfDoc::DeleteFont(HDocFont hFont, CLock* pLock) {
    auto* pFont = static_cast<SPdfFont*>(hFont);
    const int i = m_fonts.Find(pFont);
    if (i < 0 || pFont == nullptr) return;
    // Never leave a freed record selected.
    if (m_pSelected == pFont) SelectFont(m_pBodyFont != pFont ? m_pBodyFont : nullptr);
    // The standard pointers are cleared with the record, so that a later call such as
    // SelectTitleFont cannot select freed memory.
    if (pFont == m_pTitleFont) m_pTitleFont = nullptr;
    if (pFont == m_pSubtitleFont) m_pSubtitleFont = nullptr;
    if (pFont == m_pBodyFont) m_pBodyFont = nullptr;
    if (pFont == m_pBodyBoldFont) m_pBodyBoldFont = nullptr;
    if (pFont == m_pSmallFont) m_pSmallFont = nullptr;
    if (pFont == m_pSmallBoldFont) m_pSmallBoldFont = nullptr;
    delete pFont;
    m_fonts.RemoveAt(i, pLock);
}

// Turns points back into document units and applies the scale, dropping the fraction: 10 points at
// scale 0.5 is 77.5, kept as 77.
void CPdfDoc::UpdateLineHeight() {
    if (m_pSelected == nullptr)
        m_nLineHeight = 0;
    else
        m_nLineHeight = static_cast<int>(static_cast<double>(m_pSelected->fSize) * 15.5 * m_dScale);
}

void CPdfDoc::DrawText(int nWidth, int nAlign, const char* szFormat, ...) {
    if (m_pSelected == nullptr) SelectBodyFont();
    char szText[kDocTextSize];
    va_list args;
    va_start(args, szFormat);
    FormatText(szText, szFormat, args);
    va_end(args);
    if (m_pPage == nullptr) throw 1;

    const float fLeft = static_cast<float>(m_nX) * m_fXScale / 1000;
    const float fRight = static_cast<float>(m_nX + nWidth) * m_fXScale / 1000;
    // PDF measures up from the bottom of the page, while m_nY is 0 at the top and falls below zero
    // going down. At -1000 the cell top is 792 - 72 = 720 points; with a line height of 155 its
    // bottom is 708.84.
    const float fTop = static_cast<float>(m_nY) * m_fYScale / 1000 + m_fPageHeight;
    const float fBottom = static_cast<float>(m_nY - m_nLineHeight) * m_fYScale / 1000 + m_fPageHeight;

    char szFace[sizeof(m_pSelected->szName) + 8];
    GetPdfFontName(*m_pSelected, szFace, sizeof(szFace));
    const double dSize = FitCellText(szText, nWidth, szFace, m_pSelected->fSize);
    // An empty text opens no text object, but its cell still gets its borders and still moves the
    // position on.
    if (szText[0] != '\0') {
        HPDF_TextAlignment eAlign = HPDF_TALIGN_LEFT;
        if (nAlign == kAlignRight)
            eAlign = HPDF_TALIGN_RIGHT;
        else if (nAlign == kAlignCentre)
            eAlign = HPDF_TALIGN_CENTER;
        HPDF_Page_BeginText(Page(m_pPage));
        Check();
        HPDF_Page_SetFontAndSize(Page(m_pPage), static_cast<HPDF_Font>(m_pPdfFont),
                                 static_cast<HPDF_REAL>(dSize));
        Check();
        // TextRect writes back here how much of the text it placed; the value is not read
        // afterwards.
        HPDF_UINT nLength = static_cast<HPDF_UINT>(strlen(szText));
        HPDF_STATUS nStatus =
            HPDF_Page_TextRect(Page(m_pPage), fLeft, fTop, fRight, fBottom, szText, eAlign, &nLength);
        // Words that do not fit are left out, as on paper; that is no error.
        if (nStatus == HPDF_PAGE_INSUFFICIENT_SPACE && m_nError == HPDF_PAGE_INSUFFICIENT_SPACE) {
            // Both records are cleared, or the Check below would raise the overflow as an error.
            // Any other recorded error is left for it.
            m_nError = 0;
            HPDF_ResetError(Doc(m_pDoc));
        }
        Check();
        // The text object must be closed before DrawBorders, because PDF allows no path drawing
        // inside one.
        HPDF_Page_EndText(Page(m_pPage));
        Check();
    }
    DrawBorders(fLeft, fTop, fRight, fBottom);
    // The next cell starts at this one's right edge, so a row is drawn by calling DrawText from
    // left to right.
    m_nX += nWidth;
}

void CPdfDoc::DrawBorders(float fLeft, float fTop, float fRight, float fBottom) {
    for (int nFlag = kBorderLeft; nFlag <= kBorderLightBottom; nFlag <<= 1) {
        if ((m_nBorder & nFlag) == 0) continue;
        // The four heavy sides, then the same four light.
        const int nSide = nFlag < kBorderLightLeft ? nFlag : nFlag >> 4;
        // The line starts out as the left side, and the branches change only the ends that differ.
        // A side flagged both heavy and light is stroked twice.
        float x1 = fLeft, y1 = fTop, x2 = fLeft, y2 = fBottom;  // left side
        if (nSide == kBorderRight) {
            x1 = x2 = fRight;
        } else if (nSide == kBorderTop) {
            x2 = fRight;
            y2 = fTop;
        } else if (nSide == kBorderBottom) {
            y1 = fBottom;
            x2 = fRight;
        }
        // The width is set before MoveTo opens a path, as libharu does not take it inside one;
        // Stroke closes the path for the next side.
        HPDF_Page_SetLineWidth(Page(m_pPage), nFlag < kBorderLightLeft ? kHeavyLine : kLightLine);
        Check();
        HPDF_Page_MoveTo(Page(m_pPage), x1, y1);
        Check();
        HPDF_Page_LineTo(Page(m_pPage), x2, y2);
        Check();
        HPDF_Page_Stroke(Page(m_pPage));
        Check();
    }
}

void CPdfDoc::WriteTo(CWebBuffer* pPage) {
    if (m_pDoc == nullptr || pPage == nullptr) return;
    HPDF_SaveToStream(Doc(m_pDoc));
    Check();
    const HPDF_UINT32 nSize = HPDF_GetStreamSize(Doc(m_pDoc));
    Check();
    pPage->Reserve(static_cast<int>(nSize) + 2);
    // The old contents go only after the PDF was saved and measured, so an error up to there
    // leaves the buffer's text in place.
    pPage->Clear(false);
    HPDF_ResetStream(Doc(m_pDoc));
    Check();
    HPDF_BYTE aChunk[kStreamChunk];
    for (;;) {
        // In and out value: the room in the chunk going in, the bytes read coming back. It must be
        // set again each round.
        HPDF_UINT32 nRead = kStreamChunk;
        HPDF_STATUS nStatus = HPDF_ReadFromStream(Doc(m_pDoc), aChunk, &nRead);
        // The end of the stream comes back as a status; it is no error.
        if (nStatus == HPDF_STREAM_EOF && m_nError == HPDF_STREAM_EOF) {
            m_nError = 0;
            HPDF_ResetError(Doc(m_pDoc));
        }
        Check();
        if (nRead == 0) break;
        // At length 4096 with 1808 bytes read, the chunk fills bytes 4096 to 5903. The next round
        // takes its start from the buffer's length again.
        const int nAt = pPage->GetLength();
        pPage->GetAt(nAt + static_cast<int>(nRead) - 1);
        memcpy(pPage->GetData() + nAt, aChunk, nRead);
        // The last piece can arrive together with the end status, so its bytes are copied before
        // the status ends the loop.
        if (nStatus != HPDF_OK) break;
    }
    pPage->AppendChar('\0');
}
