// The printer document: printer layout (line heights, text reference points
// and clips, border boxes and pens, faces) recorded on a surface, the job it
// makes, and the sending of a job: the choice of printer, the copies, and
// what the officials are told.
#include "reports/print_doc.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reports/report_pages.h"
#include "reports/textfit.h"
#include "web/webparams.h"

namespace {

// Replaces the two ends of printing with recorders. The document draws on a recording surface,
// whose log shows where texts and lines land in page units, and a finished job goes to a recording
// service, which notes the printer, title and bytes it was given. The path under test runs from
// StartDoc through drawing to EndDoc and TakeJob, and from there SendPrintJob picks a printer and
// words the note for the officials. The last tests make a real PDF surface and read the copies
// argument of a request.
struct SLine {
    int nPen, nX1, nY1, nX2, nY2;
    bool operator==(const SLine&) const = default;
};

// Texts and lines go into lists of their own, so the order between a text and its border is not
// recorded.
struct SLog {
    std::vector<std::string> aCalls;
    std::vector<SPrintText> aTexts;
    std::vector<SLine> aLines;
};

// Draws nothing and answers Finish with the fixed text "PDF", by which the tests recognise a
// finished document in a job.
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
    // A reference, because the document takes ownership of the surface while the test still has to
    // read the log.
    SLog& m_log;
};

// A print service that knows some printers and answers at once, or (as
// eFailure says) not at all; it takes a given number of jobs.
class CRecordingService final : public CPrintService {
public:
    std::set<std::string> printers{"Office", "Track"};
    std::string sDefault = "Office";
    // kYes stands for a service that works. Another value is given as the answer to both printer
    // questions.
    EPrintAnswer eFailure = EPrintAnswer::kYes;
    int nTakes = 1000;
    long long nDeadlineMs = 0;
    std::vector<std::string> aSubmitted;  // "printer|title|document"

    EPrintAnswer FindPrinter(const std::string& sName, long long nDeadline) override {
        // Kept so that Submit can compare it. Until a printer has been looked up this is 0, so a
        // job sent without a lookup fails that comparison.
        nDeadlineMs = nDeadline;
        if (eFailure != EPrintAnswer::kYes) return eFailure;
        return printers.count(sName) != 0 ? EPrintAnswer::kYes : EPrintAnswer::kNo;
    }
    EPrintAnswer DefaultPrinter(long long /*nDeadline*/, std::string* pName) override {
        *pName = sDefault;
        // The name is filled in even when the answer is a failure, so the caller has to go by the
        // answer and not by the name.
        if (eFailure != EPrintAnswer::kYes) return eFailure;
        return sDefault.empty() ? EPrintAnswer::kNo : EPrintAnswer::kYes;
    }
    EPrintAnswer Submit(const std::string& sPrinter, const std::string& sTitle, const std::string& sDocument,
                        long long nDeadline) override {
        // Every exchange of one print ends by the same deadline.
        EXPECT_EQ(nDeadline, nDeadlineMs);
        // With nTakes at 2 the first two jobs are taken and the third is refused.
        if (nTakes-- <= 0) return EPrintAnswer::kNo;
        aSubmitted.push_back(sPrinter + "|" + sTitle + "|" + sDocument);
        return EPrintAnswer::kYes;
    }
};

class PrintDocTest : public ::testing::Test {
protected:
    SLog log;
    // Declared after the log, so the document and its surface are destroyed before the log they
    // write to.
    CPrintDoc doc{std::make_unique<CRecordingSurface>(log)};

    void Open() {
        doc.StartDoc("Job %d", 7);
        doc.StartPage(false);
    }
};

TEST_F(PrintDocTest, LineHeightIsFontHeightTimesScaleTruncated) {
    Open();
    // The product is cut, not rounded: the subtitle font's 176 times 1.1 is 193.6 and gives 193.
    // The PDF document's heights are one unit less.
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
        // The scale is set after the font here, so changing it must recompute the line height
        // without a new selection.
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
    // The font is kept along with the scale, so the line height is still 160 times 1.25, which is
    // 200.
    EXPECT_EQ(doc.m_dScale, 1.25);
    EXPECT_EQ(doc.m_nLineHeight, 200);
    EXPECT_EQ(doc.m_nY, doc.m_nTop);
    EXPECT_EQ(doc.GetPageCount(), 2);
}

