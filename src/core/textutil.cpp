// Text and file utilities; see textutil.h.
#include "core/textutil.h"

#include <time.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "version.h"

namespace {

// Works on zero-terminated byte strings, with letter and digit tests that know ASCII alone and do
// not depend on the locale. The URL and HTML encoders share one loop, EncodeBytes, and differ in
// the function that encodes a single byte. Several functions write to a buffer whose size they are
// not told, so the caller must provide room for the longest result. JoinNames builds on
// StripPrefixSuffix, and CutFixedText on FittingLength, which avoids splitting a UTF-8 character.
bool IsAsciiAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Seconds and milliseconds come from one clock reading; two readings could fall on either side of
// a full second and not belong together.
int64_t NowMilliseconds(time_t* pSeconds) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    *pSeconds = ts.tv_sec;
    return ts.tv_nsec / 1000000;
}

// Weights of the name and title checks, indexed by the low seven bits of a
// byte. Stored in meet files: never change.
constexpr int kChecksumWeights[128] = {
    2,   68, 101, 94,  112, 91,  78,  124, 16,  106, 77,  58,  100, 7,  104, 86, 8,   116, 34,  28, 14,  52,
    123, 31, 63,  103, 65,  27,  35,  64,  62,  67,  36,  98,  109, 93, 110, 11, 3,   96,  127, 13, 85,  22,
    51,  47, 118, 90,  50,  43,  19,  122, 21,  55,  126, 37,  70,  18, 87,  81, 111, 6,   48,  33, 66,  108,
    119, 49, 61,  53,  84,  46,  107, 59,  89,  9,   40,  117, 38,  5,  114, 60, 105, 0,   56,  82, 95,  54,
    83,  99, 20,  45,  74,  125, 75,  113, 57,  80,  25,  69,  97,  17, 10,  92, 23,  71,  76,  88, 121, 24,
    15,  73, 72,  79,  120, 12,  1,   41,  102, 26,  4,   115, 42,  29, 39,  30, 44,  32};

// Writes the encoded form of one byte for the URL and HTML encoders.
using ByteEncoder = int (*)(unsigned char c, char* szOut);  // returns the length written

// Writes up to four bytes, because ByteToHex also sets a terminator after the two digits. A slash,
// 0x2F, becomes %2f.
int EncodeUrlByte(unsigned char c, char* szOut) {
    if (IsAsciiAlpha(c) || IsAsciiDigit(c)) {
        szOut[0] = static_cast<char>(c);
        return 1;
    }
    if (c == ' ') {
        szOut[0] = '+';
        return 1;
    }
    szOut[0] = '%';
    ByteToHex(c, szOut + 1);
    return 3;
}

// Digits are turned into references too: 5 becomes &#53; with its code 53. The longest form,
// &#255;, has six characters and fits the eight bytes with its terminator.
int EncodeHtmlByte(unsigned char c, char* szOut) {
    if (IsAsciiAlpha(c) || c == ' ') {
        szOut[0] = static_cast<char>(c);
        return 1;
    }
    return std::snprintf(szOut, 8, "&#%d;", c);
}

// Encodes szSrc byte by byte into szDest of nDestSize bytes; a sequence that
// would not fit with the terminator is left out and encoding stops there.
char* EncodeBytes(const char* szSrc, char* szDest, size_t nDestSize, ByteEncoder pEncode) {
    if (szDest == nullptr || nDestSize == 0) return szDest;
    size_t nOut = 0;
    if (szSrc != nullptr) {
        char aSeq[8];
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szSrc); *p; ++p) {
            const size_t nLen = static_cast<size_t>(pEncode(*p, aSeq));
            // The extra 1 keeps room for the terminator. With 4 bytes of room, "a/" in URL form
            // stops after "a", since 1 + 3 + 1 is 5.
            if (nOut + nLen + 1 > nDestSize) break;
            std::memcpy(szDest + nOut, aSeq, nLen);
            nOut += nLen;
        }
    }
    szDest[nOut] = 0;
    return szDest;
}

}  // namespace

int64_t GetTimeTenths() {
    // The base is set once, at the first call, by taking the local time of day off the current
    // time. A first call at 10:00:00 gives 360000 tenths, and the value goes on growing past
    // midnight instead of starting again at 0.
    static const time_t tBase = [] {
        time_t tNow = time(nullptr);
        tm local{};
        localtime_r(&tNow, &local);
        return tNow - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    }();
    time_t tNow = 0;
    const int64_t nMillis = NowMilliseconds(&tNow);
    return static_cast<int64_t>(tNow - tBase) * 10 + nMillis / 100;
}

