// The printer document: printer layout (line heights, text reference points
// and clips, border boxes and pens, faces) recorded on a surface, the choice
// of printer, and what is handed to the print service.
#include "reports/print_doc.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reports/report_pages.h"
#include "web/webparams.h"

namespace {

struct SLine {
    int nPen, nX1, nY1, nX2, nY2;
    bool operator==(const SLine&) const = default;
};

struct SLog {
    std::vector<std::string> aCalls;
    std::vector<SPrintText> aTexts;
    std::vector<SLine> aLines;
};

class CRecordingSurface final : public CPrintSurface {
public:
    explicit CRecordingSurface(SLog& log) : m_log(log) {}
    void BeginDocument(const char* szTitle) override { m_log.aCalls.push_back(std::string("Begin ") + szTitle); }
    void BeginPage() override { m_log.aCalls.push_back("Page"); }
    void EndPage() override { m_log.aCalls.push_back("EndPage"); }
    void Text(const SPrintText& text) override { m_log.aTexts.push_back(text); }
    void Line(int nPen, int nX1, int nY1, int nX2, int nY2) override {
        m_log.aLines.push_back({nPen, nX1, nY1, nX2, nY2});
    }
    std::string Finish() override { return "PDF"; }

private:
    SLog& m_log;
};

class CRecordingService final : public CPrintService {
public:
    std::set<std::string> printers{"Office", "Track"};
    std::string sDefault = "Office";
    bool bSilent = false;
    int nDefaultAsked = 0;
    std::vector<std::string> aSubmitted;  // "printer|title|document"

    int FindPrinter(const std::string& sName) override {
        if (bSilent) return -1;
        return printers.count(sName) != 0 ? 1 : 0;
    }
    std::string DefaultPrinter() override {
        ++nDefaultAsked;
        return bSilent ? "" : sDefault;
    }
    bool Submit(const std::string& sPrinter, const std::string& sTitle, const std::string& sDocument) override {
        aSubmitted.push_back(sPrinter + "|" + sTitle + "|" + sDocument);
        return true;
    }
};

class PrintDocTest : public ::testing::Test {
protected:
    SLog log;
    CRecordingService service;
    CPrintDoc doc{std::make_unique<CRecordingSurface>(log), service};

