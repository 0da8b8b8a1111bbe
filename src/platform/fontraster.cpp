// FontRaster over FreeType.
#include "platform/fontraster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace {

// Turns a line of text into a grey coverage mask with a single FreeType face. The constructor
// takes the first font file that opens, scales it to the cell height and stores the face only once
// every step has succeeded, so a null face is how Render learns that loading failed. Render walks
// the text twice under the mutex, since each glyph load overwrites the face's one glyph slot.
FT_Library AsLibrary(void* p) { return static_cast<FT_Library>(p); }
FT_Face AsFace(void* p) { return static_cast<FT_Face>(p); }

// The button text's face: Liberation Sans Bold has the metrics of the face
// the buttons were designed with; DejaVu Sans Bold is the fallback.
constexpr const char* kButtonFontFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
constexpr int kButtonCellHeight = 15;

}  // namespace

CFontRaster* CFontRaster::GetButtonFont() {
    static CFontRaster font(kButtonFontFiles, static_cast<int>(std::size(kButtonFontFiles)), kButtonCellHeight);
    return &font;
}

CFontRaster::CFontRaster(const char* const* aszFiles, int nFiles, int nCellHeight) : m_nCellHeight(nCellHeight) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    // Stored before the face is tried, so the destructor frees the library even when a later step
    // returns early.
    m_pLibrary = library;
    FT_Face face = nullptr;
    for (int i = 0; i < nFiles && face == nullptr; i++)
        if (FT_New_Face(library, aszFiles[i], 0, &face) != 0) face = nullptr;
    if (face == nullptr) return;

    // The cell is the Windows ascent plus descent of the OS/2 table (the
    // hhea ascender and descender when a font has none).
    double fAscent = face->ascender;
    double fDescent = -face->descender;
    if (auto* pOs2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        pOs2 != nullptr && pOs2->usWinAscent + pOs2->usWinDescent > 0) {
        fAscent = pOs2->usWinAscent;
        fDescent = pOs2->usWinDescent;
    }
    // The sum is the divisor of the scale below, so zero must not get past here.
    if (fAscent + fDescent <= 0 || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return;
    }
    double fScale = nCellHeight / (fAscent + fDescent);  // pixels per font unit
    // FreeType takes the size in 64ths of a point, and at 72 dpi a point is a pixel. Ascent 1900,
    // descent 500, 2048 units per em and a 15-pixel cell give scale 0.00625, 12.8 pixels, size 819
    // and a rounded ascent of 12.
    auto nSize = static_cast<FT_F26Dot6>(std::lround(fScale * face->units_per_EM * 64.0));
    if (FT_Set_Char_Size(face, 0, nSize, 72, 72) != 0) {
        FT_Done_Face(face);
        return;
    }
    m_nAscent = static_cast<int>(std::lround(fAscent * fScale));
    m_pFace = face;
}

CFontRaster::~CFontRaster() {
    // The face goes first: closing the library also destroys its faces.
    if (m_pFace != nullptr) FT_Done_Face(AsFace(m_pFace));
    if (m_pLibrary != nullptr) FT_Done_FreeType(AsLibrary(m_pLibrary));
}

bool CFontRaster::Render(std::string_view sText, STextMask& mask) {
    mask = STextMask{};
    if (m_pFace == nullptr) return false;
    std::lock_guard<std::mutex> guard(m_mutex);
    FT_Face face = AsFace(m_pFace);

    // First the advances, which give the width; then the glyphs.
    int nWidth = 0;
    // Unsigned, so bytes from 128 up stay positive character codes.
    for (unsigned char c : sText) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) return false;
        // Rounds 64ths to whole pixels: 500 becomes 532 >> 6 = 8. The drawing pass must round
        // alike, or the pen would drift from this width.
        nWidth += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    mask.nWidth = nWidth;
    mask.nHeight = m_nCellHeight;
    mask.aCoverage.assign(static_cast<size_t>(nWidth) * m_nCellHeight, 0);

    int nPen = 0;
    for (unsigned char c : sText) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) return false;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A space has no bitmap but still moves the pen.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
            int nLeft = nPen + slot->bitmap_left;
            // With ascent 12, a glyph reaching 10 pixels above the baseline starts at row 2.
            int nTop = m_nAscent - slot->bitmap_top;
            for (int row = 0; row < static_cast<int>(bitmap.rows); row++) {
                int y = nTop + row;
                if (y < 0 || y >= mask.nHeight) continue;
                const unsigned char* pRow = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                for (int col = 0; col < static_cast<int>(bitmap.width); col++) {
                    int x = nLeft + col;
                    // Glyphs may overhang their advance; whatever leaves the mask is clipped.
                    if (x < 0 || x >= mask.nWidth) continue;
                    uint8_t& cell = mask.aCoverage[static_cast<size_t>(y) * mask.nWidth + x];
                    // The larger value wins, so a glyph's empty margin never erases its neighbour.
                    cell = std::max<uint8_t>(cell, pRow[col]);
                }
            }
        }
        nPen += static_cast<int>((slot->advance.x + 32) >> 6);
    }
    return true;
}
