// The two-cell points texts of the results and team-score tables.
#include "reports/points_text.h"

#include <cmath>
#include <cstdio>

SPointsText FormatPoints(float fPoints, bool bNotScoringAsX) {
    SPointsText text;
    if (bNotScoringAsX && fPoints == -1.0f) {
        text.sInteger = "X";
        return text;
    }
    // Totals far beyond any meet's points (or not a number) are held where
    // the integer conversion stays defined.
    constexpr float kLimit = 2.0e9f;
    float q = std::isnan(fPoints) ? 0.0f : fPoints + 0.0005f;
    if (q > kLimit) q = kLimit;
    if (q < -kLimit) q = -kLimit;
    const int i = static_cast<int>(q);
    const int f = static_cast<int>((q - static_cast<float>(i)) * 1000.0f);

    char szFraction[16];
    snprintf(szFraction, sizeof szFraction, ".%03d", f < 0 ? -f : f);
    text.sFraction = szFraction;
    while (!text.sFraction.empty() && (text.sFraction.back() == '0' || text.sFraction.back() == '.'))
        text.sFraction.pop_back();
    if (i != 0 || !text.sFraction.empty()) text.sInteger = std::to_string(i);
    return text;
}