    void Open() {
        CLock lock;
        ASSERT_TRUE(doc.OpenPrinter(&lock, "Track"));
        doc.StartDoc("Job %d", 7);
        doc.StartPage(false);
    }
};

TEST_F(PrintDocTest, LineHeightIsFontHeightTimesScaleTruncated) {
    Open();
    struct {
        HDocFont (CDocBase::*pSelect)();
        double dScale;
        int nHeight;
    } cases[] = {
        {&CDocBase::SelectBodyFont, 1.0, 160},     {&CDocBase::SelectBodyFont, 1.25, 200},
        {&CDocBase::SelectBodyFont, 1.1, 176},     {&CDocBase::SelectTitleFont, 1.0, 240},
        {&CDocBase::SelectSubtitleFont, 1.1, 193}, {&CDocBase::SelectSmallFont, 1.25, 150},
    };
    for (const auto& c : cases) {
        (doc.*c.pSelect)();
        doc.SetScale(c.dScale);
        EXPECT_EQ(doc.m_nLineHeight, c.nHeight) << c.dScale;
    }
    CLock lock;
    doc.SelectFont(doc.CreateFont("Times New Roman", 90, 400, &lock));
    doc.SetScale(1.0);
    EXPECT_EQ(doc.m_nLineHeight, 90);
}

TEST_F(PrintDocTest, NewPageKeepsTheScaleInForce) {
    Open();
    doc.SelectBodyFont();
    doc.SetScale(1.25);
    doc.SetColumns(1);
    doc.NewPage();
    EXPECT_EQ(doc.m_dScale, 1.25);
    EXPECT_EQ(doc.m_nLineHeight, 200);
    EXPECT_EQ(doc.m_nY, doc.m_nTop);
    EXPECT_EQ(doc.GetPageCount(), 2);
}

TEST_F(PrintDocTest, TextIsAlignedOnItsReferenceAndClippedToItsCell) {
    Open();
    doc.SelectBodyFont();
    struct {
        int nAlign;
        int nRefX;
        int nDrawnAlign;
    } cases[] = {{kAlignLeft, 1000, kAlignLeft},
                 {kAlignRight, 1750, kAlignRight},
                 {kAlignCentre, 1375, kAlignCentre},
                 {3, 1000, kAlignLeft}};
    for (const auto& c : cases) {
        log.aTexts.clear();
        doc.m_nX = 1000;
        doc.m_nY = -2000;
        doc.DrawText(750, c.nAlign, "%s", "Word");
        ASSERT_EQ(log.aTexts.size(), 1u);
        const SPrintText& t = log.aTexts[0];
        EXPECT_EQ(t.nRefX, c.nRefX) << c.nAlign;
        EXPECT_EQ(t.nAlign, c.nDrawnAlign);
        EXPECT_EQ(t.nClipLeft, 1000);
        EXPECT_EQ(t.nClipRight, 1750);
        EXPECT_EQ(t.nClipTop, -2000);
        EXPECT_EQ(t.nClipBottom, -3000);
        EXPECT_DOUBLE_EQ(t.dBaseline, -2000 - 0.81 * 160);
        EXPECT_EQ(t.sText, "Word");
        EXPECT_EQ(doc.m_nX, 1750);
    }
    // An empty text draws nothing, yet moves on.
    log.aTexts.clear();
    doc.DrawText(300, kAlignLeft, "%s", "");
    EXPECT_TRUE(log.aTexts.empty());
    EXPECT_EQ(doc.m_nX, 2050);
}

TEST_F(PrintDocTest, BordersAreDrawnAroundTheLineBoxInFlagOrder) {
    Open();
    doc.SelectBodyFont();
    doc.SetScale(1.25);
    doc.m_nX = 500;
    doc.m_nY = -1000;
    doc.SetBorder(kBorderLightBottom | kBorderLeft | kBorderRight | kBorderTop | kBorderBottom);
    doc.DrawText(1000, kAlignLeft, "%s", "");
    // At 1.25 the box stands (200 - 160) / 2 above y and is one line deep.
    const int nTop = -980, nBottom = -1180;
    const std::vector<SLine> want = {
        {kHeavyPen, 500, nTop, 500, nBottom},  {kHeavyPen, 1500, nTop, 1500, nBottom},
        {kHeavyPen, 500, nTop, 1500, nTop},    {kHeavyPen, 500, nBottom, 1500, nBottom},
        {kLightPen, 500, nBottom, 1500, nBottom},
    };
    EXPECT_EQ(log.aLines, want);
    // At scale 1.0 the box starts at y.
    log.aLines.clear();
    doc.SetScale(1.0);
    doc.SetBorder(kBorderLightTop);
    doc.DrawText(100, kAlignLeft, "x");
    EXPECT_EQ(log.aLines, (std::vector<SLine>{{kLightPen, 1500, -1000, 1600, -1000}}));
}

TEST(PrintFaceTest, FacesByNameAndWeight) {
    struct {
        const char* szName;
        int nWeight;
        const char* szFace;
    } cases[] = {{"Arial", 400, "Helvetica"},          {"Arial", 700, "Helvetica-Bold"},
                 {"Times New Roman", 400, "Times-Roman"}, {"times new roman", 700, "Times-Bold"},
                 {"Courier New", 400, "Helvetica"},      {"", 700, "Helvetica-Bold"}};
    for (const auto& c : cases) EXPECT_STREQ(GetPrintFace({c.szName, 160, c.nWeight}), c.szFace) << c.szName;
}

TEST_F(PrintDocTest, PrinterChoice) {
    struct {
        const char* szAsked;
        bool bSilent;
        const char* szDefault;
        bool bOpened;
        const char* szPrinter;
    } cases[] = {
        {"Track", false, "Office", true, "Track"},  {"Gone", false, "Office", true, "Office"},
        {"", false, "Office", true, "Office"},      {"", false, "", false, ""},
        {"Gone", false, "", false, ""},             {"Track", true, "Office", false, ""},
    };
    for (const auto& c : cases) {
        CRecordingService choice;
        choice.bSilent = c.bSilent;
        choice.sDefault = c.szDefault;
        SLog unused;
        CPrintDoc printer(std::make_unique<CRecordingSurface>(unused), choice);
        CLock lock;
        EXPECT_EQ(printer.OpenPrinter(&lock, c.szAsked), c.bOpened) << c.szAsked;
        EXPECT_EQ(printer.GetPrinter(), c.szPrinter);
        // Margins and scale only with a printer.
        EXPECT_EQ(printer.m_nLeft, c.bOpened ? 500 : 0);
        EXPECT_EQ(printer.m_nBottom, c.bOpened ? -10500 : 0);
        // A silent service is not asked again.
        if (c.bSilent) {
            EXPECT_EQ(choice.nDefaultAsked, 0);
        }
    }
}

TEST_F(PrintDocTest, OnlyADocumentWithPagesIsSubmitted) {
    CLock lock;
    ASSERT_TRUE(doc.OpenPrinter(&lock, "Track"));
    doc.StartDoc("Heat Sheets");
    doc.EndDoc();
    EXPECT_TRUE(service.aSubmitted.empty());
    EXPECT_FALSE(doc.WasSubmitted());

    doc.StartDoc("Field Sheet: %s", "Boys 100");
    doc.StartPage(true);
    doc.DrawText(100, kAlignLeft, "x");
    doc.EndPage();
    doc.EndDoc();
    EXPECT_EQ(service.aSubmitted, std::vector<std::string>{"Track|Field Sheet: Boys 100|PDF"});
    EXPECT_TRUE(doc.WasSubmitted());
}

// Copies are jobs of the pages drawn once: a request for a hundred copies
// of a big report must not draw it a hundred times under the meet lock.
TEST_F(PrintDocTest, CopiesSubmitTheDocumentDrawnOnce) {
    doc.SetCopies(3);
    Open();
    doc.DrawText(100, kAlignLeft, "x");
    doc.EndPage();
    doc.EndDoc();
    EXPECT_EQ(log.aCalls, (std::vector<std::string>{"Begin Job 7", "Page", "EndPage"}));
    EXPECT_EQ(service.aSubmitted, std::vector<std::string>(3, "Track|Job 7|PDF"));
    EXPECT_TRUE(doc.WasSubmitted());
}

TEST(PrintDocNoPrinterTest, WithoutAPrinterNothingIsDrawnOrSubmitted) {
    CRecordingService service;
    service.sDefault = "";
    SLog log;
    CPrintDoc doc(std::make_unique<CRecordingSurface>(log), service);
    CLock lock;
    EXPECT_FALSE(doc.OpenPrinter(&lock, ""));
    doc.StartDoc("Heat Sheets");
    doc.StartPage(true);
    doc.SetBorder(kBorderBottom);
    doc.DrawText(100, kAlignLeft, "x");
    doc.EndPage();
    doc.EndDoc();
    EXPECT_TRUE(log.aCalls.empty());
    EXPECT_TRUE(log.aTexts.empty());
    EXPECT_TRUE(log.aLines.empty());
    EXPECT_TRUE(service.aSubmitted.empty());
}

TEST(PdfPrintSurfaceTest, MakesALetterPdfAndRaisesLibraryErrors) {
    std::unique_ptr<CPrintSurface> pSurface = MakePdfPrintSurface();
    pSurface->BeginDocument("Heat Sheets");
    EXPECT_THROW(pSurface->Line(kHeavyPen, 0, 0, 10, 10), int);  // no page yet
    pSurface->BeginPage();
    pSurface->Text({"Times-Roman", 160, kAlignRight, 4000, -300, 500, 4000, -200, -1200, "A&M"});
    pSurface->Line(kHeavyPen, 500, -500, 8000, -500);
    EXPECT_THROW(pSurface->Line(-kHeavyPen, 0, 0, 10, 10), int);  // a negative pen
    // The surface goes on after an error.
    pSurface->Line(kLightPen, 500, -600, 8000, -600);
    const std::string sFile = pSurface->Finish();
    EXPECT_EQ(sFile.rfind("%PDF-", 0), 0u);
    EXPECT_NE(sFile.find("/Title (Heat Sheets)"), std::string::npos);
    EXPECT_NE(sFile.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
}

TEST(ReportPagesTest, CopiesAreHeldToAHundred) {
    struct {
        const char* szCopies;
        int nCopies;
    } cases[] = {{nullptr, 1}, {"2", 2}, {"0", 0}, {"-5", 0}, {"100", 100}, {"101", 100}, {"99999999999", 100}};
    for (const auto& c : cases) {
        CWebParams args;
        if (c.szCopies != nullptr) args.Set("copies", c.szCopies);
        EXPECT_EQ(CopiesArg(&args), c.nCopies) << (c.szCopies ? c.szCopies : "none");
    }
}

}  // namespace
