// CDocBase: columns with automatic column and page breaks, the footer, the
// meet header and centred title lines.
#include "reports/doc_base.h"

#include <cstdio>
#include <cstring>

#include "core/datetime.h"
#include "core/meet.h"
#include "reports/textfit.h"

namespace {

// The footer of a new document.
constexpr const char* kDefaultFooter = "Lorvane Track & Field";

// The margins of a US Letter page.
constexpr int kLeftMargin = 500;
constexpr int kRightMargin = 8000;
constexpr int kTopMargin = -250;
constexpr int kBottomMargin = -10500;
// The footer's top stands this far above the bottom margin.
constexpr int kFooterRise = 40;
// Points per document unit (a thousandth of an inch).
constexpr double kPointsPerUnit = 0.072;
// A fitted text leaves this much of its cell free, in points, so that it
// never touches the text of the next cell.
constexpr double kCellGap = 0.5;

}  // namespace

CDocBase::CDocBase() { SetFooter(kDefaultFooter); }

// The width is divided in whole units: 7500 across 7 columns gives 1071 each and leaves 3 units
// unused at the right. The current y becomes the column top, so lines already printed above the
// band stay clear when NextColumn goes back up.
void CDocBase::SetColumns(int n) {
    if (n < 1) n = 1;
    m_nColumnWidth = (m_nRight - m_nLeft) / n;
    m_nColumnTop = m_nY;
    m_nColumns = n;
    m_nColumn = 0;
    m_nColumnX = m_nLeft;
    m_nX = m_nColumnX;
}

void CDocBase::NextColumn() {
    m_nColumnX += m_nColumnWidth;
    m_nX = m_nColumnX;
    m_nY = m_nColumnTop;
    m_nColumn += 1;
    // Past the last column, the x and y just set no longer matter: StartPage puts the position at
    // the top left and counts the columns from 0 again.
    if (m_nColumn >= m_nColumns) NewPage();
}

void CDocBase::NewLine() {
    m_nX = m_nColumnX;
    m_nY -= m_nLineHeight;
    // With line height 160 and bottom -10500, y must stay above -10340; at exactly -10340 the next
    // column begins.
    if (!HasRoom(0)) NextColumn();
}

void CDocBase::NewPage() {
    EndPage();
    StartPage(true);
}

// Only y changes; x and the column stay. As y grows upwards, moving down subtracts. MoveY(-1)
// lands exactly where HasRoom(0) turns false, so the next NewLine leaves the column.
void CDocBase::MoveY(int n) {
    if (n >= 0)
        m_nY = m_nTop - n * m_nLineHeight;
    else
        m_nY = m_nBottom + (-n) * m_nLineHeight;
}

void CDocBase::SetScale(double dScale) {
    m_dScale = dScale;
    UpdateLineHeight();
}

void CDocBase::SetFooter(const char* szText) {
    // Copying the buffer onto itself with snprintf would be undefined, so the document's own
    // footer is left as it is.
    if (szText == nullptr || szText == m_szFooter) return;
    snprintf(m_szFooter, sizeof(m_szFooter), "%s", szText);
}

void CDocBase::PrintFooter(const char* szText) {
    if (szText != nullptr && *szText != '\0') SetFooter(szText);
    const int nX = m_nX;
    const int nY = m_nY;
    const int nBorder = m_nBorder;
    // Border flags stay in force between cells, so they are cleared here or the footer would be
    // framed by the last cell's borders.
    m_nBorder = 0;
    HDocFont hPrevious = SelectSmallFont();
    m_nX = m_nLeft;
    m_nY = m_nBottom + kFooterRise;
    DrawText(m_nRight - m_nLeft, kAlignCentre, "%s", m_szFooter);
    SelectFont(hPrevious);
    m_nBorder = nBorder;
    m_nX = nX;
    m_nY = nY;
}

