// Points as the results and team-score tables show them: an integer text
// and a fraction text in two cells, so that the points line up on the
// decimal point ("10", "2" ".5", "0" ".333").
#pragma once

#include <string>

struct SPointsText {
    std::string sInteger;   // empty for no points
    std::string sFraction;  // "." and up to three digits, or empty
};

// The texts of a points value.  Computed in single precision: q = points +
// 0.0005, i = q truncated, f = (q - i) x 1000 truncated; the fraction is
// "." and f in three digits with trailing "0" and "." removed; the integer
// text is i, or empty when i is 0 and the fraction is empty.  With
// bNotScoringAsX, -1.0 (a row that does not score for its team) gives "X".
SPointsText FormatPoints(float fPoints, bool bNotScoringAsX);

// The announcer's points: nothing for 0; "X" for a row that does not score
// for its team (-1.0), as the results page shows it; else the integer part
// truncated toward zero and "." with the thousandths of the part above it
// truncated, trailing zeros removed (2.5 gives "2" ".5", and 2.3f, held as
// 2.2999999, gives "2" ".299").
SPointsText FormatTruncatedPoints(float fPoints);
