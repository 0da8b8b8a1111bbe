// Mark writers and parsers.
//
// The parsers read with sscanf in fixed shapes; a shape counts only when
// every one of its conversions is filled.  Numbers are read as long long and
// combined in 64 bits, so an absurd entry becomes -1 instead of wrapping
// into another value (or into a status code).
#include "core/markformat.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/mark.h"
#include "core/textutil.h"

namespace {

constexpr size_t kParseCopy = 128;

// A parser's working copy: the first 128 characters of the input.
struct SCopy {
    char sz[kParseCopy + 1];
    explicit SCopy(const char* szText) { snprintf(sz, sizeof(sz), "%s", szText ? szText : ""); }
};

// Cuts the text at the first cFirst or, if none, the first cSecond.
void CutAt(char* sz, char cFirst, char cSecond) {
    char* p = strchr(sz, cFirst);
    if (!p) p = strchr(sz, cSecond);
    if (p) *p = 0;
}

// A unit parser's result: -1 when out of the range a mark can hold.
// sscanf saturates a huge number at LLONG_MAX; sums of such numbers are
// formed in 128 bits so nothing overflows before the range check.
using Wide = __int128;
int Clamp(Wide n) { return n < -1 || n > INT32_MAX ? -1 : static_cast<int>(n); }

char* Put(char* pBuffer, const char* sz) {
    snprintf(pBuffer, kMarkTextSize, "%s", sz);
    return pBuffer;
}

}  // namespace

// ---- writers ----

char* FormatMetric(int nCm, char* pBuffer) {
    if (nCm < 0) return Put(pBuffer, "Invalid.");
    snprintf(pBuffer, kMarkTextSize, "%d.%2.2d", nCm / 100, nCm % 100);
    return pBuffer;
}

char* FormatEnglish(int nQuarterInches, char* pBuffer) {
    if (nQuarterInches < 0) return Put(pBuffer, "Invalid.");
    int nFeet, nInches, nQuarters;
    SplitQuarterInches(nQuarterInches, &nFeet, &nInches, &nQuarters);
    if (nFeet >= 51 && nQuarters == 0)
        snprintf(pBuffer, kMarkTextSize, "%d-%2.2d", nFeet, nInches);
    else
        snprintf(pBuffer, kMarkTextSize, "%d-%2.2d.%2.2d", nFeet, nInches, nQuarters * 25);
    return pBuffer;
}

char* FormatEnglishHtml(int nQuarterInches, char* pBuffer) {
    if (nQuarterInches < 0) return Put(pBuffer, "Invalid.");
    static const char* const s_aFractions[] = {"", "&frac14;", "&frac12;", "&frac34;"};
    int nFeet, nInches, nQuarters;
    SplitQuarterInches(nQuarterInches, &nFeet, &nInches, &nQuarters);
    snprintf(pBuffer, kMarkTextSize, "%d'%d%s\"", nFeet, nInches, s_aFractions[nQuarters]);
    return pBuffer;
}

char* FormatTime(int nValue, int nDigits, char* pBuffer) {
    if (nValue < 0) return Put(pBuffer, "Invalid.");
    if (nDigits < 0) nDigits = 0;
    if (nDigits > 4) nDigits = 4;
    int nHours = nValue / 36000000;
    int nRest = nValue % 36000000;
    int nMinutes = nRest / 600000;
    nRest %= 600000;
    int nSeconds = nRest / 10000;
    int nFraction = nRest % 10000;
    int nPrecision = 4;
    if (nValue % 10 == 0) {
        if (nValue % 100 != 0) {
            nPrecision = 3;
            nFraction /= 10;
        } else {
            nPrecision = 2;
            nFraction /= 100;
        }
    }
    static const int s_aPowers[] = {1, 10, 100, 1000, 10000};
    while (nPrecision > nDigits && nDigits != 0) {
        // Dropping a digit always rounds up.
        nFraction = (nFraction + 9) / 10;
        --nPrecision;
        if (nFraction >= s_aPowers[nPrecision]) {
            nFraction = 0;
            if (++nSeconds == 60) {
                nSeconds = 0;
                if (++nMinutes == 60) {
                    nMinutes = 0;
                    ++nHours;
                }
            }
        }
    }
    while (nPrecision < nDigits) {
        nFraction *= 10;
        ++nPrecision;
    }
    if (nHours == 0 && nMinutes == 0)
        snprintf(pBuffer, kMarkTextSize, "%d.%*.*d", nSeconds, nPrecision, nPrecision, nFraction);
    else if (nHours == 0)
        snprintf(pBuffer, kMarkTextSize, "%d:%2.2d.%*.*d", nMinutes, nSeconds, nPrecision, nPrecision,
                 nFraction);
    else
        snprintf(pBuffer, kMarkTextSize, "%d:%2.2d:%2.2d.%*.*d", nHours, nMinutes, nSeconds, nPrecision,
                 nPrecision, nFraction);
    return pBuffer;
}

