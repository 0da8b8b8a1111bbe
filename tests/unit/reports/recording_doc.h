// CRecordingDoc: a page document that draws nothing and logs every page and
// every DrawText (position, width, alignment, text, borders, font, line
// height), so layout and sheet code can be checked without a device.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "reports/doc_base.h"

// The HDocFont handles given to callers are pointers to these records, and SelectFont casts them
// back.
struct SRecordedFont {
    std::string sName;
    int nHeight;
    int nWeight;
};

struct SRecordedCell {
    int nPage;  // 1-based page the cell was drawn on
    int nX;
    int nY;
    int nWidth;
    int nAlign;
    std::string sText;
    int nBorder;
    std::string sFont;  // "name/height/weight", or "" with no font selected
    int nLineHeight;
};

// Layout code runs against this class unchanged: the base class keeps the cursor, margins and
// scale, and each DrawText stores a snapshot of that state with its text. StartDoc has to come
// first for the margins, then StartPage, and a font must be selected for a line height other than
// 0.
class CRecordingDoc final : public CDocBase {
public:
    CRecordingDoc() {
        CLock lock;
        m_pTitle = Make("title", 240, 700, &lock);
        m_pSubtitle = Make("subtitle", 176, 700, &lock);
        m_pBody = Make("body", 160, 400, &lock);
        m_pBodyBold = Make("body", 160, 700, &lock);
        m_pSmall = Make("small", 120, 400, &lock);
        m_pSmallBold = Make("small", 120, 700, &lock);
    }

    void StartDoc(const char*, ...) override {
        SetLetterMargins();
        m_aLog.push_back("StartDoc");
    }
    void EndDoc() override { m_aLog.push_back("EndDoc"); }
    void StartPage(bool bFooter) override {
        // Counted before the page is set up, so that cells drawn by FinishPageStart, such as a
        // footer, already carry the new page number.
        ++m_nPages;
        m_aLog.push_back(bFooter ? "StartPage(true)" : "StartPage(false)");
        ResetPagePosition();
        // Returns to full scale, so that a reduction used on the previous page does not carry
        // over.
        SetScale(1.0);
        FinishPageStart(bFooter);
    }
    void EndPage() override { m_aLog.push_back("EndPage"); }
    HDocFont CreateFont(const char* szName, int nHeight, int nWeight, CLock* pLock) override {
        m_aLog.push_back("CreateFont " + std::string(szName));
        return Make(szName, nHeight, nWeight, pLock);
    }
    HDocFont SelectFont(HDocFont hFont) override {
        HDocFont hPrevious = m_pSelected;
        // A null handle is allowed and leaves no font selected. The line height is updated at
        // once, because callers place lines by it.
        m_pSelected = static_cast<SRecordedFont*>(hFont);
        UpdateLineHeight();
        return hPrevious;
    }
    void DeleteFont(HDocFont hFont, CLock*) override {
        // The font is only logged and counted, not freed, so a deleted font that is still selected
        // can be read without a dangling pointer.
        m_aLog.push_back(hFont == m_pSelected ? "DeleteFont selected" : "DeleteFont");
        ++m_nDeleted;
    }
    HDocFont SelectTitleFont() override { return SelectFont(m_pTitle); }
    HDocFont SelectSubtitleFont() override { return SelectFont(m_pSubtitle); }
    HDocFont SelectBodyFont() override { return SelectFont(m_pBody); }
    HDocFont SelectBodyBoldFont() override { return SelectFont(m_pBodyBold); }
    HDocFont SelectSmallFont() override { return SelectFont(m_pSmall); }
    HDocFont SelectSmallBoldFont() override { return SelectFont(m_pSmallBold); }
    void DrawText(int nWidth, int nAlign, const char* szFormat, ...) override {
        char szText[kDocTextSize];
        va_list args;
        va_start(args, szFormat);
        FormatText(szText, szFormat, args);
        va_end(args);
        m_aCells.push_back(
            {m_nPages, m_nX, m_nY, nWidth, nAlign, szText, m_nBorder, FontName(), m_nLineHeight});
        // Advances after the cell is stored, so nX is its left edge. Cells of 500 and 250 put the
        // next one 750 further right.
        m_nX += nWidth;
    }
    void UpdateLineHeight() override {
        // The product is truncated: height 160 at scale 0.7 or 0.5 gives at most 112 or exactly
        // 80.
        m_nLineHeight = m_pSelected ? static_cast<int>(m_pSelected->nHeight * m_dScale) : 0;
    }

    std::string FontName() const {
        if (!m_pSelected) return "";
        return m_pSelected->sName + "/" + std::to_string(m_pSelected->nHeight) + "/" +
               std::to_string(m_pSelected->nWeight);
    }
    // The texts of all cells that are not empty, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> a;
        for (const auto& c : m_aCells)
            if (!c.sText.empty()) a.push_back(c.sText);
        return a;
    }
    // Returns the first match at or after nFrom, or null. The pointer is valid until the next
    // DrawText, which may move the vector's contents.
    const SRecordedCell* Find(const std::string& sText, size_t nFrom = 0) const {
        for (size_t i = nFrom; i < m_aCells.size(); ++i)
            if (m_aCells[i].sText == sText) return &m_aCells[i];
        return nullptr;
    }

    std::vector<std::string> m_aLog;
    std::vector<SRecordedCell> m_aCells;
    int m_nPages = 0;
    int m_nDeleted = 0;

private:
    SRecordedFont* Make(const char* szName, int nHeight, int nWeight, CLock*) {
        // Each font has its own allocation, so its address stays fixed while the vector grows; the
        // handles and the m_p members depend on that.
        m_aFonts.push_back(std::make_unique<SRecordedFont>(SRecordedFont{szName, nHeight, nWeight}));
        return m_aFonts.back().get();
    }

    std::vector<std::unique_ptr<SRecordedFont>> m_aFonts;
    SRecordedFont* m_pTitle;
    SRecordedFont* m_pSubtitle;
    SRecordedFont* m_pBody;
    SRecordedFont* m_pBodyBold;
    SRecordedFont* m_pSmall;
    SRecordedFont* m_pSmallBold;
    SRecordedFont* m_pSelected = nullptr;
};
