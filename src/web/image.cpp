// Generated button images.
#include "web/image.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/fontraster.h"
#include "web/webparams.h"

namespace {

// The image number: the first image is number 1.
std::atomic<int> g_nButtonImages{0};

// Gives -1 for the terminating NUL as well, which is how ParseButtonColor stops at the end of its
// text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Low byte first, as the BMP format wants, whatever the byte order of the machine: 0x1234 becomes
// 34 12.
void PutU16(std::string& out, unsigned n) {
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>((n >> 8) & 0xFF);
}

// Low half first: 3780 (0x0EC4) becomes C4 0E 00 00.
void PutU32(std::string& out, uint32_t n) {
    PutU16(out, n & 0xFFFF);
    PutU16(out, n >> 16);
}

// Dots per metre of a 96 dpi screen.
constexpr uint32_t kBmpDotsPerMetre = 3780;
// The file header and the information header. The sum, 54, is also the offset at which the pixels
// start.
constexpr uint32_t kBmpHeadersSize = 14 + 40;

}  // namespace

// A negative size becomes 0 and gives an image without pixels. Pixels lie row by row from the top,
// three bytes each in the order red, green, blue, so pixel (x, y) starts at (y * width + x) * 3.
CRgbImage::CRgbImage(int nWidth, int nHeight, ColorRef fill)
    : m_nWidth(nWidth > 0 ? nWidth : 0), m_nHeight(nHeight > 0 ? nHeight : 0) {
    m_aPixels.resize(static_cast<size_t>(m_nWidth) * m_nHeight * 3);
    for (size_t i = 0; i < m_aPixels.size(); i += 3) {
        m_aPixels[i] = static_cast<uint8_t>(RedOf(fill));
        m_aPixels[i + 1] = static_cast<uint8_t>(GreenOf(fill));
        m_aPixels[i + 2] = static_cast<uint8_t>(BlueOf(fill));
    }
}

// A point outside reads as 0, and SetPixel ignores one, so the drawing code need not clip.
ColorRef CRgbImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
    const uint8_t* p = &m_aPixels[(static_cast<size_t>(y) * m_nWidth + x) * 3];
    return MakeColorRef(p[0], p[1], p[2]);
}

void CRgbImage::SetPixel(int x, int y, ColorRef c) {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    uint8_t* p = &m_aPixels[(static_cast<size_t>(y) * m_nWidth + x) * 3];
    p[0] = static_cast<uint8_t>(RedOf(c));
    p[1] = static_cast<uint8_t>(GreenOf(c));
    p[2] = static_cast<uint8_t>(BlueOf(c));
}

void CRgbImage::BlendPixel(int x, int y, ColorRef c, int nCoverage) {
    if (nCoverage <= 0) return;
    if (nCoverage >= 255) {
        SetPixel(x, y, c);
        return;
    }
    ColorRef old = GetPixel(x, y);
    // Weights the old and new part by coverage; the 127 rounds to the nearest whole number. Old
    // 255, new 0 and coverage 128 give (255 * 127 + 127) / 255 = 127.
    auto mix = [nCoverage](int a, int b) { return (a * (255 - nCoverage) + b * nCoverage + 127) / 255; };
    SetPixel(x, y, MakeColorRef(mix(RedOf(old), RedOf(c)), mix(GreenOf(old), GreenOf(c)), mix(BlueOf(old), BlueOf(c))));
}

// Both ends are drawn; with x0 greater than x1 nothing is.
void CRgbImage::DrawRow(int y, int x0, int x1, ColorRef c) {
    for (int x = x0; x <= x1; x++) SetPixel(x, y, c);
}

// Reads up to three pairs of hex digits as red, green and blue and stops at the first other
// character; the parts not reached stay 0. "ff8" gives 255, 8, 0, while null or a leading "#"
// gives 0, 0, 0. Text after the sixth digit is ignored.
ColorRef ParseButtonColor(const char* szHex) {
    int anPart[3] = {0, 0, 0};
    const char* p = szHex != nullptr ? szHex : "";
    for (int i = 0; i < 3; i++) {
        int nHigh = HexDigit(p[0]);
        if (nHigh < 0) break;
        int nLow = HexDigit(p[1]);
        if (nLow < 0) {  // one digit left: it is the whole number
            anPart[i] = nHigh;
            break;
        }
        anPart[i] = nHigh * 16 + nLow;
        p += 2;
    }
    return MakeColorRef(anPart[0], anPart[1], anPart[2]);
}

bool DrawButton(const char* szText, ColorRef text, ColorRef face, ColorRef back, CRgbImage& image) {
    std::string_view sText = szText != nullptr ? szText : "";
    if (sText.size() > static_cast<size_t>(kMaxButtonText)) sText = sText.substr(0, kMaxButtonText);
    STextMask mask;
    // A failed rendering leaves the caller's image as it was.
    if (!CFontRaster::GetButtonFont()->Render(sText, mask)) return false;

    // Leaves 10 pixels to the left and right of the text and 2 above and below, matching the
    // offset (10, 2) used below.
    const int W = mask.nWidth + 20;
    const int H = mask.nHeight + 4;
    image = CRgbImage(W, H, back);

    // The face, one row at a time: rows near the top and bottom are inset
    // (rounded ends) and lightened towards white, most at the edges.
    for (int y = 0; y < H; y++) {
        // The inset follows half a sine wave: with H = 20 it is 6 at row 0, 1 at row 5, 0 at row
        // 10 and 5 at row 19.
        int e = static_cast<int>(6.0 - 6.0 * std::sin(3.14159 * y / H));
        // How much of the face colour is kept, out of 255. With H = 20 it is 63 at row 0, 158 at
        // row 10 and 72 at row 19. A colour part of 0 therefore comes out as 192 at the top and 97
        // in the middle, and a part of 255 stays 255.
        int k = y <= H / 2 ? (y * 765) / (4 * H) + 63 : ((H - y) * 765) / (4 * H) + 63;
        auto shade = [k](int c) { return static_cast<int>((c - 255) / 255.0 * k + 255); };
        ColorRef row = MakeColorRef(shade(RedOf(face)), shade(GreenOf(face)), shade(BlueOf(face)));
        // DrawRow includes its last pixel, hence the - 1: with W = 100 and e = 6 it fills 6 to 93
        // and leaves 6 pixels of the back colour on each side.
        image.DrawRow(y, e, W - e - 1, row);
    }

    // The text, transparently, with its cell's top left corner at (10, 2).
    for (int y = 0; y < mask.nHeight; y++)
        for (int x = 0; x < mask.nWidth; x++) image.BlendPixel(10 + x, 2 + y, text, mask.At(x, y));
    return true;
}