void FormatHeightAttempts(int nCode, char* pBuffer) {
    pBuffer[0] = 0;
    if (nCode < 0 || nCode > 999) {
        Put(pBuffer, "(invalid)");
        return;
    }
    int aDigits[3] = {nCode / 100, nCode / 10 % 10, nCode % 10};
    for (int d : aDigits) {
        if (d >= 4) {
            Put(pBuffer, "(invalid)");
            return;
        }
    }
    int n = 0;
    for (int d : aDigits) {
        if (d == 0) break;
        pBuffer[n++] = " xop"[d];
    }
    pBuffer[n] = 0;
}

char* FormatWind(int nWind, char* pBuffer) {
    if (nWind == kMarkNoWindInfo) return Put(pBuffer, "nwi");
    if (nWind == 0) return Put(pBuffer, "");
    if (nWind < 0) return Put(pBuffer, "Invalid.");
    int n = nWind % 1000;
    snprintf(pBuffer, kMarkTextSize, "%c%d.%d", nWind < 1000 ? '-' : '+', n / 10, n % 10);
    return pBuffer;
}

// ---- parsers ----

int ParseMetric(const char* szText) {
    SCopy copy(szText);
    char* sz = copy.sz;
    CutAt(sz, 'm', 'M');
    // Trailing blanks are not part of the mark.
    size_t nLen = strlen(sz);
    while (nLen > 0 && (sz[nLen - 1] == ' ' || sz[nLen - 1] == '\t')) sz[--nLen] = 0;
    if (!*sz) return 0;
    if (!IsDigitChar(*sz) && *sz != '.') return 0;
    const char* pPoint = strchr(sz, '.');
    long long nMetres = 0;
    if (pPoint) {
        // Centimetres are the first two digits after the point (one digit
        // counts tens); further digits are dropped, cutting to the
        // centimetre below as distances are recorded.
        const char* pFraction = pPoint + 1;
        if (*pFraction) {
            if (!IsDigitChar(pFraction[0])) return -1;
            int nEnd = -1;
            if (*sz != '.' && (sscanf(sz, "%lld%n", &nMetres, &nEnd) != 1 || sz + nEnd != pPoint)) return -1;
            int nCm = (pFraction[0] - '0') * 10;
            if (IsDigitChar(pFraction[1])) nCm += pFraction[1] - '0';
            return Clamp(Wide(nMetres) * 100 + nCm);
        }
    }
    if (sscanf(sz, "%lld", &nMetres) != 1) return -1;
    return Clamp(Wide(nMetres) * 100);
}

namespace {

// A fraction of an inch typed as 5 means one half.
Wide QuartersOfFraction(long long nFraction) { return Wide(nFraction == 5 ? 50 : nFraction) / 25; }

}  // namespace

