// Mark texts: the writers that print distances, times, heights and winds,
// and the parsers that read what officials type.  Plain functions of
// integers and texts, usable without a CMark.  Parsers read at most the
// first 128 characters; output buffers hold kMarkTextSize (64) bytes.
#pragma once

// Writers.  Distances and times print "Invalid." for a negative value.
char* FormatMetric(int nCm, char* pBuffer);                         // 6.25
char* FormatEnglish(int nQuarterInches, char* pBuffer);             // 20-06.00, 51-00
char* FormatEnglishHtml(int nQuarterInches, char* pBuffer);         // 20'6&frac14;"
char* FormatTime(int nTenThousandths, int nDigits, char* pBuffer);  // 1:05.20
void FormatHeightAttempts(int nCode, char* pBuffer);                // xxo
char* FormatWind(int nWind, char* pBuffer);                         // +1.5, -0.3, nwi

// Parsers.  Distances and heights: 0 for nothing, -1 for unreadable.  A
// result outside -1 .. INT32_MAX is -1.
int ParseMetric(const char* szText);
int ParseEnglish(const char* szText);
int ParseHeightAttempts(const char* szText);
int ParseWind(const char* szText);
// Times: 0 for nothing or an unknown shape, -1 when out of range.  Sets
// *pDigits to the fraction digits given (0 to 4).
int ParseTime(const char* szText, int* pDigits, int nMode, int nMinSeconds);

// The unit type to parse a text with, given the type it was entered for.
int ClassifyMarkText(const char* szText, int nType);

int FeetInchesToQuarterInches(int nFeet, int nInches, int nQuarters);
void SplitQuarterInches(int nQuarterInches, int* pFeet, int* pInches, int* pQuarters);
// (IsAllDigits is in core/textutil.h.)
bool IsDigitChar(char c);
// One of the first three characters is x, o, X or O.
bool HasClearOrMiss(const char* szText);
// One of the first three characters is o or O.
bool HasClearance(const char* szText);
// One of the first three characters is a jump (x, o) or a pass (p, or the
// field card's "-"): the athlete took a turn at the height.
bool HasTurnAtHeight(const char* szText);
