// The best mark of a field series: the trials of a jump or throw and the
// attempts of a vertical jumper at the bars.
#include "core/bestmark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event.h"
#include "core/result.h"
#include "core/round.h"

namespace {

// BestTrial ranks a distance above a foul and a foul above a pass, and returns the winning mark
// with its position in the series. Passes without a distance or foul give the no-mark status, and
// a series with nothing usable gives an empty mark.
TEST(BestMarkTest, BestOfTheTrials) {
    struct SCase {
        const char* szWhat;
        std::vector<CMark> aTrials;
        CMark best;
        // Counted from 0; -1 when no trial supplies the result, which includes a series of passes.
        int nTrial;
    };
    // A default mark stands for a trial not yet taken. Alone it leaves the result empty, but next
    // to a pass the result is no mark.
    const CMark none;
    const CMark foul(kMarkFoul, kMarkMetric), pass(kMarkPass, kMarkMetric);
    // English marks count quarter inches and metric ones centimetres, so the marks must be
    // compared as lengths: 960 is 240 inches or 609.6 cm, which beats 605.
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
        // With equal marks only the position shows which one won: 605 and 605 must give 0, not 1.
        EXPECT_EQ(best.m_nTrial, c.nTrial) << c.szWhat;
    }
}

// BestHeight pairs attempts with bars by position and returns the highest bar cleared. With "o",
// "xo", "xxx" at 150, 155 and 160 the second is the last one cleared, so the result is 155. Upper
// and lower case letters count alike.
TEST(BestMarkTest, BestHeightAtTheBars) {
    const std::vector<CMark> aBars = {CMark(150, kMarkMetric), CMark(155, kMarkMetric),
                                      CMark(160, kMarkMetric)};
    struct SCase {
        std::vector<std::string> aAttempts;
        // May be shorter than the attempts: an attempt without a bar adds nothing, so "o", "o"
        // against the single bar 150 gives 150.
        std::vector<CMark> aBars;
        CMark best;
    };
    // Expected once the jumper has an attempt or pass on the card but no height cleared. A card of
    // empty strings gives an empty mark instead.
    const CMark nh(kMarkNoHeight, kMarkMetric);
    // The case with mixed units shows that bars are compared as lengths and not by raw value or
    // position: 240 and 244 quarter inches are 152.4 and 154.94 cm, both below the 155 cm bar
    // between them, although their numbers are larger.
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
        // The attempts are joined only to name the case in the failure message.
        std::string sAttempts;
        for (const std::string& s : c.aAttempts) sAttempts += s + ",";
        EXPECT_TRUE(best.IsSameAs(c.best)) << sAttempts << " " << best.m_nValue << "/" << best.m_nType;
    }
}

// A row's result once its series changed: the best of the series in the
// round's kind, the source word kept, a DNS kept over a series of no
// trial; nothing in a race.
TEST(BestMarkTest, TheResultFollowsTheSeries) {
    CLock lock(nullptr, -1);
    const CMark foul(kMarkFoul, kMarkMetric), pass(kMarkPass, kMarkMetric);
    const CMark dns(kMarkDidNotStart, kMarkMetric);
    struct SCase {
        const char* szWhat;
        int nKind;
        std::vector<CMark> aSeries;
        CMark before;
        // The return value expected from FollowSeries: true only when the row's result is replaced
        // by a different one. With a result of 610 and trials of 610 and 590 the best is still
        // 610, so it is false.
        bool bChanged;
        CMark after;
    };
    // For a vertical event the row holds height marks that match the round's bars by position:
    // 200, 120 and 111 against 150, 155 and 160 give 155, the bar of the second mark, while 111
    // alone gives no height.
    const SCase aCases[] = {
        {"a better trial", ET_HORIZONTAL, {CMark(610, kMarkMetric), foul, CMark(640, kMarkMetric)},
         CMark(610, kMarkMetric), true, CMark(640, kMarkMetric)},
        {"the best taken away", ET_HORIZONTAL, {CMark(600, kMarkMetric), foul, CMark(605, kMarkMetric)},
         CMark(610, kMarkMetric), true, CMark(605, kMarkMetric)},
        {"a worse trial", ET_HORIZONTAL, {CMark(610, kMarkMetric), CMark(590, kMarkMetric)},
         CMark(610, kMarkMetric), false, CMark(610, kMarkMetric)},
        {"fouls and passes", ET_HORIZONTAL, {pass, foul}, CMark(610, kMarkMetric), true, foul},
        {"every trial cleared", ET_HORIZONTAL, {CMark(), CMark()}, CMark(610, kMarkMetric), true, CMark()},
        {"a DNS with no trial", ET_HORIZONTAL, {CMark()}, dns, false, dns},
        {"a DNS who jumped", ET_HORIZONTAL, {CMark(500, kMarkMetric)}, dns, true, CMark(500, kMarkMetric)},
        {"the highest bar cleared", ET_VERTICAL, {CMark(200, kMarkHeight), CMark(120, kMarkHeight),
                                                  CMark(111, kMarkHeight)},
         CMark(150, kMarkMetric), true, CMark(155, kMarkMetric)},
        {"no bar cleared", ET_VERTICAL, {CMark(111, kMarkHeight)}, CMark(), true, CMark(kMarkNoHeight, kMarkNone)},
        {"a race has no series", ET_RUNNING, {CMark(600, kMarkMetric)}, CMark(105000, kMarkTime), false,
         CMark(105000, kMarkTime)},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        CRound round;
        // A new round has no mark lists, so ElementAt(0) creates the first one, and the bars go
        // there. They are set up for every kind, so the horizontal and race cases also show that
        // bars leave those results alone.
        CDataArray<CMark>* pBars = round.m_aMarkLists.ElementAt(0, &lock);
        for (int nBar : {150, 155, 160}) pBars->Add(CMark(nBar, kMarkMetric), &lock);
        CResult row;
        for (const CMark& mark : c.aSeries) row.m_aAttempts.Add(mark, &lock);
        row.m_markResult = c.before;
        // Set after the result is assigned, so that the assigned mark cannot replace it.
        row.m_markResult.m_nSource = kMarkSourceTyped;
        // The row is changed in place, so the result and its source are read back from it below.
        EXPECT_EQ(FollowSeries(c.nKind, round, &row), c.bChanged);
        EXPECT_TRUE(row.m_markResult.IsSameAs(c.after)) << row.m_markResult.m_nValue << "/" << row.m_markResult.m_nType;
        // The expected marks are built without naming a source, so the kept one is checked
        // separately, also where the result itself was replaced or cleared.
        EXPECT_EQ(row.m_markResult.m_nSource, kMarkSourceTyped);
    }
}

}  // namespace
