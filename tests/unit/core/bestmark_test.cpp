// The best mark of a field series: the trials of a jump or throw and the
// attempts of a vertical jumper at the bars.
#include "core/bestmark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BestMarkTest, BestOfTheTrials) {
    struct SCase {
        const char* szWhat;
        std::vector<CMark> aTrials;
        CMark best;
        int nTrial;
    };
    const CMark none;
    const CMark foul(kMarkFoul, kMarkMetric), pass(kMarkPass, kMarkMetric);
    const SCase aCases[] = {
        {"the longest", {CMark(600, kMarkMetric), foul, CMark(605, kMarkMetric)}, CMark(605, kMarkMetric), 2},
        {"in either unit", {CMark(960, kMarkEnglish), CMark(605, kMarkMetric)}, CMark(960, kMarkEnglish), 0},
        {"of equal marks the first",
         {CMark(605, kMarkMetric), CMark(605, kMarkMetric)},
         CMark(605, kMarkMetric),
         0},
        {"a distance above a foul", {foul, CMark(120, kMarkMetric)}, CMark(120, kMarkMetric), 1},
        {"a foul above a pass", {pass, foul, pass}, foul, 1},
        {"passes alone: no mark", {pass, none, pass}, CMark(kMarkNoMark, kMarkMetric), -1},
        {"nothing yet", {none, none}, none, -1},
        {"no trial at all", {}, none, -1},
        // Kept by older pages: a height series and a time rank above every
        // distance by their unit; they are no trials.
        {"a height series is no trial",
         {CMark(600, kMarkMetric), CMark(100, kMarkHeight)},
         CMark(600, kMarkMetric),
         0},
        {"a time is no trial", {CMark(105200, kMarkTime, 2), foul}, foul, 1},
        {"an unreadable trial is none", {CMark(kMarkInvalid, kMarkMetric)}, none, -1},
        {"a status of another unit is still one",
         {CMark(kMarkFoul, kMarkHeight), pass},
         CMark(kMarkFoul, kMarkNone),
         0},
    };
    for (const SCase& c : aCases) {
        const SBestTrial best = BestTrial(c.aTrials);
        EXPECT_TRUE(best.m_mark.IsSameAs(c.best))
            << c.szWhat << ": " << best.m_mark.m_nValue << "/" << best.m_mark.m_nType;
        EXPECT_EQ(best.m_nTrial, c.nTrial) << c.szWhat;
    }
}

TEST(BestMarkTest, BestHeightAtTheBars) {
    const std::vector<CMark> aBars = {CMark(150, kMarkMetric), CMark(155, kMarkMetric),
                                      CMark(160, kMarkMetric)};
    struct SCase {
        std::vector<std::string> aAttempts;
        std::vector<CMark> aBars;
        CMark best;
    };
    const CMark nh(kMarkNoHeight, kMarkMetric);
    const SCase aCases[] = {
        {{"o", "xo", "xxx"}, aBars, CMark(155, kMarkMetric)},
        {{"XO", "P", "XXX"}, aBars, CMark(150, kMarkMetric)},
        {{"p", "o", "xxx"}, aBars, CMark(155, kMarkMetric)},
        {{"xxx", "", ""}, aBars, nh},
        {{"p", "p", "p"}, aBars, nh},                                      // passed every bar: no height
        {{"-", "-", "-"}, aBars, nh},                                      // the card's passes
        {{"", "", ""}, aBars, CMark()},                                    // no turn yet
        {{"o", "o"}, {CMark(150, kMarkMetric)}, CMark(150, kMarkMetric)},  // a bar of no known height
        {{"o"}, {CMark(100, kMarkHeight)}, nh},                            // a bar that is no height
        {{"o", "o", "o"},
         {CMark(240, kMarkEnglish), CMark(155, kMarkMetric), CMark(244, kMarkEnglish)},
         CMark(155, kMarkMetric)},  // 155 cm is above 5-00 and 5-01
    };
    for (const SCase& c : aCases) {
        const CMark best = BestHeight(c.aAttempts, c.aBars, kMarkMetric);
        std::string sAttempts;
        for (const std::string& s : c.aAttempts) sAttempts += s + ",";
        EXPECT_TRUE(best.IsSameAs(c.best)) << sAttempts << " " << best.m_nValue << "/" << best.m_nType;
    }
}

}  // namespace
