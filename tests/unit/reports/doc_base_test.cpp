// The page document's layout: columns and page breaks, room tests, moves,
// borders, footer and title lines, checked on a recording back end.
#include "reports/doc_base.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/meet.h"
#include "reports/recording_doc.h"

namespace {

// A started document with one page and the body font at scale 1.25
// (line height 200).
struct DocFixture : ::testing::Test {
    // The order matters to the tests: StartPage(true) draws the footer, so cell 0 is already
    // taken, and the font and scale then give the line height, 160 * 1.25 = 200. The assertion
    // stops a test at once if that fails, since the positions below are worked out from 200.
    void SetUp() override {
        doc.StartDoc("%s", "");
        doc.StartPage(true);
        doc.SelectBodyFont();
        doc.SetScale(1.25);
        ASSERT_EQ(doc.m_nLineHeight, 200);
    }
    // Records each drawn cell in m_aCells and the page calls in m_aLog, so a test can read back
    // what was drawn and where.
    CRecordingDoc doc;
};

TEST(DocBase, ConstructionLeavesNoColumnsAndTheFirstPageMakesOne) {
    CRecordingDoc doc;
    // The columns are made by the first page, not by the constructor. That page starts one column
    // 7500 wide at the left margin of 500 and the top of -250; y grows more negative down the
    // page.
    EXPECT_EQ(doc.m_nColumns, 0);
    EXPECT_EQ(doc.m_nBorder, 0);
    // Checked as non-empty first, so the later check for an empty footer proves that starting the
    // document replaced the text.
    EXPECT_STRNE(doc.m_szFooter, "");
    doc.StartDoc("%s", "");
    doc.StartPage(false);
    EXPECT_EQ(doc.m_nColumns, 1);
    EXPECT_EQ(doc.m_nColumnWidth, 7500);
    EXPECT_EQ(doc.m_nX, 500);
    EXPECT_EQ(doc.m_nY, -250);
    EXPECT_EQ(doc.m_nColumnTop, -250);
    EXPECT_STREQ(doc.m_szFooter, "");
    EXPECT_TRUE(doc.m_aCells.empty()) << "StartPage(false) draws no footer";
}

TEST_F(DocFixture, HasRoomCountsLinesAboveTheBottomMargin) {
    // (10 + 1) * 200 + -10500 = -8300
    const struct {
        int nY;
        bool bRoom;
    } aCases[] = {{-250, true}, {-8299, true}, {-8300, false}, {-8301, false}, {-10500, false}};
    for (const auto& c : aCases) {
        // The position is set directly to test the edge itself: y must be strictly above the
        // limit, so -8299 has room and -8300 has none.
        doc.m_nY = c.nY;
        EXPECT_EQ(doc.HasRoom(10), c.bRoom) << "y " << c.nY;
    }
    // Zero lines still need the one extra line: (0 + 1) * 200 - 10500 = -10300, and again the
    // limit itself fails.
    doc.m_nY = -10299;
    EXPECT_TRUE(doc.HasRoom(0));
    doc.m_nY = -10300;
    EXPECT_FALSE(doc.HasRoom(0));
}

TEST_F(DocFixture, MoveYFromTheTopOrTheBottom) {
    const struct {
        int n;
        int nY;
    } aCases[] = {{0, -250}, {1, -450}, {3, -850}, {-1, -10300}, {-2, -10100}};
    for (const auto& c : aCases) {
        // The target is absolute, not relative to the current line, which is why the cases can
        // share one document. Zero and up count down from the top, so 3 gives -250 - 600 = -850.
        // Negative numbers count up from the bottom, so -2 gives -10500 + 400 = -10100.
        doc.MoveY(c.n);
        EXPECT_EQ(doc.m_nY, c.nY) << "MoveY(" << c.n << ")";
    }
}

TEST_F(DocFixture, ColumnsSplitTheWidthAndStartAtTheCurrentLine) {
    doc.m_nY = -1000;
    doc.SetColumns(3);
    EXPECT_EQ(doc.m_nColumnWidth, 2500);
    EXPECT_EQ(doc.m_nColumnTop, -1000);
    // Moves down to -1200 first, so the check after NextColumn shows that y really returns to the
    // column top of -1000. The new x is 500 + 2500 = 3000.
    doc.NewLine();
    doc.NextColumn();
    EXPECT_EQ(doc.m_nX, 3000);
    EXPECT_EQ(doc.m_nY, -1000);
    EXPECT_EQ(doc.m_nColumn, 1);
    // Counts below 1 are taken as 1, so the width is never divided by zero or by a negative
    // number.
    doc.SetColumns(0);
    EXPECT_EQ(doc.m_nColumns, 1);
    EXPECT_EQ(doc.m_nColumnWidth, 7500);
    doc.SetColumns(-4);
    EXPECT_EQ(doc.m_nColumns, 1);
}

TEST_F(DocFixture, NewLineOnTheLastLineOfTheLastColumnStartsAPage) {
    doc.m_nY = -1000;
    doc.SetColumns(2);
    doc.NextColumn();
    doc.m_nY = -10100;  // the last line of the column
    // Drops the footer cell and the log entries from the setup, so what is counted below comes
    // from this NewLine alone.
    doc.m_aCells.clear();
    doc.m_aLog.clear();
    doc.NewLine();
    EXPECT_EQ(doc.m_nPages, 2);
    // Asserted, not just expected, because the entries are read by index next.
    ASSERT_EQ(doc.m_aLog.size(), 2u);
    EXPECT_EQ(doc.m_aLog[0], "EndPage");
    EXPECT_EQ(doc.m_aLog[1], "StartPage(true)");
    // The new page keeps its column count, starts at the top margin in its
    // first column, and printed the footer.
    EXPECT_EQ(doc.m_nColumns, 2);
    EXPECT_EQ(doc.m_nColumn, 0);
    EXPECT_EQ(doc.m_nY, -250);
    EXPECT_EQ(doc.m_nColumnTop, -250);
    EXPECT_EQ(doc.m_nX, 500);
    ASSERT_EQ(doc.m_aCells.size(), 1u);
    EXPECT_EQ(doc.m_aCells[0].nPage, 2);
    EXPECT_EQ(doc.m_aCells[0].nY, -10460);
    EXPECT_EQ(doc.m_aCells[0].sText, doc.m_szFooter);
}

TEST_F(DocFixture, NewLineInAnEarlierColumnMovesToTheNextColumn) {
    doc.m_nY = -2000;
    doc.SetColumns(3);
    // One more line would reach -10400, below the -10300 limit. Another column is still free, so
    // the text goes on there from the column top of -2000 and no page is started.
    doc.m_nY = -10200;
    doc.NewLine();
    EXPECT_EQ(doc.m_nPages, 1);
    EXPECT_EQ(doc.m_nColumn, 1);
    EXPECT_EQ(doc.m_nX, 3000);
    EXPECT_EQ(doc.m_nY, -2000);
}

TEST_F(DocFixture, BorderFlagsStayForEveryFollowingCell) {
    // Left and top combine to 5, and the flags hold until they are set again. Even an empty text
    // draws a bordered cell and moves x by its width: 500, 1070, 1640.
    doc.SetBorder(kBorderLeft | kBorderTop);
    doc.DrawText(570, kAlignLeft, "%s", "");
    doc.DrawText(570, kAlignLeft, "x");
    ASSERT_EQ(doc.m_aCells.size(), 3u);  // the footer, then the two cells
    EXPECT_EQ(doc.m_aCells[1].nBorder, 5);
    EXPECT_EQ(doc.m_aCells[2].nBorder, 5);
    EXPECT_EQ(doc.m_nBorder, 5);
    EXPECT_EQ(doc.m_aCells[2].nX, 500 + 570);
    EXPECT_EQ(doc.m_nX, 500 + 2 * 570);
}

TEST_F(DocFixture, PrintFooterRestoresPositionBordersAndFont) {
    // Values that no layout step would produce by itself, so they can only come back if the footer
    // saved and restored them.
    doc.m_nX = 1234;
    doc.m_nY = -4321;
    doc.SetBorder(kBorderBottom);
    const std::string sFont = doc.FontName();
    doc.PrintFooter("Page footer");
    EXPECT_EQ(doc.m_nX, 1234);
    EXPECT_EQ(doc.m_nY, -4321);
    EXPECT_EQ(doc.m_nBorder, kBorderBottom);
    EXPECT_EQ(doc.FontName(), sFont);
    // The footer is drawn in the smaller font, so the body line height has to return as well, or
    // the following lines would sit too close together.
    EXPECT_EQ(doc.m_nLineHeight, 200);
    const SRecordedCell& c = doc.m_aCells.back();
    EXPECT_EQ(c.sText, "Page footer");
    EXPECT_EQ(c.nX, 500);
    EXPECT_EQ(c.nY, -10460);
    EXPECT_EQ(c.nWidth, 7500);
    EXPECT_EQ(c.nAlign, kAlignCentre);
    EXPECT_EQ(c.nBorder, 0);
    EXPECT_EQ(c.sFont, "small/120/400");
}

TEST_F(DocFixture, FooterTextIsCutAndNeverCopiedOntoItself) {
    std::string sLong(300, 'f');
    doc.SetFooter(sLong.c_str());
    // The buffer holds 127 characters and the closing zero.
    EXPECT_EQ(strlen(doc.m_szFooter), 127u);
    // Source and target are the same buffer here; a plain copy between overlapping strings is
    // undefined in C, so the call has to leave the text intact.
    doc.PrintFooter(doc.m_szFooter);
    EXPECT_EQ(doc.m_aCells.back().sText, std::string(127, 'f'));
    doc.PrintFooter("");  // an empty text keeps the footer
    EXPECT_EQ(doc.m_aCells.back().sText, std::string(127, 'f'));
}

TEST_F(DocFixture, TitleLinesAreFormattedOnce) {
    // The text is passed as an argument and has its own percent signs. A second formatting pass
    // would take %d and %s as requests for arguments that don't exist.
    doc.PrintTitleLine("%s", "100% effort %d %s");
    const SRecordedCell& c = doc.m_aCells.back();
    EXPECT_EQ(c.sText, "100% effort %d %s");
    EXPECT_EQ(c.sFont, "subtitle/176/700");
    EXPECT_EQ(c.nWidth, 7500);
    EXPECT_EQ(c.nAlign, kAlignCentre);
    EXPECT_EQ(doc.FontName(), "body/160/400") << "the previous font comes back";
    // Despite the names, a title line uses the 176 subtitle font and a heading line the larger 240
    // title font.
    doc.PrintHeadingLine("Heat %d", 3);
    EXPECT_EQ(doc.m_aCells.back().sText, "Heat 3");
    EXPECT_EQ(doc.m_aCells.back().sFont, "title/240/700");
    // A long text is cut at 255 characters.
    doc.PrintTitleLine("%s", std::string(400, 'a').c_str());
    EXPECT_EQ(doc.m_aCells.back().sText.size(), 255u);
}

TEST(DocBase, MeetHeaderShowsADateRangeOnlyForTwoDays) {
    CMeet meet;
    snprintf(meet.m_szName, sizeof(meet.m_szName), "%s", "O'Brien & A&M Invitational");
    snprintf(meet.m_szTitle2, sizeof(meet.m_szTitle2), "%s", "Harbor Field");
    snprintf(meet.m_szCity, sizeof(meet.m_szCity), "%s", "Springfield");
    snprintf(meet.m_szState, sizeof(meet.m_szState), "%s", "OR");
    struct {
        CDateTime dtLast;
        const char* szDates;
    } aCases[] = {
        {{2026, 5, 2, 0, 0, 0}, "May 2, 2026"},
        {{2026, 5, 3, 0, 0, 0}, "May 2, 2026 - May 3, 2026"},
        {{0, 0, 0, 0, 0, 0}, "May 2, 2026"},
    };
    // A new document for each case keeps the cell indexes starting at 0, and StartPage(false)
    // keeps a footer cell from taking the first one. The all-zero last day counts as not set and
    // gives a single date, as does a last day equal to the first.
    for (const auto& c : aCases) {
        CRecordingDoc doc;
        doc.StartDoc("%s", "");
        doc.StartPage(false);
        meet.m_dtFirstDay = CDateTime{2026, 5, 2, 0, 0, 0};
        meet.m_dtLastDay = c.dtLast;
        doc.PrintMeetHeader(meet);
        ASSERT_EQ(doc.m_aCells.size(), 3u);
        EXPECT_EQ(doc.m_aCells[0].sText, "O'Brien & A&M Invitational");
        EXPECT_EQ(doc.m_aCells[0].sFont, "title/240/700");
        EXPECT_EQ(doc.m_aCells[1].sText, "Harbor Field - Springfield, OR");
        EXPECT_EQ(doc.m_aCells[2].sText, c.szDates);
        EXPECT_EQ(doc.FontName(), "body/160/400");
        // No scale is set here, so the heights are the plain font sizes: 240 for the name, 176 for
        // the place, then two body lines of 160. Only three cells are drawn, yet y moves by four
        // lines, to -986.
        EXPECT_EQ(doc.m_nY, -250 - 240 - 176 - 160 - 160);
    }
}

TEST(DocFontList, GrowsOnAccessAndRemovesOnlyWhatExists) {
    CLock lock;
    CDocFontList<int*> list;
    int a = 1, b = 2, c = 3;
    // Takes index 0; reading index 3 next grows the list to 4, with null in the places between.
    // The entries point at local variables, so the list must not free what it holds.
    list.Add(&a, &lock);
    *list.GetAt(3, &lock) = &c;
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(*list.GetAt(1, &lock), nullptr);
    // A negative index gives a null pointer to the slot itself and adds nothing, unlike an index
    // past the end.
    EXPECT_EQ(list.GetAt(-1, &lock), nullptr);
    list.RemoveAt(7, &lock);
    list.RemoveAt(-1, &lock);
    EXPECT_EQ(list.GetCount(), 4);
    // Removal closes the gap, so &c moves from index 3 to 2. &b was never added, and looking for
    // it gives -1.
    list.RemoveAt(1, &lock);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find(&c), 2);
    EXPECT_EQ(list.Find(&b), -1);
    list.RemoveAll(&lock);
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
