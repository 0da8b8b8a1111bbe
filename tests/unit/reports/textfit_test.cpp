// Fitting texts into boxes: the standard fonts' widths, set smaller, then
// cut at the end with a mark (what is kept at the end), and the cut of a
// fixed-width field.
#include "reports/textfit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fitted text's width in points at its size.
double FittedWidth(EStdFont eFont, const std::string& sText, const STextFit& fit) {
    return GetStdTextWidth(eFont, FittedText(sText, fit, std::string(1, kCutMark))) * fit.dSize / 1000;
}

const std::string kLongName = "Wolfeschlegelsteinhausenbergerd, Hubert";  // a 31-character surname

TEST(TextFitTest, WidthsAreTheStandardFontMetrics) {
    const struct {
        EStdFont eFont;
        std::string strText;
        int nWidth;
    } kCases[] = {
        {EStdFont::kHelvetica, "A", 667},
        {EStdFont::kHelveticaBold, "A", 722},
        {EStdFont::kTimesRoman, "W", 944},
        {EStdFont::kTimesBold, "W", 1000},
        {EStdFont::kHelvetica, "AA", 1334},
        {EStdFont::kTimesRoman, "", 0},
        {EStdFont::kHelveticaBold, std::string(1, kCutMark), 1000},
        {EStdFont::kTimesRoman, "\xe9", 444},  // é in Latin-1 and WinAnsi alike
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GetStdTextWidth(c.eFont, c.strText), c.nWidth) << c.strText;
    EXPECT_EQ(GetStdFont("Helvetica-Bold"), EStdFont::kHelveticaBold);
    EXPECT_EQ(GetStdFont("Times-Roman"), EStdFont::kTimesRoman);
    EXPECT_EQ(GetStdFont("Times-Bold"), EStdFont::kTimesBold);
    EXPECT_EQ(GetStdFont("Helvetica"), EStdFont::kHelvetica);
    EXPECT_EQ(GetStdFont("Courier"), EStdFont::kHelvetica);
    EXPECT_EQ(GetStdFont(nullptr), EStdFont::kHelvetica);
}

TEST(TextFitTest, AShortTextStaysAsItIs) {
    const STextFit fit = FitText(EStdFont::kTimesRoman, "Ann Lee", 10, 100);
    EXPECT_EQ(fit.dSize, 10);
    EXPECT_EQ(fit.nKeep, 7u);
    EXPECT_FALSE(fit.bCut);
    EXPECT_EQ(FittedText("Ann Lee", fit, "~"), "Ann Lee");
}

TEST(TextFitTest, ATextALittleTooWideIsSetJustSmallEnough) {
    // 39 characters of Times at 10 points are about 170 points wide.
    const double dWidth = GetStdTextWidth(EStdFont::kTimesRoman, kLongName) * 10.0 / 1000;
    const double dRoom = dWidth * 0.9;
    const STextFit fit = FitText(EStdFont::kTimesRoman, kLongName, 10, dRoom);
    EXPECT_FALSE(fit.bCut);
    EXPECT_EQ(fit.nKeep, kLongName.size());
    EXPECT_NEAR(fit.dSize, 9.0, 1e-9);
    EXPECT_LE(FittedWidth(EStdFont::kTimesRoman, kLongName, fit), dRoom + 1e-9);
}

