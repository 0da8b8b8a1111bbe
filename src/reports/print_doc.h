// CPrintDoc: the page document printed on a printer of the server's print
// service.  It lays out like a printer device in thousandths of an inch
// (line heights from the font height times the scale, text clipped to its
// cell, borders with heavy and light pens) and draws onto a print surface;
// the real surface makes a Letter PDF in memory.
//
// Printing is two steps, so that the print service is never waited for
// under the meet lock: a job is drawn from the meet (StartDoc(title), pages,
// EndDoc, then TakeJob), and the finished job is sent to a printer after
// the lock is let go (SendPrintJob).  A document with no page makes an
// empty job, which sends nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/notearray.h"
#include "platform/printing.h"
#include "reports/doc_base.h"

// A print job drawn from the meet: its title (the job's name in the printer
// queue) and the finished PDF, empty when no page was drawn.
struct SPrintJob {
    std::string sTitle;
    std::string sDocument;
};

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

// The print service as the sending of a job sees it.  Every call ends by
// nDeadlineMs on the steady clock (SteadyNowMs).
class CPrintService {
public:
    virtual ~CPrintService() = default;
    virtual EPrintAnswer FindPrinter(const std::string& sName, long long nDeadlineMs) = 0;
    // kYes with *pName set; kNo when there is none.
    virtual EPrintAnswer DefaultPrinter(long long nDeadlineMs, std::string* pName) = 0;
    virtual EPrintAnswer Submit(const std::string& sPrinter, const std::string& sTitle, const std::string& sDocument,
                                long long nDeadlineMs) = 0;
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
    // Drawing a PDF.
    CPrintDoc();
    // On the given surface.
    explicit CPrintDoc(std::unique_ptr<CPrintSurface> pSurface);
    // Frees every font under the meet lock.
    ~CPrintDoc();

    // Begins the job titled by the format: sets the Letter margins and scale
    // 1.0.
    void StartDoc(const char* szFormat, ...) override __attribute__((format(printf, 2, 3)));
    // Finishes the document when a page was drawn.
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

    int GetPageCount() const { return m_nPages; }
    int GetFontCount() const { return m_fonts.GetCount(); }
    // The finished job (after EndDoc), handed over.
    SPrintJob TakeJob() { return std::move(m_job); }

private:
    std::unique_ptr<CPrintSurface> m_pSurface;
    SPrintFont m_title{"Arial", kTitleFontHeight, kFontBold};
    SPrintFont m_subtitle{"Arial", kSubtitleFontHeight, kFontBold};
    SPrintFont m_body{"Times New Roman", kBodyFontHeight, kFontNormal};
    SPrintFont m_bodyBold{"Times New Roman", kBodyFontHeight, kFontBold};
    SPrintFont m_small{"Times New Roman", kSmallFontHeight, kFontNormal};
    SPrintFont m_smallBold{"Times New Roman", kSmallFontHeight, kFontBold};
    SPrintFont* m_pSelected = nullptr;
    CDocFontList<SPrintFont*> m_fonts;
    SPrintJob m_job;
    bool m_bStarted = false;
    int m_nPages = 0;
};

// Draws one print job titled szTitle: the body draws on the document
// between StartDoc and EndDoc, under the caller's lock.
template <class TBody>
SPrintJob DrawPrintJob(const char* szTitle, TBody body) {
    CPrintDoc doc;
    doc.StartDoc("%s", szTitle);
    body(doc);
    doc.EndDoc();
    return doc.TakeJob();
}

// The whole sending of one print, finding the printer included, ends
// within this time, however the print service behaves.
constexpr int kPrintLimitMs = 15000;

// What became of a print.
enum class EPrintResult {
    kNothingToPrint,  // no copy was asked for, or the job has no page
    kSent,            // every copy was taken by the printer
    kNotSent,         // no copy, or not every copy, was sent
};

struct SPrintOutcome {
    EPrintResult eResult = EPrintResult::kNothingToPrint;
    // What the officials are told, as plain text: why the job was not
    // sent, or that it went to another printer than the one chosen; empty
    // when it went where it was sent.
    std::string sNote;
};

// Why the print service failed (kNoService or kTimedOut), as plain text
// without a capital or a full stop.
std::string PrintServiceProblem(EPrintAnswer eAnswer);

// Sends nCopies jobs of the document.  The printer: the chosen one when
// the service knows it; for a chosen printer that no longer exists, the
// meet's default printer when that exists, else none; with none chosen, the
// meet's default printer, else the service's default.  Ends within
// kPrintLimitMs.  Never call it holding the meet lock.
SPrintOutcome SendPrintJob(const SPrintJob& job, const std::string& sChosen, const std::string& sMeetDefault,
                           int nCopies, CPrintService& service = GetSystemPrintService());
