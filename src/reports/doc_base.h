// CDocBase: the page document every printed report is laid out on, and
// CDocFontList, the list of font handles a back end owns.  A report moves
// the writing position only through the layout operations here and draws
// text cells; the back ends (the PDF document, the printer document) supply
// the fifteen device operations.
//
// Lengths are thousandths of an inch; the origin is the top-left corner of
// a US Letter page and y grows upwards, so every position on the page has
// y <= 0.
#pragma once

#include <cstdarg>
#include <memory>
#include <vector>

#include "core/lock.h"

class CMeet;

// A font made by CreateFont: opaque to reports, owned by the back end's
// font list until DeleteFont or the document's end.
using HDocFont = void*;

// Border flags of a text cell: they stay in force for every following
// DrawText until SetBorder changes them.
constexpr int kBorderLeft = 1;
constexpr int kBorderRight = 2;
constexpr int kBorderTop = 4;
constexpr int kBorderBottom = 8;
constexpr int kBorderLightLeft = 16;
constexpr int kBorderLightRight = 32;
constexpr int kBorderLightTop = 64;
constexpr int kBorderLightBottom = 128;

// Alignment codes of a text cell; any other value is drawn left-aligned.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 2;
constexpr int kAlignCentre = 6;

// Formatted cell texts hold at most this many bytes with their terminator.
constexpr int kDocTextSize = 256;
// The footer holds at most 127 characters.
constexpr int kDocFooterSize = 128;

// The fonts that every back end makes at construction (height, weight).
constexpr int kTitleFontHeight = 240;
constexpr int kSubtitleFontHeight = 176;
constexpr int kBodyFontHeight = 160;
constexpr int kSmallFontHeight = 120;
constexpr int kFontNormal = 400;
constexpr int kFontBold = 700;

// The back end's own array of font handles.  Each cell is allocated by
// itself; every change holds a lock built on the caller's.
template <class T>
class CDocFontList {
public:
    CDocFontList() = default;
    CDocFontList(const CDocFontList&) = delete;
    CDocFontList& operator=(const CDocFontList&) = delete;

    int GetCount() const { return static_cast<int>(m_aCells.size()); }

    // Cell i, appending empty cells until it exists; null for i < 0.
    T* GetAt(int i, CLock* pLock) {
        if (i < 0) return nullptr;
        CLock lock(pLock, -1);
        while (static_cast<int>(m_aCells.size()) <= i) m_aCells.push_back(std::make_unique<T>());
        return m_aCells[static_cast<size_t>(i)].get();
    }
    void Add(T handle, CLock* pLock) { *GetAt(GetCount(), pLock) = handle; }
    // Frees cell i and moves the later ones down; any other index changes
    // nothing.
    void RemoveAt(int i, CLock* pLock) {
        if (i < 0 || i >= GetCount()) return;
        CLock lock(pLock, -1);
        m_aCells.erase(m_aCells.begin() + i);
    }
    void RemoveAll(CLock* pLock) {
        CLock lock(pLock, -1);
        m_aCells.clear();
    }
    // The index of the cell holding the handle, or -1.
    int Find(T handle) const {
        for (size_t i = 0; i < m_aCells.size(); ++i)
            if (*m_aCells[i] == handle) return static_cast<int>(i);
        return -1;
    }

private:
    std::vector<std::unique_ptr<T>> m_aCells;
};

class CDocBase {
public:
    // No columns (the first StartPage makes one), no borders, the default
    // footer.  Margins, scale and line height are set by the back end.
    CDocBase();
    CDocBase(const CDocBase&) = delete;
    CDocBase& operator=(const CDocBase&) = delete;