TEST_F(PrintDocTest, TextIsAlignedOnItsReferenceAndClippedToItsCell) {
    Open();
    doc.SelectBodyFont();
    // For a cell from 1000 to 1750 the reference is the left edge, the right edge or the middle,
    // 1000 + 375. An alignment value that is none of the three is drawn as left.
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
        // Drawing moves x to the cell's right edge, so the position is set anew for each case.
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
        // y falls towards the foot of the page. The clip reaches 1000 units below the top of the
        // line, far deeper than its height of 160, so it cuts sideways and leaves descenders
        // whole.
        EXPECT_EQ(t.nClipBottom, -3000);
        // The baseline lies 0.81 of the font height below y: 129.6 units here, at -2129.6.
        EXPECT_DOUBLE_EQ(t.dBaseline, -2000 - 0.81 * 160);
        EXPECT_EQ(t.sText, "Word");
        EXPECT_EQ(doc.m_nX, 1750);
    }
    // An empty text draws nothing, yet moves on.
    log.aTexts.clear();
    doc.DrawText(300, kAlignLeft, "%s", "");
    EXPECT_TRUE(log.aTexts.empty());
    // x goes from 1750 to 2050, so an empty cell still keeps the columns after it in place.
    EXPECT_EQ(doc.m_nX, 2050);
}

TEST_F(PrintDocTest, ATextTooWideForItsCellIsSetSmallerThenCutAtItsEndWithAMark) {
    Open();
    doc.SelectBodyFont();  // Times-Roman, 160 units high
    const std::string sName = "Wolfeschlegelsteinhausenbergerd, Hubert";
    struct {
        const char* szWhat;
        int nWidth;
        int nKeepEnd;
        std::string sText;
        bool bSmaller;
        std::string sWant;  // the text drawn; empty: the text as given
    } cases[] = {
        {"fits", 4000, 0, sName, false, ""},
        {"a little too wide: smaller, whole", 2200, 0, sName, true, ""},
        {"far too wide: smaller and cut, the mark at the end", 1300, 0, sName, true,
         "Wolfeschlegelsteinhausenb\x85"},
        {"a relay keeps its letter", 1300, 2, "Wolfeschlegelsteinhausenbergerdorff Track Club B", true,
         "Wolfeschlegelsteinhause\x85 B"},
    };
    for (const auto& c : cases) {
        log.aTexts.clear();
        doc.m_nX = 1000;
        doc.m_nY = -2000;
        // Has to come just before the draw it is meant for. With 2, the last two characters, " B",
        // survive the cut, and the mark goes in front of them.
        doc.KeepEndOfNextText(c.nKeepEnd);
        doc.DrawText(c.nWidth, kAlignCentre, "%s", c.sText.c_str());
        ASSERT_EQ(log.aTexts.size(), 1u) << c.szWhat;
        const SPrintText& t = log.aTexts[0];
        // The byte 85 is the ellipsis in the Windows Latin code page, so the mark takes up one
        // character.
        EXPECT_EQ(t.sText, c.sWant.empty() ? c.sText : c.sWant) << c.szWhat;
        EXPECT_EQ(t.nHeight < 160, c.bSmaller) << c.szWhat;
        // A text may shrink to three quarters of the body font's 160 units. If it is still too
        // wide at that size, it is cut.
        EXPECT_GE(t.nHeight, 120) << c.szWhat;
        // Within its cell (half a point to spare), on the line's baseline.
        const double dWidth = GetStdTextWidth(EStdFont::kTimesRoman, t.sText) * t.nHeight / 15.5 / 1000;
        // Text widths come in thousandths of the font size, and 0.072 turns page units into
        // points. A cell of 1300 units is 93.6 points wide, so the text may take up 93.1.
        EXPECT_LE(dWidth, c.nWidth * 0.072 - 0.5) << c.szWhat;
        // Measured with the full 160 units even for a smaller text, so that shrunk names stay
        // level with their neighbours on the line.
        EXPECT_DOUBLE_EQ(t.dBaseline, -2000 - 0.81 * 160) << c.szWhat;
    }
    // The kept end serves one text only.
    log.aTexts.clear();
    doc.KeepEndOfNextText(12);
    // The empty text uses up the 12 although nothing is drawn. The log's first text is therefore
    // the next one, cut at its very end with no characters kept.
    doc.DrawText(300, kAlignLeft, "%s", "");
    doc.DrawText(1300, kAlignLeft, "%s", sName.c_str());
    EXPECT_EQ(log.aTexts[0].sText, "Wolfeschlegelsteinhausenb\x85");
}