// Returns the first match, ignoring ASCII case. An empty word finds nothing, unlike strstr, which
// would return the start of the text.
const char* StrStrNoCase(const char* szText, const char* szWord) {
    if (szText == nullptr || szWord == nullptr || *szWord == 0) return nullptr;
    for (const char* p = szText; *p; ++p) {
        size_t i = 0;
        while (szWord[i] && p[i] && ToUpperAscii(p[i]) == ToUpperAscii(szWord[i])) ++i;
        if (szWord[i] == 0) return p;
        if (p[i] == 0) return nullptr;  // the rest is shorter than the word
    }
    return nullptr;
}

char* StrStrNoCase(char* szText, const char* szWord) {
    return const_cast<char*>(StrStrNoCase(static_cast<const char*>(szText), szWord));
}

// Writes at most one byte for each byte read and reads both hex digits before writing, so szDest
// may be szSrc. A percent sign with fewer than two characters after it stays as it is: "%41+b%4"
// becomes "A b%4".
char* UrlDecode(const char* szSrc, char* szDest) {
    if (szSrc == nullptr) return nullptr;
    char* pOut = szDest;
    for (const char* p = szSrc; *p; ++p) {
        if (*p == '%' && p[1] != 0 && p[2] != 0) {
            *pOut++ = static_cast<char>(HexPairToByte(p[1], p[2]));
            p += 2;
        } else if (*p == '+') {
            *pOut++ = ' ';
        } else {
            *pOut++ = *p;
        }
    }
    *pOut = 0;
    return szDest;
}

// Accepts either case of hex letter: '4' and 'a' give 4 * 16 + 10 = 74.
unsigned char HexPairToByte(char cHigh, char cLow) {
    auto digit = [](char c) {
        c = ToUpperAscii(c);
        return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : c - '0';
    };
    return static_cast<unsigned char>(digit(cHigh) * 16 + digit(cLow));
}

// A byte takes three characters at most, so szDest needs three times the source length plus one.
char* UrlEncode(const char* szSrc, char* szDest) {
    return EncodeBytes(szSrc, szDest, (szSrc ? std::strlen(szSrc) : 0) * 3 + 1, EncodeUrlByte);
}

char* UrlEncode(const char* szSrc, char* szDest, size_t nDestSize) {
    return EncodeBytes(szSrc, szDest, nDestSize, EncodeUrlByte);
}

// Needs three bytes at szDest, the terminator included.
char* ByteToHex(unsigned char byValue, char* szDest) {
    static const char kDigits[] = "0123456789abcdef";
    szDest[0] = kDigits[byValue >> 4];
    szDest[1] = kDigits[byValue & 0x0F];
    szDest[2] = 0;
    return szDest;
}

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Replaces byte by byte, so the result has the length of the source, and a two-byte UTF-8 letter
// becomes two underscores. Dots are replaced as well: without blanks kept, "A/B 1.txt" becomes
// "A_B_1_txt".
char* MakeSafeFileName(const char* szSrc, char* szDest, bool bKeepBlanks) {
    char* pOut = szDest;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szSrc); *p; ++p) {
        const bool bKeep = IsAsciiAlpha(*p) || IsAsciiDigit(*p) || (bKeepBlanks && *p == ' ');
        *pOut++ = bKeep ? static_cast<char>(*p) : '_';
    }
    *pOut = 0;
    return szDest;
}

// Splits in place: the fields point into szLine, which must outlive them. The first field is taken
// as it stands, without trimming or unquoting. Once nMax fields are found the last one keeps the
// rest of the line, delimiters included. An empty line still counts as one empty field.
int SplitFields(char** apFields, int nMax, char* szLine, char cDelim) {
    if (szLine == nullptr || nMax < 1) return 0;
    apFields[0] = szLine;
    int nCount = 1;
    char* pSearch = szLine;
    char* pDelim = nullptr;
    while (nCount < nMax && (pDelim = std::strchr(pSearch, cDelim)) != nullptr) {
        *pDelim = 0;
        char* pField = pDelim + 1;
        const char cQuote = (*pField == '"' || *pField == '\'') ? *pField : 0;
        if (cQuote) ++pField;
        while (*pField == ' ') ++pField;
        size_t nLen = std::strlen(pField);
        while (nLen > 0 && pField[nLen - 1] == ' ') pField[--nLen] = 0;
        pSearch = pField;
        if (cQuote == '"') {
            char* pQuote = pField;
            // A doubled quote shrinks to one and the search goes on behind it; a single one ends
            // the field. The line x,"a,""b""",y gives x, then a,"b" and then y.
            while ((pQuote = std::strchr(pQuote, '"')) != nullptr) {
                if (pQuote[1] == '"') {
                    std::memmove(pQuote, pQuote + 1, std::strlen(pQuote + 1) + 1);
                    ++pQuote;
                    continue;
                }
                *pQuote = 0;
                // Looking for the next delimiter only after the closing quote keeps delimiters
                // inside the quotes from splitting the field.
                pSearch = pQuote + 1;
                break;
            }
        }
        apFields[nCount++] = pField;
    }
    return nCount;
}

