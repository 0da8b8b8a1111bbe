// Generated button images: colour arguments, the face geometry and shading,
// the text's place, the BMP encoding and the files under Tmp/.
#include "web/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tempfolder.h"
#include "web/webparams.h"

namespace {

// Draws button images and checks them pixel by pixel and byte by byte. The face tests restate the
// geometry and shading as small formulas and compare them with the drawn rows, while the encoding
// tests pick little-endian fields and stored pixels out of the BMP bytes. The later tests follow
// the same path to disk: a button is rendered, encoded and written under Tmp/ of a root folder,
// which has to exist beforehand. Each of those tests uses temporary folders of its own.
uint32_t U32At(const std::string& s, size_t n) {
    return static_cast<uint8_t>(s[n]) | static_cast<uint8_t>(s[n + 1]) << 8 | static_cast<uint8_t>(s[n + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[n + 3])) << 24;
}
// The bytes go through uint8_t first because char may be signed: 0xFF would otherwise widen to -1
// and set the higher bits of the result.
uint16_t U16At(const std::string& s, size_t n) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[n]) | static_cast<uint8_t>(s[n + 1]) << 8);
}

CRgbImage Draw(const char* szText, ColorRef text, ColorRef face, ColorRef back) {
    // The image starts at 0 x 0, so the size a test sees comes from DrawButton.
    CRgbImage image(0, 0, back);
    EXPECT_TRUE(DrawButton(szText, text, face, back, image));
    return image;
}

// The expected inset and shade of row y of an H-pixel face.
int Inset(int y, int H) { return static_cast<int>(6.0 - 6.0 * std::sin(3.14159 * y / H)); }
// The shade climbs from 63 at the top to the middle and falls again, in integer division. With H =
// 19, row 0 gives 63, rows 9 and 10 both give 9 * 765 / 76 + 63 = 153, and row 18 gives 73.
int Shade(int y, int H) { return y <= H / 2 ? y * 765 / (4 * H) + 63 : (H - y) * 765 / (4 * H) + 63; }
// k = 255 leaves the component as it is and k = 0 makes it white; a component of 255 stays 255 for
// every k.
int Lighten(int c, int k) { return static_cast<int>((c - 255) / 255.0 * k + 255); }

}  // namespace

TEST(ButtonImageTest, ColourArgumentsAreUpToThreeHexPairs) {
    struct {
        const char* szHex;
        int r, g, b;
    } aCases[] = {
        {"969696", 0x96, 0x96, 0x96}, {"ff0000", 0xFF, 0, 0}, {"00FF80", 0, 0xFF, 0x80},
        {"ff", 0xFF, 0, 0},           {"ffee", 0xFF, 0xEE, 0}, {"", 0, 0, 0},
        {"zz1122", 0, 0, 0},          {"11zz22", 0x11, 0, 0},  {"1122334455", 0x11, 0x22, 0x33},
        {"abc", 0xAB, 0x0C, 0},
    };
    // Reading stops at the first pair that is not hex and leaves the rest 0, so "11zz22" keeps
    // only its red. A lone last digit counts by its own value: "abc" gives 0xAB and 0x0C.
    for (const auto& c : aCases) {
        ColorRef color = ParseButtonColor(c.szHex);
        EXPECT_EQ(RedOf(color), c.r) << c.szHex;
        EXPECT_EQ(GreenOf(color), c.g) << c.szHex;
        EXPECT_EQ(BlueOf(color), c.b) << c.szHex;
    }
    EXPECT_EQ(ParseButtonColor(nullptr), MakeColorRef(0, 0, 0));
}

TEST(ButtonImageTest, EmptyButtonIsTwentyWideAndNineteenHigh) {
    CRgbImage image = Draw("", kDefaultTextColor, kDefaultFaceColor, kDefaultBackColor);
    EXPECT_EQ(image.GetWidth(), 20);
    EXPECT_EQ(image.GetHeight(), 19);
    EXPECT_EQ(image.GetPixel(0, 0), kDefaultBackColor);
}

TEST(ButtonImageTest, FaceRowsFollowTheInsetAndShade) {
    // A black face shows the shade k directly: each component is 255 - k.
    const ColorRef back = MakeColorRef(0x10, 0x20, 0x30);
    CRgbImage image = Draw("", 0, MakeColorRef(0, 0, 0), back);
    const int W = image.GetWidth();
    const int H = image.GetHeight();
    for (int y = 0; y < H; y++) {
        int e = Inset(y, H);
        int v = Lighten(0, Shade(y, H));
        ColorRef row = MakeColorRef(v, v, v);
        EXPECT_EQ(image.GetPixel(e, y), row) << "row " << y;
        EXPECT_EQ(image.GetPixel(W - e - 1, y), row) << "row " << y;
        // Where the inset is 0 the face reaches both borders, and e - 1 and W - e would lie
        // outside the image. Row 0 has inset 6, so there columns 5 and W - 6 must show the back
        // colour.
        if (e > 0) {
            EXPECT_EQ(image.GetPixel(e - 1, y), back) << "row " << y;
            EXPECT_EQ(image.GetPixel(W - e, y), back) << "row " << y;
        }
    }
    // Row 9 of 19: no inset, k = 153, so the component is 102.
    EXPECT_EQ(image.GetPixel(1, 9), MakeColorRef(102, 102, 102));
    EXPECT_EQ(image.GetPixel(0, 0), back);
}

