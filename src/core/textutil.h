// Text and file utilities shared across the program: URL and HTML encoding,
// case-insensitive search, splitting delimited lines, trimming, file-name
// cleaning, the weighted checksum of the meet titles, money text and the
// joining of several event names into one title.
//
// The functions work on plain C strings in buffers that the caller supplies
// and return that buffer. Where an output can grow beyond its input, a form
// that takes the buffer size is offered; it stops before a partial sequence
// and always terminates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/array.h"
#include "core/lock.h"

// Tenths of a second since local midnight of the day of the first call. The
// base is fixed on the first call, so after midnight the count runs on.
int64_t GetTimeTenths();

// First position in szText where szWord begins, ignoring ASCII case; null when
// absent or when the word is empty.
const char* StrStrNoCase(const char* szText, const char* szWord);
char* StrStrNoCase(char* szText, const char* szWord);

// "%xx" becomes that byte, '+' a blank, everything else is copied. A '%'
// among the last two characters is copied as it stands. Returns szDest, or
// null for a null source. The destination needs strlen(szSrc) + 1 bytes.
char* UrlDecode(const char* szSrc, char* szDest);

// The byte of two hex digits, first digit high. The digits are not checked.
unsigned char HexPairToByte(char cHigh, char cLow);

// Letters and digits are copied, a blank becomes '+', every other byte "%xx"
// in lower-case hex. The first form needs 3 * strlen(szSrc) + 1 bytes.
char* UrlEncode(const char* szSrc, char* szDest);
char* UrlEncode(const char* szSrc, char* szDest, size_t nDestSize);

// Two lower-case hex digits of the byte ("%2.2x"), terminated.
char* ByteToHex(unsigned char byValue, char* szDest);

// 'a'..'z' become 'A'..'Z'; everything else is unchanged.
char ToUpperAscii(char c);
// The same over a whole text, in place; returns it (null for null).
inline char* ToUpperAscii(char* szText) {
    for (char* p = szText; p && *p; ++p) *p = ToUpperAscii(*p);
    return szText;
}
// A raised copy of szSrc in szDest (strlen(szSrc) + 1 bytes); returns szDest.
inline char* ToUpperAscii(const char* szSrc, char* szDest) {
    char* p = szDest;
    while (*szSrc) *p++ = ToUpperAscii(*szSrc++);
    *p = 0;
    return szDest;
}

// Copies szSrc turning every character that is not an ASCII letter or digit
// (nor a blank, when bKeepBlanks is set) into '_'.
char* MakeSafeFileName(const char* szSrc, char* szDest, bool bKeepBlanks);

// Splits szLine in place at cDelim into at most nMax fields whose starts are
// written to apFields; returns the number of fields (0 for a null line).
// Fields after the first lose their leading blanks and an opening quote; a
// field in double quotes may hold the delimiter, and "" inside it stands for
// one quote. When nMax is reached the last field holds the rest of the line.
int SplitFields(char** apFields, int nMax, char* szLine, char cDelim);
int SplitFields(char* szLine, char cDelim, int nMax, char** apFields);

// Cuts the text at its first line feed and then at its first carriage return.
char* StripCrLf(char* szText);

// The program's version text ("1.0.0"); szDest needs 32 bytes.
char* GetFileVersion(char* szDest);

// Sum of the weights of the low seven bits of the first nLength bytes. Bytes
// after a terminator within nLength count too.
int WeightedChecksum(const char* pText, int nLength);

// The part of szPath after its last '\' or '/' (the whole path without one).
const char* GetFileNamePart(const char* szPath);

// Copies szSrc with 'A'..'Z' lowered.
char* CopyLowerCase(const char* szSrc, char* szDest);

// How many bytes of szText a field that holds nMax of them keeps: all of
// them when they fit; else nMax, or fewer where the cut would fall inside a
// well-formed UTF-8 sequence, which is then left out whole.  (A meet text
// is Latin-1, where every byte is a character and such a sequence never
// comes; a text taken from another program may be UTF-8.)
size_t FittingLength(const char* szText, size_t nMax);

// Copies szText into a fixed field of nWidth bytes as CopyFixedText does
// (the rest of the field zero, always terminated), cut at FittingLength.
// True when part of the text was left out.
bool CutFixedText(char* pTarget, const char* szText, size_t nWidth);
template <size_t N>
bool CutFixedText(char (&szTarget)[N], const char* szText) {
    return CutFixedText(szTarget, szText, N);
}

// True when every character is '0'..'9'; the empty text counts as true.
bool IsAllDigits(const char* szText);

// The part of szName between the length of szPrefix and the length of
// szSuffix from its end; empty when nothing is left between them.
char* StripPrefixSuffix(const char* szName, const char* szPrefix, const char* szSuffix, char* szOut);

// One title from several names around their common prefix and suffix:
// "Boys 100 Meter Dash", "Boys 200 Meter Dash" and "Boys 400 Meter Dash" give
// "Boys 100, 200 and 400 Meter Dash"; a single name gives itself. szPrefix
// and szSuffix receive the common parts and need room for the longest name.
// The title is cut to fit nOutSize.
char* JoinNames(const char* const* apszNames, int nCount, char* szOut, size_t nOutSize, char* szPrefix,
                char* szSuffix);
char* JoinNames(const CDataArray<char*>& aNames, char* szOut, size_t nOutSize, char* szPrefix, char* szSuffix,
                CLock* pLock);

// "$%d.%2.2d"; any fraction of a cent rounds up (12.341 gives "$12.35").
// A negative amount is written "-$5.00".
char* FormatMoney(float fAmount, char* szOut);

// ASCII letters and blanks are copied; every other byte, digits included,
// becomes "&#%d;" with its unsigned value. The first form needs
// 6 * strlen(szSrc) + 1 bytes.
char* HtmlEncodeNonAlpha(const char* szSrc, char* szDest);
char* HtmlEncodeNonAlpha(const char* szSrc, char* szDest, size_t nDestSize);
inline char* HtmlEncodeNonAlnum(const char* szSrc, char* szDest) { return HtmlEncodeNonAlpha(szSrc, szDest); }
inline char* HtmlEncodeNonAlnum(const char* szSrc, char* szDest, size_t nDestSize) {
    return HtmlEncodeNonAlpha(szSrc, szDest, nDestSize);
}

// atoi's reading of a text, with numbers beyond int held at its bounds.
int TextToInt(const char* szText);

// Removes blanks, tabs, carriage returns and line feeds from both ends in
// place; returns szText (null for null).
char* TrimWhitespace(char* szText);

// A stored text made safe for one field of a separated line: each byte of
// szFrom becomes the byte at the same place in szTo, and carriage returns
// and line feeds are left out.  A null text gives "".
std::string CleanText(const char* szText, const char* szFrom, const char* szTo);

// printf into a std::string of any length.
std::string FormatString(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
inline std::string CleanText(const char* szText, char cFrom, char cTo) {
    const char szFrom[2] = {cFrom, 0};
    const char szTo[2] = {cTo, 0};
    return CleanText(szText, szFrom, szTo);
}
