// Marks: construction, conversion between units and comparison.
#include "core/mark.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/markformat.h"
#include "core/meet.h"

int CMark::Serialize(CFileStream* pFile, bool bLoad, CLock* /*pLock*/) {
    if (!pFile) return 0;
    void* pImage = static_cast<void*>(this);
    return (bLoad ? pFile->Read(pImage, sizeof(CMark)) : pFile->Write(pImage, sizeof(CMark))) ? 1 : 0;
}

char CMark::GetTypeChar() const {
    static const char s_szTypes[] = "iemthw";
    return m_nType >= 0 && m_nType <= 5 ? s_szTypes[m_nType] : 'i';
}

bool CMark::IsInvalid() const {
    return m_nValue == kMarkInvalid || (m_nValue > 0 && (m_nType < 1 || m_nType > 5));
}

// A quarter inch is exactly 0.635 cm.  Both conversions round down, in
// whole numbers: an athlete is never credited with more than was measured.
int QuarterInchesToCm(int nQuarterInches) {
    return static_cast<int>(static_cast<int64_t>(nQuarterInches) * 635 / 1000);
}

int CmToQuarterInches(int nCm) {
    const int64_t n = static_cast<int64_t>(nCm) * 1000 / 635;
    // Centimetres near the top of the range have no quarter-inch twin in
    // 32 bits; keep the largest instead of overflowing.
    return n >= INT_MAX ? INT_MAX : static_cast<int>(n);
}

CMark CMark::ConvertTo(int nTargetType) const {
    CMark result(m_nValue, m_nType);
    if (nTargetType == kMarkEnglish && m_nType == kMarkMetric) {
        result.m_nType = kMarkEnglish;
        if (m_nValue >= 0) result.m_nValue = CmToQuarterInches(m_nValue);
    } else if (nTargetType == kMarkMetric && m_nType == kMarkEnglish) {
        result.m_nType = kMarkMetric;
        if (m_nValue >= 0) result.m_nValue = QuarterInchesToCm(m_nValue);
    }
    return result;
}

namespace {

bool IsDistanceType(int nType) { return nType == kMarkEnglish || nType == kMarkMetric; }

// The two values of the marks, side by side in one measure, exactly; false
// when the marks are of kinds that do not meet (then the type codes order
// them).
bool CommonMeasure(const CMark& left, const CMark& right, int64_t* pLeft, int64_t* pRight) {
    *pLeft = left.m_nValue;
    *pRight = right.m_nValue;
    if (left.m_nType == right.m_nType) return true;
    if (!IsDistanceType(left.m_nType) || !IsDistanceType(right.m_nType)) return false;
    *pLeft = ExactMeasure(left);
    *pRight = ExactMeasure(right);
    return true;
}

}  // namespace

int64_t ExactMeasure(const CMark& mark) {
    if (mark.m_nValue <= 0) return mark.m_nValue;
    return static_cast<int64_t>(mark.m_nValue) * (mark.m_nType == kMarkEnglish ? 127 : 200);
}

bool CMark::EqualAcrossUnits(const CMark& other) const {
    int64_t nLeft, nRight;
    return CommonMeasure(*this, other, &nLeft, &nRight) && nLeft == nRight;
}

bool CMark::BetterAcrossUnits(const CMark& other) const {
    int64_t nLeft, nRight;
    if (!CommonMeasure(*this, other, &nLeft, &nRight)) return m_nType > other.m_nType;
    if (m_nType == kMarkTime && m_nValue > 0 && other.m_nValue > 0) return nLeft < nRight;
    return nLeft > nRight;
}

bool CMark::IsSameAs(const CMark& other) const {
    return m_nValue == other.m_nValue && m_nType == other.m_nType;
}

namespace {

const char* StatusWord(int nValue) {
    static const char* const s_aWords[] = {"FOUL", "NH", "DNF", "FS", "DQ", "PASS", "DNS", "nwi", "NM"};
    return nValue <= -2 && nValue >= -10 ? s_aWords[-nValue - 2] : nullptr;
}

void Copy(char* pBuffer, const char* sz) { snprintf(pBuffer, kMarkTextSize, "%s", sz); }

}  // namespace

