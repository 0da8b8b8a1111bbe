// Text fitting: the standard fonts' widths (read once from the PDF writer's
// own metrics, so what is measured is what is drawn), the smaller size and
// the cut at the end.
#include "reports/textfit.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// A text is set no smaller than three quarters of its size, and not below
// six points unless it was smaller to begin with.
constexpr double kSmallestShare = 0.75;
constexpr double kReadableSize = 6.0;
// The ASCII mark of a cut on a fixed-width device.
constexpr std::string_view kDeviceMark = "...";

constexpr int kFonts = 4;
constexpr const char* kFontNames[kFonts] = {"Helvetica", "Helvetica-Bold", "Times-Roman", "Times-Bold"};

using CWidthTable = std::array<std::array<short, 256>, kFonts>;

CWidthTable ReadWidths() {
    CWidthTable aWidths{};
    HPDF_Doc pDoc = HPDF_New(nullptr, nullptr);
    if (pDoc == nullptr) return aWidths;
    for (int f = 0; f < kFonts; ++f) {
        HPDF_Font pFont = HPDF_GetFont(pDoc, kFontNames[f], "WinAnsiEncoding");
        if (pFont == nullptr) continue;
        for (int c = 1; c < 256; ++c) {
            const HPDF_BYTE by = static_cast<HPDF_BYTE>(c);
            aWidths[static_cast<size_t>(f)][static_cast<size_t>(c)] =
                static_cast<short>(HPDF_Font_TextWidth(pFont, &by, 1).width);
        }
    }
    HPDF_Free(pDoc);
    return aWidths;
}

const std::array<short, 256>& Widths(EStdFont eFont) {
    static const CWidthTable aWidths = ReadWidths();
    return aWidths[static_cast<size_t>(eFont)];
}

// A cut text does not end in the blank or comma before the cut.
size_t TrimCut(std::string_view text, size_t n) {
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == ',')) --n;
    return n;
}

}  // namespace

EStdFont GetStdFont(const char* szBaseName) {
    const std::string_view name = szBaseName != nullptr ? szBaseName : "";
    if (name == "Times-Roman") return EStdFont::kTimesRoman;
    if (name == "Times-Bold") return EStdFont::kTimesBold;
    return name.ends_with("-Bold") ? EStdFont::kHelveticaBold : EStdFont::kHelvetica;
}

int GetStdTextWidth(EStdFont eFont, std::string_view text) {
    const std::array<short, 256>& aWidths = Widths(eFont);
    int nWidth = 0;
    for (char c : text) nWidth += aWidths[static_cast<unsigned char>(c)];
    return nWidth;
}

STextFit FitText(EStdFont eFont, std::string_view text, double dSize, double dRoom, size_t nKeepEnd) {
    STextFit fit{dSize, text.size(), 0, false};
    const int nWidth = GetStdTextWidth(eFont, text);
    if (text.empty() || dSize <= 0 || nWidth * dSize / 1000 <= dRoom) return fit;
    // Smaller, as far as that makes it fit.
    const double dSmallest = std::max(dSize * kSmallestShare, std::min(dSize, kReadableSize));
    if (nWidth * dSmallest / 1000 <= dRoom) {
        fit.dSize = std::max(dSmallest, dRoom * 1000 / nWidth);
        return fit;
    }
    // At the smallest size, cut: the longest start that fits with the mark
    // and the kept end.
    fit.dSize = dSmallest;
    const double dLimit = dRoom * 1000 / dSmallest;
    const std::array<short, 256>& aWidths = Widths(eFont);
    const int nMark = aWidths[static_cast<unsigned char>(kCutMark)];
    size_t nEnd = std::min(nKeepEnd, text.size());
    int nEndWidth = GetStdTextWidth(eFont, text.substr(text.size() - nEnd));
    if (nMark + nEndWidth > dLimit) {
        nEnd = 0;
        nEndWidth = 0;
    }
    if (nMark + nEndWidth > dLimit) {
        fit.nKeep = 0;
        return fit;
    }
    size_t nKeep = 0;
    for (int nUsed = nMark + nEndWidth; nKeep < text.size() - nEnd; ++nKeep) {
        nUsed += aWidths[static_cast<unsigned char>(text[nKeep])];
        if (nUsed > dLimit) break;
    }
    fit.nKeep = TrimCut(text, nKeep);
    fit.nEnd = nEnd;
    fit.bCut = true;
    return fit;
}

std::string FittedText(std::string_view text, const STextFit& fit, std::string_view mark) {
    std::string s(text.substr(0, fit.nKeep));
    if (fit.bCut) {
        s += mark;
        s += text.substr(text.size() - fit.nEnd);
    }
    return s;
}

std::string CutToWidth(std::string_view text, size_t nWidth, size_t nKeepEnd) {
    if (text.size() <= nWidth) return std::string(text);
    if (nWidth < kDeviceMark.size()) return std::string(text.substr(0, nWidth));
    size_t nEnd = std::min(nKeepEnd, text.size());
    if (nEnd + kDeviceMark.size() > nWidth) nEnd = 0;
    const size_t nKeep = TrimCut(text, nWidth - kDeviceMark.size() - nEnd);
    return std::string(text.substr(0, nKeep)) + std::string(kDeviceMark) +
           std::string(text.substr(text.size() - nEnd));
}