// The cells are page wide and start at the current x, so x must be at the left margin on entry.
void CDocBase::PrintMeetHeader(const CMeet& meet) {
    const int nWidth = m_nRight - m_nLeft;
    SelectTitleFont();
    DrawText(nWidth, kAlignCentre, "%s", meet.m_szName);
    NewLine();
    SelectSubtitleFont();
    DrawText(nWidth, kAlignCentre, "%s - %s, %s", meet.m_szTitle2, meet.m_szCity, meet.m_szState);
    NewLine();
    SelectBodyFont();
    char szStart[kDateTextSize];
    meet.m_dtFirstDay.Format(kDateLong, szStart);
    if (meet.m_dtFirstDay != meet.m_dtLastDay && meet.m_dtLastDay.GetYear() != 0) {
        char szEnd[kDateTextSize];
        meet.m_dtLastDay.Format(kDateLong, szEnd);
        DrawText(nWidth, kAlignCentre, "%s - %s", szStart, szEnd);
    } else {
        DrawText(nWidth, kAlignCentre, "%s", szStart);
    }
    NewLine();
    NewLine();
}

void CDocBase::PrintCentredLine(HDocFont (CDocBase::*pSelect)(), const char* szFormat, va_list args) {
    char szText[kDocTextSize];
    FormatText(szText, szFormat, args);
    // The line break below comes before the old font returns, so it moves down by the height of
    // the font just drawn.
    HDocFont hPrevious = (this->*pSelect)();
    DrawText(m_nRight - m_nLeft, kAlignCentre, "%s", szText);
    NewLine();
    SelectFont(hPrevious);
}

void CDocBase::PrintTitleLine(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    PrintCentredLine(&CDocBase::SelectSubtitleFont, szFormat, args);
    va_end(args);
}

void CDocBase::PrintHeadingLine(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    PrintCentredLine(&CDocBase::SelectTitleFont, szFormat, args);
    va_end(args);
}

void CDocBase::SetLetterMargins() {
    m_nLeft = kLeftMargin;
    m_nRight = kRightMargin;
    m_nCentre = (kLeftMargin + kRightMargin) / 2;
    m_nTop = kTopMargin;
    m_nBottom = kBottomMargin;
    m_dScale = 1.0;
}

void CDocBase::ResetPagePosition() {
    // y is set before SetColumns, which takes it as the column top. On the first page the count is
    // still 0 and becomes 1.
    m_nColumnTop = m_nY = m_nTop;
    m_nX = m_nColumnX = m_nLeft;
    SetColumns(m_nColumns);
}

// Emptying the footer lasts: later pages print an empty one until SetFooter is given a new text.
void CDocBase::FinishPageStart(bool bFooter) {
    if (bFooter)
        PrintFooter(nullptr);
    else
        m_szFooter[0] = '\0';
}

void CDocBase::KeepEndOfNextTextAfter(const char* szText, const char* szPart) {
    const char* p =
        szText != nullptr && szPart != nullptr && *szPart != '\0' ? strstr(szText, szPart) : nullptr;
    KeepEndOfNextText(p != nullptr ? static_cast<int>(strlen(p + strlen(szPart))) : 0);
}

double CDocBase::FitCellText(char* szText, int nWidth, const char* szFace, double dSize) {
    const size_t nKeepEnd = static_cast<size_t>(m_nKeepEnd);
    // The request covers one text only; left set, it would shape the cut of the cells after it.
    m_nKeepEnd = 0;
    const std::string_view text(szText);
    // A cell 1000 units wide offers 72 - 0.5 = 71.5 points.
    const STextFit fit =
        FitText(GetStdFont(szFace), text, dSize, nWidth * kPointsPerUnit - kCellGap, nKeepEnd);
    if (fit.nKeep != text.size()) {
        // Never longer than the text it replaces: the mark stands for at
        // least one character that was cut.
        const std::string sFitted = FittedText(text, fit, std::string_view(&kCutMark, 1));
        snprintf(szText, kDocTextSize, "%s", sFitted.c_str());
    }
    return fit.dSize;
}

void CDocBase::FormatText(char* szOut, const char* szFormat, va_list args) {
    szOut[0] = '\0';
    if (szFormat == nullptr) return;
    vsnprintf(szOut, kDocTextSize, szFormat, args);
}