TEST(ButtonImageTest, RedFaceKeepsRedAndIsLightestAtTheEdges) {
    CRgbImage image = Draw("", 0, MakeColorRef(0xFF, 0, 0), kDefaultBackColor);
    const int H = image.GetHeight();
    // Column 10 is clear of the inset, which is at most 6, so every row read here is face and not
    // background.
    int nMiddle = GreenOf(image.GetPixel(10, H / 2));
    for (int y = 0; y < H; y++) {
        ColorRef c = image.GetPixel(10, y);
        EXPECT_EQ(RedOf(c), 255) << y;
        EXPECT_EQ(GreenOf(c), BlueOf(c)) << y;
        // Equality is allowed because rows 9 and 10 share the darkest shade.
        EXPECT_GE(GreenOf(c), nMiddle) << y;
    }
    EXPECT_GT(GreenOf(image.GetPixel(10, 0)), nMiddle);
    EXPECT_GT(GreenOf(image.GetPixel(10, H - 1)), nMiddle);
}

TEST(ButtonImageTest, TextIsDrawnInsideItsCellAtTenTwo) {
    const ColorRef face = MakeColorRef(0x96, 0x96, 0x96);
    const ColorRef ink = MakeColorRef(0, 0, 0xFF);
    CRgbImage plain = Draw("", ink, face, kDefaultBackColor);
    CRgbImage text = Draw("Go", ink, face, kDefaultBackColor);
    ASSERT_GT(text.GetWidth(), 20);
    EXPECT_EQ(text.GetHeight(), 19);
    int nInked = 0;
    for (int y = 0; y < text.GetHeight(); y++) {
        for (int x = 0; x < text.GetWidth(); x++) {
            // Away from the text the face is that of an empty button (rows
            // are the same colour across, whatever the width).
            int xPlain = x < 10 ? x : x >= text.GetWidth() - 10 ? x - (text.GetWidth() - 20) : 10;
            // The cell leaves 10 columns free on either side and covers rows 2 to 16. Outside it,
            // the right-hand columns are compared after shifting by the extra width: in an image
            // 34 wide, column 30 matches column 16 of the empty button.
            bool bInCell = x >= 10 && x < text.GetWidth() - 10 && y >= 2 && y < 17;
            if (!bInCell) {
                EXPECT_EQ(text.GetPixel(x, y), plain.GetPixel(xPlain, y)) << x << "," << y;
            } else if (text.GetPixel(x, y) == ink) {
                nInked++;
            }
        }
    }
    EXPECT_GT(nInked, 10);
}

TEST(ButtonImageTest, TextIsCutAt511Characters) {
    std::string s511(kMaxButtonText, 'W');
    std::string s600(600, 'W');
    CRgbImage a = Draw(s511.c_str(), 0, kDefaultFaceColor, kDefaultBackColor);
    CRgbImage b = Draw(s600.c_str(), 0, kDefaultFaceColor, kDefaultBackColor);
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    // Equal widths would also come out if both texts were cut far shorter; more than 5 pixels for
    // each of the 511 letters rules that out.
    EXPECT_GT(a.GetWidth(), 511 * 5);
}

TEST(ButtonImageTest, BmpIsBottomUpTwentyFourBitWithPaddedRows) {
    // 3 x 2: rows of 9 bytes padded to 12.
    CRgbImage image(3, 2, MakeColorRef(1, 2, 3));
    image.SetPixel(0, 0, MakeColorRef(0xAA, 0xBB, 0xCC));  // top left
    image.SetPixel(2, 1, MakeColorRef(0x11, 0x22, 0x33));  // bottom right
    std::string bmp = EncodeBmp(image);
    // 54 bytes of headers (14 for the file, 40 for the bitmap) come before the two padded rows.
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32At(bmp, 2), bmp.size());
    EXPECT_EQ(U32At(bmp, 10), 54u);
    EXPECT_EQ(U32At(bmp, 14), 40u);
    EXPECT_EQ(U32At(bmp, 18), 3u);
    EXPECT_EQ(U32At(bmp, 22), 2u);  // positive: bottom-up
    EXPECT_EQ(U16At(bmp, 26), 1);
    EXPECT_EQ(U16At(bmp, 28), 24);
    EXPECT_EQ(U32At(bmp, 30), 0u);
    EXPECT_EQ(U32At(bmp, 34), 24u);
    // The first stored row is the bottom one, pixels blue, green, red.
    EXPECT_EQ(bmp.substr(54 + 6, 3), "\x33\x22\x11");
    // The three padding bytes after the 9 pixel bytes must be zero. The length is given because a
    // literal would end at its first zero.
    EXPECT_EQ(bmp.substr(54 + 9, 3), std::string(3, '\0'));
    EXPECT_EQ(bmp.substr(54 + 12, 3), "\xCC\xBB\xAA");
}