TEST_F(PrintDocTest, BordersAreDrawnAroundTheLineBoxInFlagOrder) {
    Open();
    doc.SelectBodyFont();
    doc.SetScale(1.25);
    doc.m_nX = 500;
    doc.m_nY = -1000;
    // The flags are combined in another order than the lines are expected in: left, right, top,
    // bottom, then the light ones. Heavy and light bottom are both drawn, on the same spot.
    doc.SetBorder(kBorderLightBottom | kBorderLeft | kBorderRight | kBorderTop | kBorderBottom);
    // The empty text still gets its borders, so an empty cell in a ruled table is boxed like the
    // others.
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
    // x stands at 1500 after the first cell, so the light line runs from there to 1600.
    EXPECT_EQ(log.aLines, (std::vector<SLine>{{kLightPen, 1500, -1000, 1600, -1000}}));
}

TEST(PrintFaceTest, FacesByNameAndWeight) {
    // Names are compared without regard to case, and a name that is not known falls back to
    // Helvetica. The weight picks the bold face in both families.
    struct {
        const char* szName;
        int nWeight;
        const char* szFace;
    } cases[] = {{"Arial", 400, "Helvetica"},          {"Arial", 700, "Helvetica-Bold"},
                 {"Times New Roman", 400, "Times-Roman"}, {"times new roman", 700, "Times-Bold"},
                 {"Courier New", 400, "Helvetica"},      {"", 700, "Helvetica-Bold"}};
    for (const auto& c : cases) EXPECT_STREQ(GetPrintFace({c.szName, 160, c.nWeight}), c.szFace) << c.szName;
}

TEST_F(PrintDocTest, StartDocSetsTheLetterPageAndTheJobHoldsTheFinishedDocument) {
    doc.StartDoc("Heat Sheets");
    // The margins are in place once StartDoc returns, before there is a page. The bottom is
    // negative because y falls down the page.
    EXPECT_EQ(doc.m_nLeft, 500);
    EXPECT_EQ(doc.m_nBottom, -10500);
    doc.EndDoc();
    // No page: an empty job, which sends nothing.
    EXPECT_EQ(doc.TakeJob().sDocument, "");

    // The same document object is started again once its job has been taken.
    doc.StartDoc("Field Sheet: %s", "Boys 100");
    doc.StartPage(true);
    doc.DrawText(100, kAlignLeft, "x");
    doc.EndPage();
    doc.EndDoc();
    const SPrintJob job = doc.TakeJob();
    EXPECT_EQ(job.sTitle, "Field Sheet: Boys 100");
    EXPECT_EQ(job.sDocument, "PDF");
    // The first document appears with its title alone, as it had no page. Both went through the
    // same surface and log.
    EXPECT_EQ(log.aCalls, (std::vector<std::string>{"Begin Heat Sheets", "Begin Field Sheet: Boys 100", "Page",
                                                    "EndPage"}));
}

