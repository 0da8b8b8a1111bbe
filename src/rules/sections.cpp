// Heat breaks: splitting a seeded order into groups and counting them.
#include "rules/sections.h"

// Divides a seeded order into groups by rewriting its break markers in place, and counts groups
// from such markers. Earlier soft breaks are dropped and worked out anew, while stronger ones
// bound the groups and splitting stops at the first scratch break.
int SplitIntoSections(int nMarkers, int nLimit, int* anMarkers, bool bFillFirst, bool bSectioned) {
    const int m = nMarkers;
    if (m > 0 && anMarkers[m - 1] != kBreakScratch) anMarkers[m - 1] = kBreakHard;

    bool bSeededPending = false;
    if (bSectioned) {
        bool bHasScratch = false, bHasSeeded = false;
        for (int i = 0; i < m; ++i) {
            bHasScratch |= anMarkers[i] == kBreakScratch;
            bHasSeeded |= anMarkers[i] == kBreakSeeded;
        }
        if (!bHasScratch && m > 0) anMarkers[m - 1] = kBreakScratch;
        bSeededPending = !bHasSeeded;
    }

    int s = 0;
    while (s < m && anMarkers[s] != kBreakScratch) {
        int e = s + 1;
        for (; e < m && anMarkers[e] < kBreakHard; ++e)
            if (anMarkers[e] == kBreakSoft) anMarkers[e] = kBreakNone;
        const int nLen = e - s;
        if (nLimit >= 1 && nLen > nLimit) {
            // Rounded up: 10 competitors with a limit of 4 make 3 groups, of 4, 4 and 2 when
            // filling first, else 4, 3 and 3.
            const int k = (nLen + nLimit - 1) / nLimit;
            int nPos = s;
            for (int g = 0; g < k - 1; ++g) {
                const int nSize = bFillFirst ? nLimit : nLen / k + (g < nLen % k ? 1 : 0);
                nPos += nSize;
                // Only the first break added to a sectioned order without a seeded break becomes
                // one.
                anMarkers[nPos] = bSeededPending ? kBreakSeeded : kBreakSoft;
                bSeededPending = false;
            }
        }
        s = e;
    }
    return 0;
}

int CountSections(const int* anMarkers, int nMarkers, int nMode) {
    int nCount = 1;
    int i = 0;
    if (nMode == 2) {
        while (i < nMarkers && anMarkers[i] != kBreakSeeded) ++i;
        if (i >= nMarkers) return 1;
        ++i;  // start after the first seeded break
    }
    for (; i < nMarkers; ++i) {
        if (nMode == 1 && anMarkers[i] == kBreakSeeded) break;
        if (nMode == 2 && anMarkers[i] == kBreakScratch) break;
        // Each break opens one more group: in mode 2, markers 0 1 0 4 after the seeded break give
        // 2.
        if (anMarkers[i] > 0) ++nCount;
    }
    return nCount;
}
