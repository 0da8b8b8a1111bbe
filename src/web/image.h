// Generated button images: a rounded, shaded face with a line of text,
// drawn into an RGB raster and saved as a 24-bit BMP file under the
// document root's Tmp folder, to be served once and deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWebBuffer;
class CWebParams;

// A colour as the buttons' arguments carry it: red in the low byte, then
// green, then blue.
using ColorRef = uint32_t;

constexpr ColorRef MakeColorRef(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr ColorRef kDefaultFaceColor = MakeColorRef(0x96, 0x96, 0x96);
constexpr ColorRef kDefaultBackColor = MakeColorRef(0xFF, 0xFF, 0xFF);
constexpr ColorRef kDefaultTextColor = MakeColorRef(0, 0, 0);
// Longer button texts are cut to this many characters.
constexpr int kMaxButtonText = 511;

// An RGB image, row 0 at the top, three bytes (r, g, b) per pixel.
class CRgbImage {
public:
    CRgbImage(int nWidth, int nHeight, ColorRef fill);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    ColorRef GetPixel(int x, int y) const;
    void SetPixel(int x, int y, ColorRef c);
    // Mixes c into the pixel by nCoverage / 255 (0 leaves it unchanged).
    void BlendPixel(int x, int y, ColorRef c, int nCoverage);
    // A one-pixel row from x0 to x1, both included.
    void DrawRow(int y, int x0, int x1, ColorRef c);

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<uint8_t> m_aPixels;
};

// The colour of an argument: up to three two-digit hexadecimal numbers,
// red, green and blue; a missing number counts as 0.
ColorRef ParseButtonColor(const char* szHex);

// Draws the button: W = text width + 20, H = text height + 4, the back
// colour, the shaded face row by row, and the text blended in at (10, 2).
// False when the font cannot be had.
bool DrawButton(const char* szText, ColorRef text, ColorRef face, ColorRef back, CRgbImage& image);

// The bytes of a 24-bit BMP file of the image: bottom-up rows, each padded
// to a multiple of four bytes.
std::string EncodeBmp(const CRgbImage& image);
// Writes the BMP file; on failure no file is left.  True on success.
bool SaveBitmapAsBmp(const CRgbImage& image, const char* szPath);

// Draws a button and saves it as <root>/Tmp/button<N>.bmp, N being the next
// image number (the first is 1).  Returns N, or 0 on failure (no font, no
// Tmp folder, a failed write).
int RenderButtonBitmap(const char* szRoot, const char* szText, ColorRef text, ColorRef face, ColorRef back);

// Reads the arguments facecolor, backcolor, textcolor and text, renders the
// button and writes "/Tmp/button<N>.bmp" (the path to serve, under the
// document root) into szPathOut (nPathOut bytes).  Returns szPathOut, or
// null on failure.
char* MakeButtonImage(CWebBuffer* pPage, CWebParams* pArgs, const char* szRoot, char* szPathOut, int nPathOut);