TEST(SendPrintJobTest, PrinterChoiceAndWhatTheOfficialsAreTold) {
    const std::string kTitle = "\"Heat Sheets\"";
    // A chosen printer that is gone gives way to the meet's default but not to the service's, even
    // where that one exists. The service's default is asked for when no printer was chosen and the
    // meet's default is empty or gone. A service that fails ends the search at once.
    struct {
        const char* szChosen;
        const char* szMeetDefault;
        const char* szServiceDefault;
        EPrintAnswer eFailure;
        EPrintResult eResult;
        const char* szPrinter;  // where it went ("" nowhere)
        // Empty when the job went to the chosen printer. When another printer stood in, there is a
        // note even though the job was sent.
        std::string sNote;
    } cases[] = {
        {"Track", "Office", "Office", EPrintAnswer::kYes, EPrintResult::kSent, "Track", ""},
        // A chosen printer that is gone: the meet's default, else nothing.
        {"Gone", "Office", "Track", EPrintAnswer::kYes, EPrintResult::kSent, "Office",
         kTitle + " was printed on \"Office\", the meet's default printer: the printer \"Gone\" no longer exists."},
        {"Gone", "", "Office", EPrintAnswer::kYes, EPrintResult::kNotSent, "",
         kTitle + " was not printed: the printer \"Gone\" no longer exists and the meet has no other default "
                  "printer."},
        {"Gone", "Gone", "Office", EPrintAnswer::kYes, EPrintResult::kNotSent, "",
         kTitle + " was not printed: the printer \"Gone\" no longer exists and the meet has no other default "
                  "printer."},
        {"Gone", "Old", "Office", EPrintAnswer::kYes, EPrintResult::kNotSent, "",
         kTitle + " was not printed: the printer \"Gone\" no longer exists, nor does the meet's default printer "
                  "\"Old\"."},
        // None chosen: the meet's default, else the service's.
        {"", "Track", "Office", EPrintAnswer::kYes, EPrintResult::kSent, "Track",
         kTitle + " was printed on \"Track\", the meet's default printer: no printer was chosen."},
        {"", "Old", "Office", EPrintAnswer::kYes, EPrintResult::kSent, "Office",
         kTitle + " was printed on \"Office\", the print service's default printer: no printer was chosen."},
        {"", "", "", EPrintAnswer::kYes, EPrintResult::kNotSent, "",
         kTitle + " was not printed: no printer was chosen and there is no default printer."},
        {"", "", "Office", EPrintAnswer::kNoService, EPrintResult::kNotSent, "",
         kTitle + " was not printed: the print service cannot be reached."},
        // A service that fails is named as the reason.
        {"Track", "Office", "Office", EPrintAnswer::kTimedOut, EPrintResult::kNotSent, "",
         kTitle + " was not printed: the print service did not answer within 15 seconds."},
        {"Track", "Office", "Office", EPrintAnswer::kNoService, EPrintResult::kNotSent, "",
         kTitle + " was not printed: the print service cannot be reached."},
    };
    for (const auto& c : cases) {
        // Knows the printers Office and Track, so "Gone" and "Old" are the names that no longer
        // exist.
        CRecordingService service;
        service.sDefault = c.szServiceDefault;
        service.eFailure = c.eFailure;
        const SPrintOutcome outcome = SendPrintJob({"Heat Sheets", "PDF"}, c.szChosen, c.szMeetDefault, 1, service);
        EXPECT_EQ(outcome.eResult, c.eResult) << c.szChosen << "/" << c.szMeetDefault;
        EXPECT_EQ(outcome.sNote, c.sNote);
        const std::vector<std::string> aWant =
            *c.szPrinter != '\0' ? std::vector<std::string>{std::string(c.szPrinter) + "|Heat Sheets|PDF"}
                                  : std::vector<std::string>{};
        // The whole list is compared, so a second job sent to another printer by mistake would
        // fail too.
        EXPECT_EQ(service.aSubmitted, aWant) << c.szChosen << "/" << c.szMeetDefault;
    }
}

