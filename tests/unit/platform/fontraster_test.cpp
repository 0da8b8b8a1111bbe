// The button font: loaded from a Debian font file, a 15-pixel cell, widths
// as sums of advances, coverage inside the cell.
#include "platform/fontraster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

int WidthOf(const std::string& sText) {
    STextMask mask;
    EXPECT_TRUE(CFontRaster::GetButtonFont()->Render(sText, mask)) << sText;
    return mask.nWidth;
}

int MaxCoverage(const STextMask& mask) {
    return mask.aCoverage.empty() ? 0 : *std::max_element(mask.aCoverage.begin(), mask.aCoverage.end());
}

}  // namespace

TEST(FontRasterTest, ButtonFontHasAFifteenPixelCell) {
    CFontRaster* pFont = CFontRaster::GetButtonFont();
    ASSERT_TRUE(pFont->IsLoaded());
    EXPECT_EQ(pFont->GetCellHeight(), 15);
    EXPECT_GT(pFont->GetAscent(), 9);
    EXPECT_LT(pFont->GetAscent(), 15);
}

TEST(FontRasterTest, WidthIsTheSumOfAdvancesWithoutKerning) {
    // "AV" and "To" kern in most faces; the button text must not.
    for (const char* szPair : {"AV", "To", "Go", "WA"}) {
        std::string sPair = szPair;
        EXPECT_EQ(WidthOf(sPair), WidthOf(sPair.substr(0, 1)) + WidthOf(sPair.substr(1))) << sPair;
    }
    EXPECT_EQ(WidthOf(""), 0);
    EXPECT_GT(WidthOf("Go"), 10);
}

TEST(FontRasterTest, GlyphsLeaveCoverageInsideTheCell) {
    STextMask mask;
    ASSERT_TRUE(CFontRaster::GetButtonFont()->Render("Hg", mask));
    EXPECT_EQ(mask.nHeight, 15);
    ASSERT_EQ(mask.aCoverage.size(), static_cast<size_t>(mask.nWidth) * 15);
    EXPECT_EQ(MaxCoverage(mask), 255);  // bold stems are fully covered
    // The blank cell row above the capitals stays empty.
    for (int x = 0; x < mask.nWidth; x++) EXPECT_EQ(mask.At(x, 0), 0) << x;
}

TEST(FontRasterTest, LatinOneBytesAndBlanksRender) {
    STextMask mask;
    ASSERT_TRUE(CFontRaster::GetButtonFont()->Render("\xe9\xfc", mask));  // e acute, u diaeresis
    EXPECT_GT(mask.nWidth, 8);
    EXPECT_GT(MaxCoverage(mask), 0);
    ASSERT_TRUE(CFontRaster::GetButtonFont()->Render("   ", mask));
    EXPECT_GT(mask.nWidth, 0);
    EXPECT_EQ(MaxCoverage(mask), 0);
}

TEST(FontRasterTest, MissingFontFilesFailCleanly) {
    const char* aszNone[] = {"/nonexistent/font.ttf"};
    CFontRaster font(aszNone, 1, 15);
    EXPECT_FALSE(font.IsLoaded());
    STextMask mask;
    EXPECT_FALSE(font.Render("Go", mask));
    EXPECT_EQ(mask.nWidth, 0);
}