char* CMark::Format(char* pBuffer, int nOutputType, int nDigits) const {
    int nOut = nOutputType ? nOutputType : m_nType;
    pBuffer[0] = 0;
    if (m_nValue == 0 && nOut != kMarkWind) return pBuffer;
    if (m_nValue < -1) {
        const char* szWord = StatusWord(m_nValue);
        Copy(pBuffer, szWord ? szWord : "Invalid Request.");
        return pBuffer;
    }
    if (nOut == kMarkMetric && m_nType == kMarkEnglish)
        FormatMetric(m_nValue < 0 ? m_nValue : QuarterInchesToCm(m_nValue), pBuffer);
    else if (nOut == kMarkEnglish && m_nType == kMarkMetric)
        FormatEnglish(m_nValue < 0 ? m_nValue : CmToQuarterInches(m_nValue), pBuffer);
    else if (nOut == kMarkTime && m_nType == kMarkTime) {
        int d = nDigits ? nDigits : m_nDigits;
        if (d > m_nDigits) d = m_nDigits;
        FormatTime(m_nValue, d, pBuffer);
    } else if (nOut == kMarkEnglish && m_nType == kMarkEnglish)
        FormatEnglish(m_nValue, pBuffer);
    else if (nOut == kMarkMetric && m_nType == kMarkMetric)
        FormatMetric(m_nValue, pBuffer);
    else if (nOut == kMarkHeight && m_nType == kMarkHeight)
        FormatHeightAttempts(m_nValue, pBuffer);
    else if (nOut == kMarkWind && (m_nType == kMarkWind || m_nType == kMarkNone))
        FormatWind(m_nValue, pBuffer);
    else
        Copy(pBuffer, "Invalid Request.");
    return pBuffer;
}

char* CMark::FormatPublished(char* pBuffer, int nOutputType) const {
    return Format(pBuffer, nOutputType, kPublishedDigits);
}

char* CMark::FormatHtml(char* pBuffer, int nOutputType) const {
    int nOut = nOutputType ? nOutputType : m_nType;
    bool bDistances =
        (m_nType == kMarkEnglish || m_nType == kMarkMetric) && (nOut == kMarkEnglish || nOut == kMarkMetric);
    if (!bDistances || m_nValue <= 0) return Format(pBuffer, nOutputType, 0);
    if (nOut == kMarkEnglish)
        FormatEnglishHtml(m_nType == kMarkMetric ? CmToQuarterInches(m_nValue) : m_nValue, pBuffer);
    else
        FormatMetric(m_nType == kMarkEnglish ? QuarterInchesToCm(m_nValue) : m_nValue, pBuffer);
    return pBuffer;
}