// Copies are jobs of the pages drawn once: a request for a hundred copies
// of a big report must not draw it a hundred times under the meet lock.
TEST(SendPrintJobTest, CopiesSendTheOneDocument) {
    CRecordingService service;
    SPrintOutcome outcome = SendPrintJob({"Job 7", "PDF"}, "Track", "", 3, service);
    EXPECT_EQ(outcome.eResult, EPrintResult::kSent);
    // Three copies are three submissions with the same title and bytes, and the document is not
    // drawn again.
    EXPECT_EQ(service.aSubmitted, std::vector<std::string>(3, "Track|Job 7|PDF"));
    // A deadline is set once, bounding the whole print.
    EXPECT_GT(service.nDeadlineMs, 0);

    // Copies that are not taken are counted.
    CRecordingService tired;
    tired.nTakes = 2;
    outcome = SendPrintJob({"Job 7", "PDF"}, "Track", "", 3, tired);
    // One refused copy makes the whole result kNotSent although two were printed, so the note has
    // to give the numbers.
    EXPECT_EQ(outcome.eResult, EPrintResult::kNotSent);
    EXPECT_EQ(outcome.sNote,
              "\"Job 7\" was printed 2 of 3 times on \"Track\"; the other copies were not: the printer \"Track\" did not "
              "take the job.");

    // Nothing asked for, or nothing drawn: nothing sent, nothing to say.
    for (const SPrintJob& job : {SPrintJob{"Job 7", "PDF"}, SPrintJob{"Job 7", ""}}) {
        CRecordingService idle;
        // The first job has a document but is asked for in 0 copies, and the second is asked for
        // once but has no document. Either is enough to send nothing.
        outcome = SendPrintJob(job, "Track", "", job.sDocument.empty() ? 1 : 0, idle);
        EXPECT_EQ(outcome.eResult, EPrintResult::kNothingToPrint);
        EXPECT_EQ(outcome.sNote, "");
        EXPECT_TRUE(idle.aSubmitted.empty());
    }
}

TEST(PdfPrintSurfaceTest, MakesALetterPdfAndRaisesLibraryErrors) {
    std::unique_ptr<CPrintSurface> pSurface = MakePdfPrintSurface();
    pSurface->BeginDocument("Heat Sheets");
    // The library's error arrives as a thrown int, the same way as in the PDF document class.
    EXPECT_THROW(pSurface->Line(kHeavyPen, 0, 0, 10, 10), int);  // no page yet
    pSurface->BeginPage();
    // The reference x equals the clip's right edge, 4000, as it does for a right-aligned cell.
    pSurface->Text({"Times-Roman", 160, kAlignRight, 4000, -300, 500, 4000, -200, -1200, "A&M"});
    pSurface->Line(kHeavyPen, 500, -500, 8000, -500);
    // libharu holds on to an error until it is reset, so the surface must clear it or the next
    // line would fail as well.
    EXPECT_THROW(pSurface->Line(-kHeavyPen, 0, 0, 10, 10), int);  // a negative pen
    // The surface goes on after an error.
    pSurface->Line(kLightPen, 500, -600, 8000, -600);
    const std::string sFile = pSurface->Finish();
    EXPECT_EQ(sFile.rfind("%PDF-", 0), 0u);
    // The title given to BeginDocument must end up in the file's own information, not just in the
    // job.
    EXPECT_NE(sFile.find("/Title (Heat Sheets)"), std::string::npos);
    EXPECT_NE(sFile.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
}

TEST(ReportPagesTest, CopiesAreHeldToAHundred) {
    // A missing argument means one copy, while "0" and negative numbers mean none. The last value
    // does not fit a 32-bit int and must still end at 100 instead of wrapping round.
    struct {
        const char* szCopies;
        int nCopies;
    } cases[] = {{nullptr, 1}, {"2", 2}, {"0", 0}, {"-5", 0}, {"100", 100}, {"101", 100}, {"99999999999", 100}};
    for (const auto& c : cases) {
        CWebParams args;
        // The argument is left out altogether for the null case, which is not the same as an empty
        // one.
        if (c.szCopies != nullptr) args.Set("copies", c.szCopies);
        EXPECT_EQ(CopiesArg(&args), c.nCopies) << (c.szCopies ? c.szCopies : "none");
    }
}

}  // namespace
