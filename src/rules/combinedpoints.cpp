// Combined-event points from the scoring tables.
#include "rules/combinedpoints.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "core/database.h"
#include "core/event.h"
#include "core/mark.h"
#include "core/round.h"

namespace {

constexpr int kPartCodes = 17;

constexpr int kFirstJump = 10;   // HJ, PV, LJ: marks in centimetres
constexpr int kFirstThrow = 13;  // SP, DT, JT, JAV: marks in metres

constexpr const char* kaszPartCodes[kPartCodes] = {"60",  "60H", "100", "100H", "110H", "200", "400", "800", "1000",
                                                   "1500", "HJ", "PV",  "LJ",   "SP",   "DT",  "JT",  "JAV"};

struct SCoefficients {
    double A, B, C;
};

// The coefficients of the IAAF Scoring Tables for Combined Events (2001
// edition): points = A x (B - T)^C for track times T in seconds,
// A x (M - B)^C for jumps in centimetres and throws in metres.  A part the
// tables do not score for that gender is all zero and gives 0 points.
constexpr SCoefficients kaCoefficients[2][kPartCodes] = {
    // Women
    {{0, 0, 0},                  // 60
     {20.0479, 17.0, 1.835},     // 60H
     {17.8570, 21.0, 1.81},      // 100
     {9.23076, 26.7, 1.835},     // 100H
     {0, 0, 0},                  // 110H
     {4.99087, 42.5, 1.81},      // 200
     {1.34285, 91.7, 1.81},      // 400
     {0.11193, 254.0, 1.88},     // 800
     {0, 0, 0},                  // 1000
     {0.02883, 535.0, 1.88},     // 1500
     {1.84523, 75.0, 1.348},     // HJ
     {0.44125, 100.0, 1.35},     // PV
     {0.188807, 210.0, 1.41},    // LJ
     {56.0211, 1.5, 1.05},       // SP
     {12.3311, 3.0, 1.10},       // DT
     {15.9803, 3.8, 1.04},       // JT
     {15.9803, 3.8, 1.04}},      // JAV
    // Men
    {{58.0150, 11.5, 1.81},      // 60
     {20.5173, 15.5, 1.92},      // 60H
     {25.4347, 18.0, 1.81},      // 100
     {0, 0, 0},                  // 100H
     {5.74352, 28.5, 1.92},      // 110H
     {5.8425, 38.0, 1.81},       // 200
     {1.53775, 82.0, 1.81},      // 400
     {0, 0, 0},                  // 800
     {0.08713, 305.5, 1.85},     // 1000
     {0.03768, 480.0, 1.85},     // 1500
     {0.8465, 75.0, 1.42},       // HJ
     {0.2797, 100.0, 1.35},      // PV
     {0.14354, 220.0, 1.40},     // LJ
     {51.39, 1.5, 1.05},         // SP
     {12.91, 4.0, 1.10},         // DT
     {10.14, 7.0, 1.08},         // JT
     {10.14, 7.0, 1.08}},        // JAV
};

}  // namespace

int FindCombinedPartCode(const char* szCode) {
    if (!szCode) return -1;
    for (int i = 0; i < kPartCodes; ++i)
        if (strcasecmp(szCode, kaszPartCodes[i]) == 0) return i;
    return -1;
}

int CombinedEventPointsFormula(int nGenderRow, int nCodeIndex, const CMark* pMark) {
    if (!pMark) return 0;
    int v = pMark->m_nValue;
    if (v < 1) return 0;
    if (pMark->m_nType == 1) v = QuarterInchesToCm(v);
    if (nGenderRow < 0 || nGenderRow > 1 || nCodeIndex < 0 || nCodeIndex >= kPartCodes) return 0;
    const SCoefficients& c = kaCoefficients[nGenderRow][nCodeIndex];
    double dBase;
    if (nCodeIndex < kFirstJump) {
        // Ten-thousandths of a second, rounded up to the hundredth.
        const double dSeconds = static_cast<int>(v / 100.0 + 0.999999) / 100.0;
        dBase = c.B - dSeconds;
    } else if (nCodeIndex < kFirstThrow) {
        dBase = v - c.B;
    } else {
        dBase = v / 100.0 - c.B;
    }
    // Slower than the table's zero, or short of it: no points (and no power
    // of a negative base).
    if (!(dBase > 0.0)) return 0;
    const double dPoints = c.A * std::pow(dBase, c.C);
    if (!(dPoints > 0.0) || dPoints >= 2147483647.0) return 0;
    return static_cast<int>(dPoints);
}

int GetCombinedEventPoints(CDatabase* pDb, int nEventId, int nRound, const CMark* pMark, CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return 0;
    int nRow;
    if (pEvent->m_nGender == 1)
        nRow = 0;
    else if (pEvent->m_nGender == 2)
        nRow = 1;
    else
        return 0;
    char szCode[sizeof pRound->m_szPartCode + 1];
    std::memcpy(szCode, pRound->m_szPartCode, sizeof pRound->m_szPartCode);
    szCode[sizeof pRound->m_szPartCode] = 0;
    const int nIndex = FindCombinedPartCode(szCode);
    if (nIndex < 0) return 0;
    return CombinedEventPointsFormula(nRow, nIndex, pMark);
}