    // ---- Device operations, in the order every back end implements them.
    virtual void StartDoc(const char* szFormat, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void EndDoc() = 0;
    // Starts a page: column top = y = top, x = column x = left, the column
    // count re-applied; prints the footer, or with false empties it.
    virtual void StartPage(bool bFooter) = 0;
    virtual void EndPage() = 0;
    virtual HDocFont CreateFont(const char* szName, int nHeight, int nWeight, CLock* pLock) = 0;
    // Selects the font and returns the one selected before; the line height
    // follows the new font.
    virtual HDocFont SelectFont(HDocFont hFont) = 0;
    // The caller selects another font first.
    virtual void DeleteFont(HDocFont hFont, CLock* pLock) = 0;
    virtual HDocFont SelectTitleFont() = 0;
    virtual HDocFont SelectSubtitleFont() = 0;
    virtual HDocFont SelectBodyFont() = 0;
    virtual HDocFont SelectBodyBoldFont() = 0;
    virtual HDocFont SelectSmallFont() = 0;
    virtual HDocFont SelectSmallBoldFont() = 0;
    // Draws the formatted text (at most 255 characters) in the cell from x
    // to x + nWidth whose top is y and whose height is one line, aligned by
    // the code, then its borders by the flags; x advances by nWidth.  An
    // empty text draws only the borders.
    virtual void DrawText(int nWidth, int nAlign, const char* szFormat, ...)
        __attribute__((format(printf, 4, 5))) = 0;
    virtual void UpdateLineHeight() = 0;

    // ---- Layout operations.
    // n < 1 counts as 1; the band's columns start at the current y.
    void SetColumns(int n);
    void NextColumn();
    // Next line; past the room left in the column, the next column or page.
    void NewLine();
    void CarriageReturn() { m_nX = m_nColumnX; }
    void NewPage();
    // n >= 0: n lines below the top margin; n < 0: -n lines above the bottom.
    void MoveY(int n);
    bool HasRoom(int n) const { return m_nY > (n + 1) * m_nLineHeight + m_nBottom; }
    bool AtColumnTop() const { return m_nY == m_nColumnTop; }
    void SetBorder(int nFlags) { m_nBorder = nFlags; }
    // When the next text drawn is too wide for its cell, its last nChars
    // characters (a relay's letter, a round's name) are kept and the text
    // before them is cut instead.
    void KeepEndOfNextText(int nChars) { m_nKeepEnd = nChars > 0 ? nChars : 0; }
    // The same for what follows szPart in szText (the round's name after the
    // event's name in an event round name); nothing when szPart is not in it.
    void KeepEndOfNextTextAfter(const char* szText, const char* szPart);
    void SetScale(double dScale);
    void SetFooter(const char* szText);
    // Copies a new footer text when one is given, then draws the footer in
    // the small font centred just above the bottom margin, leaving the
    // position, borders and font as they were.
    void PrintFooter(const char* szText);
    // The meet's name, location, city and state, and dates, centred; leaves
    // the body font selected.
    void PrintMeetHeader(const CMeet& meet);
    // One centred line in the subtitle (title) font; the text is formatted
    // once and drawn as it came out.
    void PrintTitleLine(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
    void PrintHeadingLine(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

    // ---- The page geometry and the writing position.
    int m_nLeft = 0;
    int m_nCentre = 0;
    int m_nRight = 0;
    int m_nTop = 0;
    int m_nBottom = 0;
    int m_nColumnTop = 0;
    int m_nColumnWidth = 0;
    int m_nColumnX = 0;
    int m_nColumns = 0;
    int m_nColumn = 0;
    int m_nX = 0;
    int m_nY = 0;
    char m_szFooter[kDocFooterSize] = {};
    double m_dScale = 1.0;
    int m_nLineHeight = 0;
    int m_nBorder = 0;

protected:
    // A document is destroyed through its own type only.
    ~CDocBase() = default;

    // The page margins every back end uses, and scale 1.0.
    void SetLetterMargins();
    // The first steps of every StartPage: position at the top-left of the
    // page, the column count re-applied.
    void ResetPagePosition();
    // The last step of StartPage: the footer, or an empty footer text.
    void FinishPageStart(bool bFooter);
    // Formats into a text buffer of kDocTextSize bytes, always terminated.
    static void FormatText(char* szOut, const char* szFormat, va_list args)
        __attribute__((format(printf, 2, 0)));
    // Every back end sets a cell's text this way: a text wider than the cell
    // nWidth is set smaller, down to the smallest readable size, and then
    // cut at its end with the ellipsis, so it never runs out of its cell nor
    // loses its start.  szText (kDocTextSize bytes) is cut in place; the
    // size in points to draw it at in the standard font szFace is returned.
    // Takes up KeepEndOfNextText.
    double FitCellText(char* szText, int nWidth, const char* szFace, double dSize);

private:
    void PrintCentredLine(HDocFont (CDocBase::*pSelect)(), const char* szFormat, va_list args)
        __attribute__((format(printf, 3, 0)));

    int m_nKeepEnd = 0;
};