std::string EncodeBmp(const CRgbImage& image) {
    const int W = image.GetWidth();
    const int H = image.GetHeight();
    // Each BMP row is padded to a multiple of 4 bytes: a width of 5 takes 15 bytes, rounded up to
    // 16.
    const uint32_t nRowBytes = (static_cast<uint32_t>(W) * 3 + 3) & ~3u;
    const uint32_t nPixelBytes = nRowBytes * static_cast<uint32_t>(H);
    std::string out;
    out.reserve(kBmpHeadersSize + nPixelBytes);
    // File header.
    out += "BM";
    PutU32(out, kBmpHeadersSize + nPixelBytes);
    PutU32(out, 0);
    PutU32(out, kBmpHeadersSize);
    // Information header: a bottom-up 24-bit image without compression.
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(W));
    // A positive height tells the reader that the bottom row comes first, so it must agree with
    // the loop below.
    PutU32(out, static_cast<uint32_t>(H));
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, nPixelBytes);
    PutU32(out, kBmpDotsPerMetre);
    PutU32(out, kBmpDotsPerMetre);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = H - 1; y >= 0; y--) {
        size_t nStart = out.size();
        for (int x = 0; x < W; x++) {
            ColorRef c = image.GetPixel(x, y);
            // BMP stores blue first, the reverse of the order inside CRgbImage.
            out += static_cast<char>(BlueOf(c));
            out += static_cast<char>(GreenOf(c));
            out += static_cast<char>(RedOf(c));
        }
        // Fills the row with zeros up to nRowBytes; without them the following rows would be read
        // shifted.
        out.append(nRowBytes - (out.size() - nStart), '\0');
    }
    return out;
}

bool SaveBitmapAsBmp(const CRgbImage& image, const char* szPath) {
    std::string sBytes = EncodeBmp(image);
    // The "e" closes the file in any program started by exec, so a child process does not inherit
    // it.
    FILE* pFile = fopen(szPath, "wbe");
    if (pFile == nullptr) return false;
    bool bOk = fwrite(sBytes.data(), 1, sBytes.size(), pFile) == sBytes.size();
    // Buffered bytes may be written only here, so a full disk can show up first as a failed
    // fclose.
    if (fclose(pFile) != 0) bOk = false;
    // Removes a half-written file, so that no broken image stays under that name.
    if (!bOk) unlink(szPath);
    return bOk;
}

int RenderButtonBitmap(const char* szRoot, const char* szText, ColorRef text, ColorRef face, ColorRef back) {
    CRgbImage image(0, 0, back);
    if (!DrawButton(szText, text, face, back, image)) return 0;
    // The atomic increment gives each caller its own number, so two threads never write the same
    // file. A failed save uses up its number, and 0 stays free to mean failure.
    int nImage = ++g_nButtonImages;
    std::string sPath = szRoot != nullptr ? szRoot : "";
    // An empty root gets no slash and gives a path relative to the working directory. The Tmp
    // folder must exist already, as fopen does not create it.
    if (!sPath.empty() && sPath.back() != '/') sPath += '/';
    sPath += "Tmp/button" + std::to_string(nImage) + ".bmp";
    return SaveBitmapAsBmp(image, sPath.c_str()) ? nImage : 0;
}

char* MakeButtonImage(CWebBuffer* /*pPage*/, CWebParams* pArgs, const char* szRoot, char* szPathOut,
                      int nPathOut) {
    ColorRef face = kDefaultFaceColor;
    ColorRef back = kDefaultBackColor;
    ColorRef text = kDefaultTextColor;
    // A missing argument keeps the default, but one that is present without hex digits gives 0, 0,
    // 0.
    if (const char* sz = pArgs->Get("facecolor")) face = ParseButtonColor(sz);
    if (const char* sz = pArgs->Get("backcolor")) back = ParseButtonColor(sz);
    if (const char* sz = pArgs->Get("textcolor")) text = ParseButtonColor(sz);
    const std::string sText = CutArg(pArgs, "text", kMaxButtonText);
    int nImage = RenderButtonBitmap(szRoot, sText.c_str(), text, face, back);
    if (nImage <= 0) return nullptr;
    // This is the path for the page's URL, without szRoot; the name must match the one built in
    // RenderButtonBitmap.
    int n = snprintf(szPathOut, static_cast<size_t>(nPathOut), "/Tmp/button%d%s", nImage, ".bmp");
    // A path that does not fit is refused, not returned cut. "/Tmp/button7.bmp" has 16 characters
    // and needs 17 bytes with its NUL.
    if (n < 0 || n >= nPathOut) return nullptr;
    return szPathOut;
}
