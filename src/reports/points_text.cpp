// The two-cell points texts of the results and team-score tables.
#include "reports/points_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/result.h"

namespace {

// Totals far beyond any meet's points (or not a number) are held where the
// integer conversion stays defined.
float HeldPoints(float fPoints) {
    constexpr float kLimit = 2.0e9f;
    if (std::isnan(fPoints)) return 0.0f;
    if (fPoints > kLimit) return kLimit;
    if (fPoints < -kLimit) return -kLimit;
    return fPoints;
}

// "." and the thousandths in three digits, trailing zeros (and a bare ".")
// removed.
std::string FractionText(int nThousandths) {
    char szFraction[16];
    snprintf(szFraction, sizeof szFraction, ".%03d", nThousandths < 0 ? -nThousandths : nThousandths);
    size_t n = strlen(szFraction);
    while (n > 0 && (szFraction[n - 1] == '0' || szFraction[n - 1] == '.')) --n;
    return std::string(szFraction, n);
}

}  // namespace

SPointsText FormatPoints(float fPoints, bool bNotScoringAsX) {
    SPointsText text;
    if (bNotScoringAsX && fPoints == kNotScoringPoints) {
        text.sInteger.assign(1, 'X');
        return text;
    }
    const float q = HeldPoints(HeldPoints(fPoints) + 0.0005f);
    const int i = static_cast<int>(q);
    text.sFraction = FractionText(static_cast<int>((q - static_cast<float>(i)) * 1000.0f));
    if (i != 0 || !text.sFraction.empty()) text.sInteger = std::to_string(i);
    return text;
}

SPointsText FormatTruncatedPoints(float fPoints) {
    SPointsText text;
    if (fPoints == kNotScoringPoints) {
        text.sInteger.assign(1, 'X');
        return text;
    }
    const float q = HeldPoints(fPoints);
    if (q == 0.0f) return text;
    const int i = static_cast<int>(q);
    text.sInteger = std::to_string(i);
    const float fAbove = q - static_cast<float>(i);
    if (fAbove > 0.0f) text.sFraction = FractionText(static_cast<int>(fAbove * 1000.0f));
    return text;
}
