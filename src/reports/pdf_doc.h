// CPdfDoc: the page document as a PDF file in memory, drawn with libharu in
// the standard Helvetica and Times fonts (WinAnsi, not embedded, not
// compressed).  A libharu error is recorded by the library's callback and
// raised by the document as `throw 1` once the call returns; the document
// frees everything when it unwinds.
#pragma once

#include "reports/doc_base.h"

class CWebBuffer;

// One font of the document.  The name is a base font name ("Helvetica",
// "Times", "Times-Roman"); the size is in points.
struct SPdfFont {
    char szName[512];
    float fSize;
    int nWeight;
};

// The base font name libharu is asked for: the record's name, "-Bold" added
// at weight 700; a name that is not one of the standard fonts becomes
// Helvetica.  szOut holds at least 520 bytes.
void GetPdfFontName(const SPdfFont& font, char* szOut, int nOutSize);

class CPdfDoc final : public CDocBase {
public:
    // Makes the six standard fonts under the meet lock; selects none.
    CPdfDoc();
    // Frees the PDF and every font record.
    ~CPdfDoc();

    void StartDoc(const char* szFormat, ...) override __attribute__((format(printf, 2, 3)));
    void EndDoc() override {}
    void StartPage(bool bFooter) override;
    void EndPage() override {}
    HDocFont CreateFont(const char* szName, int nHeight, int nWeight, CLock* pLock) override;
    HDocFont SelectFont(HDocFont hFont) override;
    void DeleteFont(HDocFont hFont, CLock* pLock) override;
    HDocFont SelectTitleFont() override { return SelectFont(m_pTitleFont); }
    HDocFont SelectSubtitleFont() override { return SelectFont(m_pSubtitleFont); }
    HDocFont SelectBodyFont() override { return SelectFont(m_pBodyFont); }
    HDocFont SelectBodyBoldFont() override { return SelectFont(m_pBodyBoldFont); }
    HDocFont SelectSmallFont() override { return SelectFont(m_pSmallFont); }
    HDocFont SelectSmallBoldFont() override { return SelectFont(m_pSmallBoldFont); }
    void DrawText(int nWidth, int nAlign, const char* szFormat, ...) override
        __attribute__((format(printf, 4, 5)));
    void UpdateLineHeight() override;

    // Replaces the page buffer's contents with the finished PDF file, its
    // bytes exactly (the buffer's terminator after them).  Nothing before
    // StartDoc.
    void WriteTo(CWebBuffer* pPage);

    const SPdfFont* GetSelectedFont() const { return m_pSelected; }
    int GetFontCount() const { return m_fonts.GetCount(); }

private:
    // The library's error callback: records the error for Check.
    static void OnError(unsigned long nError, unsigned long nDetail, void* pUserData);
    // Raises a recorded library error as `throw 1`.
    void Check();
    // The cell's borders by the flags, in flag order.
    void DrawBorders(float fLeft, float fTop, float fRight, float fBottom);

    void* m_pDoc = nullptr;      // HPDF_Doc
    void* m_pPage = nullptr;     // HPDF_Page
    void* m_pPdfFont = nullptr;  // HPDF_Font of the selected font
    float m_fPageHeight = 0;
    float m_fPageWidth = 0;
    float m_fYScale = 0;
    float m_fXScale = 0;
    unsigned long m_nError = 0;  // the last error the callback recorded, 0 = none

    CDocFontList<SPdfFont*> m_fonts;
    SPdfFont* m_pTitleFont = nullptr;
    SPdfFont* m_pSubtitleFont = nullptr;
    SPdfFont* m_pBodyFont = nullptr;
    SPdfFont* m_pBodyBoldFont = nullptr;
    SPdfFont* m_pSmallFont = nullptr;
    SPdfFont* m_pSmallBoldFont = nullptr;
    SPdfFont* m_pSelected = nullptr;
};
