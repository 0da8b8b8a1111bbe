// Heat breaks: splitting a seeded order into groups and counting them.
#include "rules/sections.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the splitter and the counter over small marker arrays and compares the results value by
// value. Marker i is the boundary after i competitors, so ten competitors take eleven markers and
// the last one closes the list. The splitter rewrites the array in place: ten by four becomes
// groups of 4, 3 and 3, with soft breaks of 1 at markers 4 and 7 and the end marked 2. The
// counter's test reads such arrays, written out by hand, under three modes.
TEST(Sections, SplitIntoSections) {
    using V = std::vector<int>;
    struct SCase {
        const char* szName;
        V markers;
        int nLimit;
        bool bFillFirst, bSectioned;
        V expected;
    } cases[] = {
        {"ten by four", V(11, 0), 4, false, false, V{0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2}},
        {"ten by four, fill first", V(11, 0), 4, true, false, V{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2}},
        {"hard break keeps both runs", V{0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, 8, false, false,
         V{0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2}},
        {"soft breaks are cleared", V{0, 1, 0, 1, 0, 0}, 8, false, false, V{0, 0, 0, 0, 0, 2}},
        {"no limit", V{0, 1, 0, 0, 0}, 0, false, false, V{0, 0, 0, 0, 2}},
        {"sectioned: first boundary is seeded, end becomes scratch", V(11, 0), 4, false, true,
         V{0, 0, 0, 0, 3, 0, 0, 1, 0, 0, 4}},
        {"sectioned with a seeded break already", V{0, 0, 3, 0, 0, 0, 0, 0, 0}, 2, false, true,
         V{0, 0, 3, 0, 1, 0, 1, 0, 4}},
        {"competitors after a scratch break are not cut", V{0, 0, 0, 4, 0, 0, 0, 0, 0}, 2, false, false,
         V{0, 0, 1, 4, 0, 0, 0, 0, 2}},
        {"run cut inside the second run", V{0, 0, 2, 0, 0, 0, 0, 0}, 2, true, false,
         V{0, 0, 2, 0, 1, 0, 1, 2}},
    };
    // The count passed is that of the markers, one more than the competitors. The breaks are read
    // from the array, as the returned 0 says nothing about them.
    for (auto c : cases) {
        EXPECT_EQ(SplitIntoSections(static_cast<int>(c.markers.size()), c.nLimit, c.markers.data(),
                                    c.bFillFirst, c.bSectioned),
                  0);
        EXPECT_EQ(c.markers, c.expected) << c.szName;
    }
    EXPECT_EQ(SplitIntoSections(0, 4, nullptr, false, true), 0);
}

TEST(Sections, CountSections) {
    using V = std::vector<int>;
    struct SCase {
        V markers;
        // Mode 0 counts all groups, mode 1 those up to the marker 3, mode 2 those between 3 and 4.
        // In {0, 1, 3, 1, 1, 4, 1} two soft breaks lie between 3 and 4, which makes 3 groups.
        int nMode;
        int nCount;
    } cases[] = {
        {V{0, 0, 1, 0, 2}, 0, 3},
        {V{0, 1, 3, 1, 4, 1}, 0, 6},
        {V{0, 1, 3, 1, 4, 1}, 1, 2},
        {V{0, 1, 3, 1, 1, 4, 1}, 2, 3},
        {V{0, 1, 1, 4}, 2, 1},  // no seeded break
        {V{}, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountSections(c.markers.data(), static_cast<int>(c.markers.size()), c.nMode), c.nCount)
            << "mode " << c.nMode;
}

}  // namespace