namespace {

bool StartsWith(const char* szText, const char* szWord) {
    return strncasecmp(szText, szWord, strlen(szWord)) == 0;
}

// The status a typed text names for a mark of the given type, or 0.
int ParseStatusWord(const char* sz, int nType) {
    if (StartsWith(sz, "DNS") || StartsWith(sz, "S") || StartsWith(sz, "DS")) return kMarkDidNotStart;
    if (StartsWith(sz, "DNF") || StartsWith(sz, "DF")) return kMarkDidNotFinish;
    if (StartsWith(sz, "FS")) return kMarkFalseStart;
    if (StartsWith(sz, "F")) return kMarkFoul;
    if (StartsWith(sz, "DQ") || StartsWith(sz, "Q")) return kMarkDisqualified;
    if (StartsWith(sz, "N") && nType != kMarkHeight && nType != kMarkWind) return kMarkNoMark;
    if (StartsWith(sz, "H") && nType != kMarkTime && nType != kMarkHeight && nType != kMarkWind)
        return kMarkNoHeight;
    if (StartsWith(sz, "P") && nType != kMarkTime && nType != kMarkHeight && !strchr(sz, 'h') &&
        !strchr(sz, 'H'))
        return kMarkPass;
    // The entry pages send a wind with its unit letter: "nwiw", "-0.0w".
    if (nType == kMarkWind) {
        std::string sWord(sz);
        if (!sWord.empty() && (sWord.back() == 'w' || sWord.back() == 'W')) sWord.pop_back();
        if (strcasecmp(sWord.c_str(), "nwi") == 0 || sWord == "-0.0") return kMarkNoWindInfo;
    }
    return 0;
}

// The unit a text is entered in: the type asked for, or, for a text entered
// with no type, the unit letter the entry pages put after what was typed
// ("6.05m", "Xe", "-h").  0 when neither says.
int EntryUnit(const char* sz, int nType) {
    if (nType != kMarkNone) return nType;
    const size_t nLen = strlen(sz);
    if (nLen == 0) return kMarkNone;
    switch (sz[nLen - 1]) {
        case 'e':
        case 'E':
            return kMarkEnglish;
        case 'm':
        case 'M':
            return kMarkMetric;
        case 'h':
        case 'H':
            return kMarkHeight;
        default:
            return kMarkNone;
    }
}

// A typed trial as a field card's sign: the text without the unit letter
// (one of szLetters) after it and without the blanks around it.
std::string SignText(const char* sz, const char* szLetters) {
    std::string sSign(sz);
    if (!sSign.empty() && strchr(szLetters, sSign.back())) sSign.pop_back();
    const size_t nFirst = sSign.find_first_not_of(" \t");
    if (nFirst == std::string::npos) return std::string();
    return sSign.substr(nFirst, sSign.find_last_not_of(" \t") - nFirst + 1);
}

// The status a field card's sign names in a jump or a throw: "X" a foul,
// "-" a pass; 0 for any other text.
int DistanceSign(const char* sz) {
    const std::string sSign = SignText(sz, "eEmM");
    if (sSign == "X" || sSign == "x") return kMarkFoul;
    if (sSign == "-") return kMarkPass;
    return 0;
}

// A pass at a height, as the letter "p" of the first attempt.
constexpr int kHeightPass = 300;

}  // namespace

bool CMark::Parse(const char* szText, int nType, int nMode, int nMinSeconds) {
    if (!szText) szText = "";
    const int nUnit = EntryUnit(szText, nType);
    const bool bDistance = nUnit == kMarkEnglish || nUnit == kMarkMetric;
    int nStatus = ParseStatusWord(szText, nType);
    if (!nStatus && bDistance) nStatus = DistanceSign(szText);
    if (nStatus) {
        m_nValue = nStatus;
        m_nType = nType;
        return true;
    }
    // At a height the card's "-" is a pass (its "X" and "O" are the height
    // letters themselves).
    if (nUnit == kMarkHeight && SignText(szText, "hH") == "-") {
        m_nValue = kHeightPass;
        m_nType = kMarkHeight;
        return true;
    }
    m_nValue = kMarkInvalid;
    m_nType = ClassifyMarkText(szText, nType);
    // A distance is never read as a time, a height series or a wind: in a
    // jump or a throw such a mark would rank above every distance.
    if (bDistance && m_nType != kMarkNone && m_nType != kMarkEnglish && m_nType != kMarkMetric) return false;
    switch (m_nType) {
        case kMarkNone:
            m_nValue = 0;
            break;
        case kMarkEnglish:
            m_nValue = ParseEnglish(szText);
            break;
        case kMarkMetric:
            m_nValue = ParseMetric(szText);
            break;
        case kMarkTime: {
            int nDigits = 0;
            m_nValue = ParseTime(szText, &nDigits, nMode, nMinSeconds);
            m_nDigits = nDigits;
            break;
        }
        case kMarkHeight:
            m_nValue = ParseHeightAttempts(szText);
            break;
        case kMarkWind:
            m_nValue = ParseWind(szText);
            break;
        default:
            break;
    }
    return m_nValue != kMarkInvalid;
}

bool CMark::Parse(const char* szText, int nType, const CMeet& meet) {
    return Parse(szText, nType, meet.m_nTimeEntryMode, 0);
}

bool IsReadableMarkText(const char* szText, int nType, int nMode) {
    if (!szText) szText = "";
    CMark mark;
    if (!mark.Parse(szText, nType, nMode, 0)) return false;
    if (mark.m_nValue != 0) return true;
    return strspn(szText, "iIwWtTmMeEhH \t") == strlen(szText);
}
