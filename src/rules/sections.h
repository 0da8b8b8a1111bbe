// Heat breaks of a seeded order: where one heat (flight, section) ends and
// the next begins, as the seeding page's markers and the seeding set them.
#pragma once

// Break markers of a seeded order (marker 0 before the first competitor,
// marker j after competitor j - 1, the last one the end marker).
enum : int {
    kBreakNone = 0,
    kBreakSoft = 1,
    kBreakHard = 2,
    kBreakSeeded = 3,
    kBreakScratch = 4,
};

// Rewrites the nMarkers break markers so that no group between hard breaks
// holds more than nLimit competitors (nLimit below 1: no limit); returns 0.
int SplitIntoSections(int nMarkers, int nLimit, int* anMarkers, bool bFillFirst, bool bSectioned);

// Counts groups: mode 0 every break, mode 1 the breaks before the first
// seeded break, mode 2 those between the first seeded break and the next
// scratch break.
int CountSections(const int* anMarkers, int nMarkers, int nMode);