int ParseEnglish(const char* szText) {
    SCopy copy(szText);
    char* sz = copy.sz;
    CutAt(sz, 'e', 'E');
    if (!*sz) return 0;
    if (!IsDigitChar(*sz) && *sz != '-' && *sz != '.') return 0;
    long long a = 0, b = 0, c = 0;
    char ch = 0;
    if (sscanf(sz, "%lld.%lld", &a, &b) == 2) return Clamp(Wide(a) * 4 + QuartersOfFraction(b));
    if (sscanf(sz, "%lld%c%lld.%lld", &a, &ch, &b, &c) == 4)
        return Clamp(Wide(a) * 48 + Wide(b) * 4 + QuartersOfFraction(c));
    if (sscanf(sz, "%lld%c%lld", &a, &ch, &b) == 3) return Clamp(Wide(a) * 48 + Wide(b) * 4);
    if (sscanf(sz, "%lld%c", &a, &ch) == 2) return Clamp(Wide(a) * (ch == '"' ? 4 : 48));
    size_t nLen = strlen(sz);
    if (nLen <= 3) return sscanf(sz, "%lld", &a) == 1 ? Clamp(Wide(a) * 48) : -1;
    // Packed digits: feet, inches and hundredths of an inch.
    long long nFeet = 0, nInches = 0, nFraction = 0;
    int nRead = 0;
    switch (nLen) {
        case 4:
            nRead = sscanf(sz, "%2lld%2lld", &nInches, &nFraction) + 1;
            break;
        case 5:
            nRead = sscanf(sz, "%1lld%2lld%2lld", &nFeet, &nInches, &nFraction);
            break;
        case 6:
            nRead = sscanf(sz, "%2lld%2lld%2lld", &nFeet, &nInches, &nFraction);
            break;
        case 7:
            nRead = sscanf(sz, "%3lld%2lld%2lld", &nFeet, &nInches, &nFraction);
            break;
        default:
            return -1;
    }
    if (nRead != 3) return -1;
    return Clamp(Wide(nFeet) * 48 + nInches * 4 + nFraction / 25);
}

int ParseHeightAttempts(const char* szText) {
    SCopy copy(szText);
    const char* sz = copy.sz;
    const char* pH = strchr(sz, 'h');
    if (!pH) pH = strchr(sz, 'H');
    if (pH ? pH - sz > 3 : strlen(sz) >= 4) return -1;
    static const int s_aWeights[] = {100, 10, 1};
    int nResult = 0;
    for (int i = 0; i < 3 && sz[i]; ++i) {
        char c = sz[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == 'O' || c == '0') {
            nResult += 2 * s_aWeights[i];
            break;
        }
        if (c == 'P') {
            nResult += 3 * s_aWeights[i];
            break;
        }
        if (c == 'X') nResult += s_aWeights[i];
    }
    return nResult;
}

int ParseWind(const char* szText) {
    SCopy copy(szText);
    const char* sz = copy.sz;
    while (*sz == ' ' || *sz == '\t') ++sz;
    if (!IsDigitChar(*sz) && *sz != '+' && *sz != '-' && *sz != '.') return 0;
    long long nBase = 1000;
    if (*sz == '+') {
        ++sz;
    } else if (*sz == '-') {
        nBase = 0;
        ++sz;
    }
    long long nWhole = 0;
    if (*sz != '.' && sscanf(sz, "%lld", &nWhole) != 1) return 0;
    if (nWhole > INT32_MAX || nWhole < -INT32_MAX) return -1;
    while (IsDigitChar(*sz)) ++sz;
    // The reading in tenths: its fraction beyond the tenths (up to six
    // digits) rounds the wind up, towards the positive: +2.03 is +2.1 and
    // -2.03 is -2.0.
    long long nTenths = 0, nBeyond = 0;
    if (*sz == '.') {
        ++sz;
        if (IsDigitChar(*sz)) nTenths = *sz++ - '0';
        for (int i = 0; i < 5 && IsDigitChar(*sz); ++i, ++sz) nBeyond = nBeyond * 10 + (*sz - '0');
    }
    long long nReading = Wide(nWhole) * 10 + nTenths;
    if (nBase != 0 && nBeyond > 0) ++nReading;
    // A reading that rounds to nothing in the negative is a calm +0.0 (no
    // stored value tells -0.0 from "no wind").
    if (nBase == 0 && nReading == 0) nBase = 1000;
    return Clamp(nBase + nReading);
}