int SplitFields(char* szLine, char cDelim, int nMax, char** apFields) {
    return SplitFields(apFields, nMax, szLine, cDelim);
}

// Cuts at the first line break of either kind, wherever it stands, so "ab\r\ncd" becomes "ab".
char* StripCrLf(char* szText) {
    if (char* p = std::strchr(szText, '\n')) *p = 0;
    if (char* p = std::strchr(szText, '\r')) *p = 0;
    return szText;
}

// szDest must have room for 32 bytes.
char* GetFileVersion(char* szDest) {
    std::snprintf(szDest, 32, "%s", LORVANE_VERSION_STRING);
    return szDest;
}

// Adds weights without regard to position, so "AB" and "BA" have the same sum. The mask drops the
// high bit: byte 0xC1 weighs the same as 'A', 0x41.
int WeightedChecksum(const char* pText, int nLength) {
    int nSum = 0;
    for (int i = 0; i < nLength; ++i) nSum += kChecksumWeights[static_cast<unsigned char>(pText[i]) & 0x7F];
    return nSum;
}

// Returns a pointer into szPath, not a copy. A path that ends in a separator gives an empty name,
// and one without separators is returned whole.
const char* GetFileNamePart(const char* szPath) {
    const char* pName = szPath;
    for (const char* p = szPath; *p; ++p)
        if (*p == '\\' || *p == '/') pName = p + 1;
    return pName;
}

char* CopyLowerCase(const char* szSrc, char* szDest) {
    size_t i = 0;
    for (; szSrc[i]; ++i) szDest[i] = ToLowerAscii(szSrc[i]);
    szDest[i] = 0;
    return szDest;
}

