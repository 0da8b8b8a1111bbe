// CPrintDoc: the page document printed on a printer of the server's print
// service.  It lays out like a printer device in thousandths of an inch
// (line heights from the font height times the scale, text clipped to its
// cell, borders with heavy and light pens) and draws onto a print surface;
// the real surface makes a Letter PDF in memory that EndDoc hands to the
// printer as one job titled by StartDoc.
//
// A job: OpenPrinter (false: no printer, draw nothing), StartDoc(title),
// pages, EndDoc.  A document with no page submits nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/notearray.h"
#include "reports/doc_base.h"

// One font of the printer document: its face name as asked for, its height
// in document units and its weight.
struct SPrintFont {
    std::string sName;
    int nHeight = 0;
    int nWeight = kFontNormal;
};

// The standard PDF font a face is drawn in: "Arial" Helvetica, "Times New
// Roman" Times-Roman, any other Helvetica; "-Bold" (Times-Bold) at weight
// 700.
const char* GetPrintFace(const SPrintFont& font);

// One text draw: the face and height, the alignment code and the point the
// text is aligned on (x) with its baseline, and the clip rectangle; all in
// document units (y up, 0 at the top of the page).
struct SPrintText {
    const char* szFace;
    int nHeight;
    int nAlign;
    int nRefX;
    double dBaseline;
    int nClipLeft;
    int nClipRight;
    int nClipTop;
    int nClipBottom;
    std::string sText;
};

// What a printer document draws on.
class CPrintSurface {
public:
    virtual ~CPrintSurface() = default;
    virtual void BeginDocument(const char* szTitle) = 0;
    virtual void BeginPage() = 0;
    virtual void EndPage() = 0;
    virtual void Text(const SPrintText& text) = 0;
    // A straight line with a pen nPen units wide.
    virtual void Line(int nPen, int nX1, int nY1, int nX2, int nY2) = 0;
    // The finished file.
    virtual std::string Finish() = 0;
};

// The print service as the document sees it.
class CPrintService {
public:
    virtual ~CPrintService() = default;
    // 1 known, 0 unknown, -1 no service or no answer.
    virtual int FindPrinter(const std::string& sName) = 0;
    // Empty when there is none.
    virtual std::string DefaultPrinter() = 0;
    virtual bool Submit(const std::string& sPrinter, const std::string& sTitle, const std::string& sDocument) = 0;
};

// The computer's print service (src/platform/printing).
CPrintService& GetSystemPrintService();

// The surface that makes a Letter PDF in memory with libharu.  A library
// error is raised as `throw 1`, as the PDF document does.
std::unique_ptr<CPrintSurface> MakePdfPrintSurface();

constexpr int kHeavyPen = 9;
constexpr int kLightPen = 3;

class CPrintDoc final : public CDocBase {
public:
    // On the computer's print service, drawing a PDF.
    CPrintDoc();
    // On the given surface and service (the service outlives the document).
    CPrintDoc(std::unique_ptr<CPrintSurface> pSurface, CPrintService& service);
    // Frees every font under the meet lock.
    ~CPrintDoc();

    // Attaches the named printer, or the service's default when the name is
    // empty or unknown; false (nothing attached, nothing set) when there is
    // no printer to print on or the service does not answer.  Sets the Letter margins and scale 1.0.
    bool OpenPrinter(CLock* pLock, const char* szPrinter);

    void StartDoc(const char* szFormat, ...) override __attribute__((format(printf, 2, 3)));
    // Submits the document when a printer is attached and a page was drawn:
    // as many jobs as SetCopies asked for, each of the same drawn pages.
    void EndDoc() override;
    void StartPage(bool bFooter) override;
    void EndPage() override;
    HDocFont CreateFont(const char* szName, int nHeight, int nWeight, CLock* pLock) override;
    HDocFont SelectFont(HDocFont hFont) override;
    void DeleteFont(HDocFont hFont, CLock* pLock) override;
    HDocFont SelectTitleFont() override { return SelectFont(&m_title); }
    HDocFont SelectSubtitleFont() override { return SelectFont(&m_subtitle); }
    HDocFont SelectBodyFont() override { return SelectFont(&m_body); }
    HDocFont SelectBodyBoldFont() override { return SelectFont(&m_bodyBold); }
    HDocFont SelectSmallFont() override { return SelectFont(&m_small); }
    HDocFont SelectSmallBoldFont() override { return SelectFont(&m_smallBold); }
    void DrawText(int nWidth, int nAlign, const char* szFormat, ...) override
        __attribute__((format(printf, 4, 5)));
    void UpdateLineHeight() override;

    const std::string& GetPrinter() const { return m_sPrinter; }
    const std::string& GetTitle() const { return m_sTitle; }
    int GetPageCount() const { return m_nPages; }
    // Whether EndDoc handed the document to the printer and it was taken.
    bool WasSubmitted() const { return m_bSubmitted; }
    void SetCopies(int nCopies) { m_nCopies = nCopies; }
    int GetFontCount() const { return m_fonts.GetCount(); }

private:

    std::unique_ptr<CPrintSurface> m_pSurface;
    CPrintService& m_service;
    SPrintFont m_title{"Arial", kTitleFontHeight, kFontBold};
    SPrintFont m_subtitle{"Arial", kSubtitleFontHeight, kFontBold};
    SPrintFont m_body{"Times New Roman", kBodyFontHeight, kFontNormal};
    SPrintFont m_bodyBold{"Times New Roman", kBodyFontHeight, kFontBold};
    SPrintFont m_small{"Times New Roman", kSmallFontHeight, kFontNormal};
    SPrintFont m_smallBold{"Times New Roman", kSmallFontHeight, kFontBold};
    SPrintFont* m_pSelected = nullptr;
    CDocFontList<SPrintFont*> m_fonts;
    std::string m_sPrinter;
    std::string m_sTitle;
    bool m_bStarted = false;
    bool m_bSubmitted = false;
    int m_nPages = 0;
    int m_nCopies = 1;
};

// One print job on the named printer (the default when the name is empty or
// unknown): the body draws on the document between StartDoc(title) and
// EndDoc.  With no printer nothing is drawn.  nCopies jobs of the document
// go to the printer (none below 1): the pages are drawn once, however many
// copies a request asks for.  True when the printer took the document.
template <class TBody>
bool RunPrintJob(const char* szPrinter, const char* szTitle, CLock* pLock, TBody body, int nCopies = 1) {
    if (nCopies < 1) return false;
    CPrintDoc doc;
    if (!doc.OpenPrinter(pLock, szPrinter)) return false;
    doc.SetCopies(nCopies);
    doc.StartDoc("%s", szTitle);
    body(doc);
    doc.EndDoc();
    return doc.WasSubmitted();
}