namespace {

// The fraction of a second from the digits at pDigits: up to four, weights
// 1000, 100, 10 and 1, stopping at the first non-digit.
long long FractionDigits(const char* pDigits) {
    static const int s_aWeights[] = {1000, 100, 10, 1};
    long long n = 0;
    for (int i = 0; i < 4 && IsDigitChar(pDigits[i]); ++i) n += (pDigits[i] - '0') * s_aWeights[i];
    return n;
}

// Digits-only times: the shape for each packing mode and length, and what
// each number is (h hours, m minutes, s seconds, c hundredths, t tenths).
struct SPackedTime {
    int nMode;
    size_t nLen;
    const char* szFormat;
    const char* szFields;
};
const SPackedTime g_aPackedTimes[] = {
    {2, 3, "%1lld%2lld", "sc"},
    {2, 4, "%2lld%2lld", "sc"},
    {2, 5, "%1lld%2lld%2lld", "msc"},
    {2, 6, "%2lld%2lld%2lld", "msc"},
    {2, 7, "%1lld%2lld%2lld%2lld", "hmsc"},
    {2, 8, "%2lld%2lld%2lld%2lld", "hmsc"},
    {1, 3, "%2lld%1lld", "st"},
    {1, 4, "%1lld%2lld%1lld", "mst"},
    {1, 5, "%2lld%2lld%1lld", "mst"},
    {1, 6, "%1lld%2lld%2lld%1lld", "hmst"},
    {1, 7, "%2lld%2lld%2lld%1lld", "hmst"},
    {0, 3, "%1lld%2lld", "ms"},
    {0, 4, "%2lld%2lld", "ms"},
    {0, 5, "%1lld%2lld%2lld", "hms"},
    {0, 6, "%2lld%2lld%2lld", "hms"},
};

// Reads a digits-only time by the packing mode into h, m, s and the
// fraction in ten-thousandths; false when the mode has no shape for the
// length.
bool ParsePackedTime(const char* sz, int nMode, long long& h, long long& m, long long& s, long long& f,
                     int* pDigits) {
    size_t nLen = strlen(sz);
    if (nLen == 0 || nMode < 0 || nMode > 2) return false;
    const char* szFormat = "%lld";
    const char* szFields = "s";
    if (nLen > 2) {
        szFormat = nullptr;
        for (const SPackedTime& p : g_aPackedTimes)
            if (p.nMode == nMode && p.nLen == nLen) {
                szFormat = p.szFormat;
                szFields = p.szFields;
            }
        if (!szFormat) return false;
    }
    long long v[4] = {0, 0, 0, 0};
    int nFields = static_cast<int>(strlen(szFields));
    if (sscanf(sz, szFormat, &v[0], &v[1], &v[2], &v[3]) != nFields) return false;
    for (int i = 0; i < nFields; ++i) {
        switch (szFields[i]) {
            case 'h':
                h = v[i];
                break;
            case 'm':
                m = v[i];
                break;
            case 's':
                s = v[i];
                break;
            case 'c':
                f = v[i] * 100;
                break;
            case 't':
                f = v[i] * 1000;
                break;
        }
    }
    *pDigits = nMode;
    return true;
}

}  // namespace

namespace {

// A decimal comma, as officials of many countries write a time: "10,52" is
// 10.52 s.  Only the text's one comma, after a digit and followed by exactly
// two digits and nothing more, with no point elsewhere; every other comma
// stays a separator ("10,5" is 10:05).
char* DecimalComma(char* sz) {
    char* pComma = strchr(sz, ',');
    if (!pComma || pComma == sz || !IsDigitChar(pComma[-1]) || strchr(pComma + 1, ',') || strchr(sz, '.'))
        return nullptr;
    if (!IsDigitChar(pComma[1]) || !IsDigitChar(pComma[2]) || pComma[3] != 0) return nullptr;
    return pComma;
}

}  // namespace

