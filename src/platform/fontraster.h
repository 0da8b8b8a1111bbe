// FontRaster: the one font the server draws text with (the bold sans-serif
// face of the generated button images), rasterised by FreeType into a
// grey coverage mask.  The face is loaded once and shared by every thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

// A rendered line of text: nWidth x nHeight coverage values (0 = none, 255
// = full), row 0 at the top of the character cell.
struct STextMask {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint8_t> aCoverage;

    uint8_t At(int x, int y) const { return aCoverage[static_cast<size_t>(y) * nWidth + x]; }
};

// The bold sans-serif face, scaled so that its character cell (the font's
// Windows ascent plus descent) is nCellHeight pixels high.
class CFontRaster {
public:
    // The bold face of the first font file that opens: Liberation Sans Bold
    // (fonts-liberation2 or fonts-liberation), then DejaVu Sans Bold.
    static CFontRaster* GetButtonFont();

    // Measures and draws szText, whose bytes are ISO-8859-1 characters.
    // The width is the sum of the glyphs' advances (no kerning), the height
    // the cell height.  False when the font could not be loaded or a glyph
    // could not be drawn.  Safe to call from several threads.
    bool Render(std::string_view sText, STextMask& mask);

    bool IsLoaded() const { return m_pFace != nullptr; }
    int GetCellHeight() const { return m_nCellHeight; }
    // Pixels from the top of the cell to the baseline.
    int GetAscent() const { return m_nAscent; }

    CFontRaster(const char* const* aszFiles, int nFiles, int nCellHeight);
    ~CFontRaster();
    CFontRaster(const CFontRaster&) = delete;
    CFontRaster& operator=(const CFontRaster&) = delete;

private:
    std::mutex m_mutex;          // the face's glyph slot is shared
    void* m_pLibrary = nullptr;  // FT_Library
    void* m_pFace = nullptr;     // FT_Face
    int m_nCellHeight = 0;
    int m_nAscent = 0;
};