// Returns how many bytes of szText to keep, at most nMax, without splitting a UTF-8 character. For
// "aé", bytes 61 C3 A9, and nMax 2, the cut falls on A9; the step back finds C3, which needs two
// bytes, and the result is 1.
size_t FittingLength(const char* szText, size_t nMax) {
    const size_t nLength = strnlen(szText, nMax + 1);
    if (nLength <= nMax) return nLength;
    const auto byte = [szText](size_t i) { return static_cast<unsigned char>(szText[i]); };
    const auto isFollowing = [&byte](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (!isFollowing(nMax)) return nMax;
    // The sequence the cut falls in begins at most three bytes before it.
    size_t nStart = nMax;
    while (nStart > 0 && nMax - nStart < 3 && isFollowing(nStart)) --nStart;
    const unsigned char cLead = byte(nStart);
    const size_t nBytes = cLead >= 0xC2 && cLead <= 0xDF   ? 2
                          : cLead >= 0xE0 && cLead <= 0xEF ? 3
                          : cLead >= 0xF0 && cLead <= 0xF4 ? 4
                                                           : 0;
    // Without a valid lead byte, or with the character complete before the cut, there is nothing
    // to keep together and the plain byte limit stands.
    if (nBytes == 0 || nStart + nBytes <= nMax) return nMax;
    // Whole only when every byte it needs follows (the terminator does not).
    for (size_t i = nStart + 1; i < nStart + nBytes; ++i)
        if (!isFollowing(i)) return nMax;
    return nStart;
}

// Fills a fixed-width field and returns true when text was lost: "Anna" in width 4 is stored as
// "Ann". The zeros up to the full width end the text and remove what the field held before. Width
// 0 writes nothing and reports a loss for any text that is not empty.
bool CutFixedText(char* pTarget, const char* szText, size_t nWidth) {
    const char* szSource = szText != nullptr ? szText : "";
    if (nWidth == 0) return *szSource != 0;
    const size_t nKeep = FittingLength(szSource, nWidth - 1);
    // Read before the move, which may overwrite the source when the two overlap.
    const bool bCut = szSource[nKeep] != 0;
    if (nKeep > 0) std::memmove(pTarget, szSource, nKeep);
    std::memset(pTarget + nKeep, 0, nWidth - nKeep);
    return bCut;
}

// An empty text passes, so a caller that needs a number must test for that itself.
bool IsAllDigits(const char* szText) {
    for (const char* p = szText; *p; ++p)
        if (!IsAsciiDigit(static_cast<unsigned char>(*p))) return false;
    return true;
}

// Uses just the lengths of the prefix and suffix and does not compare them with the name, so the
// caller must know that they match. szOut may be szName, thanks to memmove.
char* StripPrefixSuffix(const char* szName, const char* szPrefix, const char* szSuffix, char* szOut) {
    const size_t nName = std::strlen(szName);
    const size_t nPrefix = std::strlen(szPrefix);
    const size_t nSuffix = std::strlen(szSuffix);
    if (nPrefix + nSuffix >= nName) {
        szOut[0] = 0;
        return szOut;
    }
    const size_t nMiddle = nName - nPrefix - nSuffix;
    std::memmove(szOut, szName + nPrefix, nMiddle);
    szOut[nMiddle] = 0;
    return szOut;
}

// Joins names around the words they share. "Girls 50 Free" and "Girls 100 Free" share "Girls " and
// " Free", which gives "Girls 50 and 100 Free"; three or more names get commas before the last
// "and". The shared parts are also handed back in szPrefix and szSuffix.
char* JoinNames(const char* const* apszNames, int nCount, char* szOut, size_t nOutSize, char* szPrefix,
                char* szSuffix) {
    if (nOutSize == 0) return szOut;
    szOut[0] = 0;
    szPrefix[0] = 0;
    szSuffix[0] = 0;
    if (nCount < 1) return szOut;
    // Names that are all the same make that one name, not "X and ".
    bool bAllSame = true;
    for (int n = 1; n < nCount && bAllSame; ++n) bAllSame = std::strcmp(apszNames[n], apszNames[0]) == 0;
    if (bAllSame) nCount = 1;

    // Common prefix, cut back to a word boundary.
    std::string sPrefix = apszNames[0];
    for (int n = 1; n < nCount; ++n) {
        const char* szName = apszNames[n];
        size_t i = 0;
        while (i < sPrefix.size() && szName[i] == sPrefix[i]) ++i;
        if (i == sPrefix.size()) continue;
        // Stays 0 when the matching part holds no blank, which leaves no prefix. "Boys 100" and
        // "Boys 150" match up to "Boys 1", which is cut back to "Boys ".
        size_t nCut = 0;
        for (size_t j = i; j > 0; --j) {
            if (sPrefix[j - 1] == ' ') {
                nCut = j;
                break;
            }
        }
        sPrefix.resize(nCut);
    }

    // Common suffix, moved forward to its first blank.
    std::string sSuffix = apszNames[0];
    for (int n = 1; n < nCount; ++n) {
        const std::string sName = apszNames[n];
        size_t t = 0;
        while (t < sSuffix.size() && t < sName.size() &&
               sSuffix[sSuffix.size() - 1 - t] == sName[sName.size() - 1 - t])
            ++t;
        if (t == sSuffix.size()) continue;
        const std::string sTail = sSuffix.substr(sSuffix.size() - t);
        // What stands before the first blank is the end of a differing word: of the common tail "0
        // Free", " Free" is kept.
        const size_t nBlank = sTail.find(' ');
        sSuffix = nBlank == std::string::npos ? std::string() : sTail.substr(nBlank);
    }
    // For a single name the prefix already holds it whole; keeping the suffix too would print it
    // twice.
    if (nCount < 2 || sSuffix == sPrefix) sSuffix.clear();

    // Both parts start as the first name and can only shrink, so each buffer needs that name's
    // length plus one.
    std::memcpy(szPrefix, sPrefix.c_str(), sPrefix.size() + 1);
    std::memcpy(szSuffix, sSuffix.c_str(), sSuffix.size() + 1);

    std::string sTitle = sPrefix;
    for (int n = 0; n < nCount; ++n) {
        std::string sMiddle(std::strlen(apszNames[n]) + 1, '\0');
        StripPrefixSuffix(apszNames[n], szPrefix, szSuffix, sMiddle.data());
        sTitle += sMiddle.c_str();
        if (n < nCount - 2)
            sTitle += ", ";
        else if (n == nCount - 2)
            sTitle += " and ";
    }
    sTitle += sSuffix;
    std::snprintf(szOut, nOutSize, "%s", sTitle.c_str());
    return szOut;
}

char* JoinNames(const CDataArray<char*>& aNames, char* szOut, size_t nOutSize, char* szPrefix, char* szSuffix,
                CLock* pLock) {
    CLock lock(pLock, -1);
    std::vector<const char*> apszNames;
    for (int i = 0; i < aNames.GetSize(); ++i) apszNames.push_back(*aNames.GetAt(i));
    // An empty list arrives with count 0, and the other form then returns before it reads the
    // array.
    return JoinNames(apszNames.data(), static_cast<int>(apszNames.size()), szOut, nOutSize, szPrefix,
                     szSuffix);
}

char* FormatMoney(float fAmount, char* szOut) {
    double dAmount = fAmount;
    const bool bNegative = dAmount < 0;
    if (bNegative) dAmount = -dAmount;
    double dCents = dAmount * 100.0 + 0.99;
    // The negated test also catches a value that is not a number, which becomes 0; the cast below
    // is undefined for such values and for ones too large.
    if (!(dCents < 9.0e15)) dCents = dCents > 0 ? 9.0e15 : 0;  // huge or not a number
    const long long nCents = static_cast<long long>(dCents);
    // The sign needs at least one cent, so a tiny negative amount does not print as minus zero.
    std::sprintf(szOut, "%s$%lld.%2.2lld", bNegative && nCents > 0 ? "-" : "", nCents / 100, nCents % 100);
    return szOut;
}

// Six characters is the longest reference, so szDest needs six times the source length plus one.
char* HtmlEncodeNonAlpha(const char* szSrc, char* szDest) {
    return EncodeBytes(szSrc, szDest, (szSrc ? std::strlen(szSrc) : 0) * 6 + 1, EncodeHtmlByte);
}

char* HtmlEncodeNonAlpha(const char* szSrc, char* szDest, size_t nDestSize) {
    return EncodeBytes(szSrc, szDest, nDestSize, EncodeHtmlByte);
}

// Moves the remaining text to the front, so the returned pointer is the one passed in. A text of
// blanks alone becomes empty.
char* TrimWhitespace(char* szText) {
    if (szText == nullptr) return nullptr;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t nLen = std::strlen(szText);
    while (nLen > 0 && isSpace(szText[nLen - 1])) --nLen;
    size_t nStart = 0;
    while (nStart < nLen && isSpace(szText[nStart])) ++nStart;
    std::memmove(szText, szText + nStart, nLen - nStart);
    szText[nLen - nStart] = 0;
    return szText;
}

// Takes the leading number and ignores what follows: "12abc" gives 12, and a text without a number
// gives 0. Values beyond the int range become the nearest limit.
int TextToInt(const char* szText) {
    const long nValue = strtol(szText, nullptr, 10);
    return nValue < INT_MIN ? INT_MIN : nValue > INT_MAX ? INT_MAX : static_cast<int>(nValue);
}

// Replaces each character listed in szFrom by the one at the same position in szTo, which must be
// at least as long. A replacement is not looked up again, so "ab" to "ba" swaps the letters and
// turns "abc" into "bac". Null text gives an empty result.
std::string CleanText(const char* szText, const char* szFrom, const char* szTo) {
    // One table lookup per character: the timing files run every name
    // through here on each change.
    unsigned char aMap[256];
    for (int c = 0; c < 256; ++c) aMap[c] = static_cast<unsigned char>(c);
    for (const char* f = szFrom + strlen(szFrom); f-- != szFrom;)  // the first listed wins
        aMap[static_cast<unsigned char>(*f)] = static_cast<unsigned char>(szTo[f - szFrom]);
    std::string s;
    const char* p = szText ? szText : "";
    s.reserve(strlen(p));
    for (; *p; ++p) {
        // Line breaks are dropped before the table is used, so listing them in szFrom has no
        // effect.
        if (*p == '\r' || *p == '\n') continue;
        s += static_cast<char>(aMap[static_cast<unsigned char>(*p)]);
    }
    return s;
}

std::string FormatString(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int n = vsnprintf(nullptr, 0, szFormat, args);
    va_end(args);
    std::string s;
    // A format error gives a negative length and so an empty string.
    if (n > 0) {
        s.resize(static_cast<size_t>(n));
        vsnprintf(s.data(), s.size() + 1, szFormat, again);
    }
    va_end(again);
    return s;
}