int ParseTime(const char* szText, int* pDigits, int nMode, int nMinSeconds) {
    int nDummy = 0;
    if (!pDigits) pDigits = &nDummy;
    *pDigits = 0;
    SCopy copy(szText);
    char* sz = copy.sz;
    CutAt(sz, 'T', 't');
    if (char* pComma = DecimalComma(sz)) {
        *pComma = '.';
        return ParseTime(sz, pDigits, nMode, nMinSeconds);
    }
    size_t nLen = strlen(sz);
    if (nLen > 0 && sz[nLen - 1] == '.' && strchr(sz, '.') == sz + nLen - 1) sz[--nLen] = 0;

    long long h = 0, m = 0, s = 0, f = 0;
    char c1 = 0, c2 = 0;
    char szFraction[kParseCopy + 1];
    int nPoint = -1;  // where the fraction's digits begin
    int nSeparators = 0;  // of the shape that matched: 2 h:m:s, 1 m:s
    if (sscanf(sz, "%lld%c%lld%c%lld.%n%128s", &h, &c1, &m, &c2, &s, &nPoint, szFraction) == 6) {
        nSeparators = 2;
    } else if (h = m = s = 0, nPoint = -1,
               sscanf(sz, "%lld%c%lld.%n%128s", &m, &c1, &s, &nPoint, szFraction) == 4) {
        nSeparators = 1;
    } else if (h = m = s = 0, nPoint = -1, sscanf(sz, "%lld.%n%128s", &s, &nPoint, szFraction) == 2) {
    } else if (h = m = s = 0, nPoint = -1, sscanf(sz, ".%n%128s", &nPoint, szFraction) == 1) {
    } else if (h = m = s = 0, nPoint = -1, sscanf(sz, "%lld%c%lld%c%lld", &h, &c1, &m, &c2, &s) == 5) {
        nSeparators = 2;
    } else if (h = m = s = 0, sscanf(sz, "%lld%c%lld", &m, &c1, &s) == 3) {
        nSeparators = 1;
    } else if (h = m = s = 0, IsAllDigits(sz)) {
        if (!ParsePackedTime(sz, nMode, h, m, s, f, pDigits)) return 0;
    } else {
        return 0;
    }
    if (nPoint >= 0) {
        // The fraction is read from the point that the shape matched, so
        // 4.05.3 (a keypad without a colon) is 4:05.3.
        size_t nAfter = strlen(sz + nPoint);
        *pDigits = nAfter > 4 ? 4 : static_cast<int>(nAfter);
        f = FractionDigits(sz + nPoint);
    }
    if (h == 0 && Wide(m) * 60 + s < nMinSeconds && szText && strchr(szText, '.')) {
        SCopy colons(szText);
        for (char* p = colons.sz; *p; ++p)
            if (*p == '.') *p = ':';
        return ParseTime(colons.sz, pDigits, nMode, nMinSeconds);
    }
    // After a minute separator seconds run to 59, and after an hour
    // separator minutes too: "1:60.00" is no time.
    if (nSeparators >= 1 && s >= 60) return -1;
    if (nSeparators == 2 && m >= 60) return -1;
    return Clamp(Wide(h) * 36000000 + Wide(m) * 600000 + Wide(s) * 10000 + f);
}

int ClassifyMarkText(const char* szText, int nType) {
    if (nType == kMarkTime || nType == kMarkHeight || nType == kMarkWind) return nType;
    if (!szText) return nType;
    if (strchr(szText, ':')) return kMarkTime;
    if (*szText && strchr("xopXOP", *szText)) return kMarkHeight;
    for (const char* p = szText; *p; ++p) {
        switch (*p) {
            case 'M':
            case 'm':
                return kMarkMetric;
            case 'E':
            case 'e':
            case '-':
            case '\'':
            case '"':
                return kMarkEnglish;
            case 'T':
            case 't':
                return kMarkTime;
            case 'H':
            case 'h':
                return kMarkHeight;
            case 'W':
            case 'w':
                return kMarkWind;
            default:
                break;
        }
    }
    return nType;
}

int FeetInchesToQuarterInches(int nFeet, int nInches, int nQuarters) {
    return nFeet * 48 + nInches * 4 + nQuarters;
}

void SplitQuarterInches(int nQuarterInches, int* pFeet, int* pInches, int* pQuarters) {
    *pFeet = nQuarterInches / 48;
    *pInches = nQuarterInches % 48 / 4;
    *pQuarters = nQuarterInches % 4;
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

namespace {

bool FirstThreeHave(const char* szText, const char* szSet) {
    if (!szText) return false;
    for (int i = 0; i < 3 && szText[i]; ++i)
        if (strchr(szSet, szText[i])) return true;
    return false;
}

}  // namespace

bool HasClearOrMiss(const char* szText) { return FirstThreeHave(szText, "xoXO"); }

bool HasClearance(const char* szText) { return FirstThreeHave(szText, "oO"); }

bool HasTurnAtHeight(const char* szText) { return FirstThreeHave(szText, "xoXOpP-"); }
