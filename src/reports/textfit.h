// How a text is fitted into a box that is too narrow for it: it is set
// smaller, down to the smallest readable size, and when even that is too
// wide it is cut at its end and marked with an ellipsis.  A text is never
// cut at its start and never runs out of its box.  The printed reports and
// the browser scoreboard measure in the standard PDF fonts (Helvetica, the
// metrics of Arial, and Times); texts of fixed-width devices are cut by
// characters.
//
// Texts are 8-bit, one byte a character, as the meet stores them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The standard fonts texts are measured in.
enum class EStdFont { kHelvetica, kHelveticaBold, kTimesRoman, kTimesBold };

// The font of a standard base font name ("Helvetica-Bold", "Times-Roman",
// "Times-Bold"); Helvetica or Helvetica-Bold for any other name.
EStdFont GetStdFont(const char* szBaseName);

// The width of a text in thousandths of the font size, without kerning, as
// the PDF writer draws it (bytes in WinAnsi).
int GetStdTextWidth(EStdFont eFont, std::string_view text);

// The ellipsis that marks a cut text: one WinAnsi byte on paper.
constexpr char kCutMark = '\x85';

// How a text is set in a box: its first nKeep bytes, when cut the mark and
// then its last nEnd bytes, at dSize.
struct STextFit {
    double dSize = 0;
    size_t nKeep = 0;
    size_t nEnd = 0;
    bool bCut = false;
};

// Fits the text drawn at dSize into dRoom (both in points).  The last nKeepEnd
// bytes (a relay's letter, a round's name) are never cut while the mark and
// they fit: the text before them is cut instead.  When not even the mark
// fits, nothing is kept and there is no mark: the box stays empty.
STextFit FitText(EStdFont eFont, std::string_view text, double dSize, double dRoom, size_t nKeepEnd = 0);

// The text as the fit sets it, the mark given as the caller writes it (the
// mark byte on paper, an entity in HTML).
std::string FittedText(std::string_view text, const STextFit& fit, std::string_view mark);

// A text for a field of nWidth characters on a fixed-width device: as it
// stands when it fits, else cut at its end and marked with "..." (the last
// nKeepEnd bytes kept while the field can hold them).  Never longer than
// nWidth.
std::string CutToWidth(std::string_view text, size_t nWidth, size_t nKeepEnd = 0);