TEST(TextFitTest, ATextTooWideAtTheSmallestSizeIsCutAtItsEndWithTheMark) {
    const struct {
        double dSize;
        double dSmallest;
    } kCases[] = {
        {10, 7.5},  // three quarters of the size
        {7, 6},     // never below six points ...
        {5, 5},     // ... unless it was smaller to begin with
    };
    for (const auto& c : kCases) {
        const STextFit fit = FitText(EStdFont::kTimesRoman, kLongName, c.dSize, 60);
        EXPECT_EQ(fit.dSize, c.dSmallest) << c.dSize;
        EXPECT_TRUE(fit.bCut);
        const std::string sText = FittedText(kLongName, fit, std::string(1, kCutMark));
        EXPECT_EQ(sText.back(), kCutMark);
        EXPECT_EQ(kLongName.compare(0, fit.nKeep, sText, 0, fit.nKeep), 0) << "the start is kept: " << sText;
        EXPECT_LE(FittedWidth(EStdFont::kTimesRoman, kLongName, fit), 60 + 1e-9);
        // As much as fits: one more character would not.
        const std::string sMore = kLongName.substr(0, fit.nKeep + 1) + kCutMark;
        EXPECT_GT(GetStdTextWidth(EStdFont::kTimesRoman, sMore) * fit.dSize / 1000, 60);
    }
}

TEST(TextFitTest, ACutNeverEndsInTheBlankOrCommaBeforeIt) {
    // Room for "Wolfeschlegelsteinhausenbergerd, " and the mark.
    const double dRoom =
        GetStdTextWidth(EStdFont::kTimesRoman, "Wolfeschlegelsteinhausenbergerd, \x85") * 7.5 / 1000 + 0.01;
    const STextFit fit = FitText(EStdFont::kTimesRoman, kLongName, 10, dRoom);
    EXPECT_EQ(FittedText(kLongName, fit, "..."), "Wolfeschlegelsteinhausenbergerd...");
}

TEST(TextFitTest, TheKeptEndStaysAndTheTextBeforeItIsCut) {
    const std::string sRelay = "Wolfeschlegelsteinhausenbergerdorff Track Club B";
    const STextFit fit = FitText(EStdFont::kTimesRoman, sRelay, 10, 80, 2);
    ASSERT_TRUE(fit.bCut);
    EXPECT_EQ(fit.nEnd, 2u);
    const std::string sText = FittedText(sRelay, fit, "|");
    EXPECT_EQ(sText.substr(sText.size() - 3), "| B") << sText;
    EXPECT_EQ(sText.compare(0, 10, sRelay, 0, 10), 0);
    // An end that leaves no room for the mark is cut like the rest.
    const STextFit tight = FitText(EStdFont::kTimesRoman, sRelay, 10, 10, 20);
    EXPECT_TRUE(tight.bCut);
    EXPECT_EQ(tight.nEnd, 0u);
    // Not even the mark fits: the box stays empty.
    const STextFit none = FitText(EStdFont::kTimesRoman, sRelay, 10, 5);
    EXPECT_FALSE(none.bCut);
    EXPECT_EQ(FittedText(sRelay, none, "|"), "");
}

TEST(TextFitTest, AFixedWidthFieldIsCutAtItsEndWithDots) {
    const struct {
        const char* szText;
        size_t nWidth;
        size_t nKeepEnd;
        const char* szWant;
    } kCases[] = {
        {"Lee, Ann", 20, 0, "Lee, Ann"},
        {"Lee, Ann", 8, 0, "Lee, Ann"},
        {"Wolfeschlegelsteinhausenbergerd, Hubert", 20, 0, "Wolfeschlegelstei..."},
        {"Wolfeschlegelsteinhausenbergerd, Hubert", 35, 0, "Wolfeschlegelsteinhausenbergerd..."},
        {"Wolfeschlegelsteinhausenbergerdorff Track Club A", 20, 2, "Wolfeschlegelst... A"},
        {"Women's Long Event Name -- Ongoing", 20, 11, "Women'... -- Ongoing"},
        {"Women's Long Event Name -- Ongoing", 12, 11, "Women's L..."},
        {"Abcdef", 2, 0, "Ab"},
    };
    for (const auto& c : kCases) {
        const std::string s = CutToWidth(c.szText, c.nWidth, c.nKeepEnd);
        EXPECT_EQ(s, c.szWant) << c.szText << " in " << c.nWidth;
        EXPECT_LE(s.size(), c.nWidth);
    }
}

}  // namespace