TEST(ButtonImageTest, SaveWritesTheEncodingOrNothing) {
    CTempFolder folder;
    CRgbImage image(21, 19, MakeColorRef(9, 8, 7));
    std::filesystem::path path = folder / "b.bmp";
    ASSERT_TRUE(SaveBitmapAsBmp(image, path.c_str()));
    EXPECT_EQ(ReadFileText(path), EncodeBmp(image));
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 64 * 19);  // 63 bytes a row, padded to 64

    // The folder "no" does not exist, and saving must fail rather than create it.
    std::filesystem::path missing = folder / "no" / "b.bmp";
    EXPECT_FALSE(SaveBitmapAsBmp(image, missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ButtonImageTest, RenderNumbersEveryImageAndNeedsTmp) {
    CTempFolder root;
    // Without Tmp nothing can be written, and 0 reports that; real image numbers start above it.
    EXPECT_EQ(RenderButtonBitmap(root.Str().c_str(), "Go", 0, kDefaultFaceColor, kDefaultBackColor), 0);

    std::filesystem::create_directory(root / "Tmp");
    int n1 = RenderButtonBitmap(root.Str().c_str(), "Go", 0, kDefaultFaceColor, kDefaultBackColor);
    // A root with a trailing slash must lead to the same folder. The same text and colours still
    // get a new, higher number, so the first file is not overwritten.
    int n2 = RenderButtonBitmap((root.Str() + "/").c_str(), "Go", 0, kDefaultFaceColor, kDefaultBackColor);
    ASSERT_GT(n1, 0);
    EXPECT_GT(n2, n1);
    EXPECT_TRUE(std::filesystem::exists(root / ("Tmp/button" + std::to_string(n1) + ".bmp")));
    EXPECT_TRUE(std::filesystem::exists(root / ("Tmp/button" + std::to_string(n2) + ".bmp")));
}

TEST(ButtonImageTest, ConcurrentRendersGetTheirOwnFiles) {
    CTempFolder root;
    std::filesystem::create_directory(root / "Tmp");
    constexpr int kThreads = 8;
    // Sized up front so that each thread writes only its own element; no lock is needed, and the
    // numbers are read after the joins.
    std::vector<int> aNumbers(kThreads);
    std::vector<std::thread> aThreads;
    for (int i = 0; i < kThreads; i++)
        aThreads.emplace_back([&, i] {
            aNumbers[i] = RenderButtonBitmap(root.Str().c_str(), "Seeding", 0, kDefaultFaceColor, kDefaultBackColor);
        });
    for (auto& t : aThreads) t.join();
    std::set<int> unique(aNumbers.begin(), aNumbers.end());
    // A number handed out twice would shrink the set below 8, and a failed render would show up as
    // 0.
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads));
    EXPECT_EQ(unique.count(0), 0u);
    for (int n : unique) EXPECT_TRUE(std::filesystem::exists(root / ("Tmp/button" + std::to_string(n) + ".bmp")));
}

TEST(ButtonImageTest, MakeButtonImageReadsTheArguments) {
    CTempFolder root;
    std::filesystem::create_directory(root / "Tmp");
    CWebParams args;
    std::string sQuery = "text=Go&facecolor=000000&backcolor=ff0000";
    args.ParseQuery(sQuery.data());
    char szPath[64];
    ASSERT_NE(MakeButtonImage(nullptr, &args, root.Str().c_str(), szPath, sizeof(szPath)), nullptr);
    std::string sPath = szPath;
    ASSERT_EQ(sPath.rfind("/Tmp/button", 0), 0u);
    // The path handed back begins at the root, so the root is put in front to open the file.
    std::string bmp = ReadFileText(root.Str() + sPath);
    ASSERT_GT(bmp.size(), 54u);
    // Wider than the empty button's 20 pixels, so the text argument was used.
    EXPECT_GT(U32At(bmp, 18), 20u);
    EXPECT_EQ(U32At(bmp, 22), 19u);
    // Bottom-left pixel (first stored): the back colour, stored blue first.
    EXPECT_EQ(bmp.substr(54, 3), std::string("\x00\x00\xFF", 3));

    CTempFolder noTmp;
    EXPECT_EQ(MakeButtonImage(nullptr, &args, noTmp.Str().c_str(), szPath, sizeof(szPath)), nullptr);
}
