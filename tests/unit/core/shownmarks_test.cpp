// What every writer shows of a row: the mark in its event's unit, texts
// only where a unit applies, and the wind the mark was made with.
#include "core/shownmarks.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/event.h"
#include "core/result.h"
#include "core/round.h"

namespace {

CMark Wind(int nTenths) { return CMark(nTenths >= 0 ? 1000 + nTenths : -nTenths, kMarkWind); }

TEST(ShownMarksTest, MarksInTheirEventsUnit) {
    struct SCase {
        int nMeasure;
        CMark mark;
        const char* szText;
    };
    const SCase aCases[] = {
        {2, CMark(943, kMarkEnglish), "5.98"},  // 19-07.75 typed in a metric event, rounded down
        {2, CMark(612, kMarkMetric), "6.12"},
        {1, CMark(612, kMarkMetric), "20-00.75"},  // 6.12 m in an English event, rounded down
        {1, CMark(943, kMarkEnglish), "19-07.75"},
        {0, CMark(943, kMarkEnglish), "19-07.75"},  // an event without a measure: as typed
        {0, CMark(612, kMarkMetric), "6.12"},
        {2, CMark(105230, kMarkTime, 3), "10.53"},  // times as published, rounded up
        {2, CMark(224000, kMarkTime, 1), "22.4"},   // a hand time in tenths
        {2, CMark(kMarkFoul, kMarkEnglish), "FOUL"},
        {1, CMark(kMarkDidNotStart, kMarkMetric), "DNS"},
        {2, CMark(), ""},
    };
    for (const SCase& c : aCases) {
        CEvent event;
        event.m_nType = ET_HORIZONTAL;
        event.m_nMeasure = c.nMeasure;
        EXPECT_EQ(EventMarkText(event, c.mark), c.szText) << c.nMeasure << " " << c.mark.m_nValue;
    }
}

TEST(ShownMarksTest, NoTextWhereAUnitDoesNotApply) {
    struct SCase {
        CMark mark;
        int nUnit;
        const char* szText;
    };
    const SCase aCases[] = {
        {CMark(105200, kMarkTime, 2), kMarkMetric, ""},
        {CMark(105200, kMarkTime, 2), kMarkEnglish, ""},
        {CMark(105200, kMarkTime, 2), kMarkTime, "10.52"},
        {CMark(612, kMarkMetric), kMarkTime, ""},
        {CMark(612, kMarkMetric), kMarkHeight, ""},
        {CMark(612, kMarkMetric), kMarkEnglish, "20-00.75"},
        {CMark(120, kMarkHeight), kMarkHeight, "xo"},
        {CMark(120, kMarkHeight), kMarkMetric, ""},
        {CMark(kMarkFoul, kMarkMetric), kMarkHeight, "FOUL"},  // a status reads the same in every unit
        {CMark(kMarkDidNotStart, kMarkTime), kMarkMetric, "DNS"},
        {CMark(-99, kMarkTime), kMarkTime, ""},  // a damaged status
        {Wind(12), kMarkWind, "+1.2"},
        {CMark(), kMarkWind, ""},
        {CMark(612, kMarkMetric), kMarkWind, ""},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(MarkTextIn(c.mark, c.nUnit, kPublishedDigits), c.szText)
            << c.mark.m_nValue << " in " << c.nUnit;
}

// A race row shows its heat's wind; a horizontal jump the wind of the
// attempt that gave its mark; a round measured without wind none at all.
TEST(ShownMarksTest, TheWindAMarkWasMadeWith) {
    CRound round;
    round.m_aHeatWinds.Add(Wind(21), nullptr);
    round.m_aHeatWinds.Add(Wind(-3), nullptr);

    CEvent race;
    race.m_nType = ET_RUNNING;
    race.m_nWind = 1;
    CEvent relay;
    relay.m_nType = ET_RELAY;
    relay.m_nWind = 1;
    CResult row;
    row.m_nHeat = 1;
    row.m_markWind = Wind(5);  // a stray wind of the row is not the heat's
    EXPECT_EQ(RowWind(race, round, row).m_nValue, 3);
    EXPECT_EQ(RowWind(relay, round, row).m_nValue, 3);
    row.m_nHeat = 7;
    EXPECT_EQ(RowWind(race, round, row).m_nValue, 0);  // no wind for that heat
    EXPECT_EQ(round.m_aHeatWinds.GetSize(), 2);

    CEvent jump;
    jump.m_nType = ET_HORIZONTAL;
    jump.m_nMeasure = 2;
    jump.m_nWind = 1;
    struct SCase {
        const char* szWhat;
        std::vector<CMark> aAttempts;
        std::vector<CMark> aWinds;
        CMark mark;
        int nWind;  // the wind's stored value
    };
    const SCase aCases[] = {
        {"the best attempt's wind",
         {CMark(700, kMarkMetric), CMark(719, kMarkMetric)},
         {Wind(10), Wind(24)},
         CMark(719, kMarkMetric),
         1024},
        {"typed in feet",
         {CMark(1133, kMarkEnglish), CMark(700, kMarkMetric)},
         {Wind(24), Wind(10)},
         CMark(1133, kMarkEnglish),
         1024},
        {"of equal best marks the one with the least wind",
         {CMark(719, kMarkMetric), CMark(719, kMarkMetric)},
         {Wind(31), Wind(-2)},
         CMark(719, kMarkMetric),
         2},
        {"an attempt without wind does not count",
         {CMark(719, kMarkMetric)},
         {CMark()},
         CMark(719, kMarkMetric),
         1005},
        {"no attempt gave the mark",
         {CMark(kMarkFoul, kMarkMetric)},
         {Wind(30)},
         CMark(719, kMarkMetric),
         1005},
        {"a height series kept as the mark is none, and has no wind",
         {CMark(100, kMarkHeight)},
         {Wind(30)},
         CMark(100, kMarkHeight),
         0},
    };
    for (const SCase& c : aCases) {
        CResult jumper;
        for (const CMark& m : c.aAttempts) jumper.m_aAttempts.Add(m, nullptr);
        for (const CMark& w : c.aWinds) jumper.m_aAttemptWinds.Add(w, nullptr);
        jumper.m_markResult = c.mark;
        jumper.m_markWind = Wind(5);
        EXPECT_EQ(RowWind(jump, round, jumper).m_nValue, c.nWind) << c.szWhat;
    }

    // The same rows in events measured without wind (a throw, a 400 m):
    // the stored winds are not shown.
    CResult thrower;
    thrower.m_aAttempts.Add(CMark(1450, kMarkMetric), nullptr);
    thrower.m_aAttemptWinds.Add(Wind(24), nullptr);
    thrower.m_markResult = CMark(1450, kMarkMetric);
    thrower.m_markWind = Wind(24);
    CEvent shot = jump;
    shot.m_nWind = 0;
    EXPECT_EQ(RowWind(shot, round, thrower).m_nValue, 0);
    EXPECT_EQ(AttemptWind(shot, round, thrower, 0).m_nValue, 0);
    EXPECT_EQ(AttemptWind(jump, round, thrower, 0).m_nValue, 1024);
    CEvent quarter = race;
    quarter.m_nWind = 0;
    row.m_nHeat = 0;
    EXPECT_EQ(RowWind(quarter, round, row).m_nValue, 0);
    EXPECT_EQ(HeatWind(quarter, round, 0).m_nValue, 0);
    EXPECT_EQ(HeatWind(race, round, 0).m_nValue, 1021);
}

// A round reads its marks in its kind: a jump's or throw's result and
// trials are distances, a high jump's attempts x/o/p series, a race's
// result a time.  Anything else is no mark; a status of another unit keeps
// its word without the unit; a round of no kind takes everything.
TEST(ShownMarksTest, MarksReadInTheirRoundsKind) {
    struct SCase {
        int nTypeBits;
        bool bAttempt;
        CMark stored;
        CMark read;
    };
    const CMark none;
    const CMark jump(605, kMarkMetric), feet(960, kMarkEnglish), series(100, kMarkHeight);
    const CMark time(105200, kMarkTime, 2), wind(1012, kMarkWind);
    const SCase aCases[] = {
        {ET_HORIZONTAL, false, jump, jump},
        {ET_HORIZONTAL, false, feet, feet},
        {ET_HORIZONTAL, false, series, none},
        {ET_HORIZONTAL, false, time, none},
        {ET_HORIZONTAL, false, wind, none},
        {ET_HORIZONTAL, false, CMark(605, kMarkNone), none},  // a value without a unit
        {ET_HORIZONTAL, false, CMark(kMarkInvalid, kMarkMetric), CMark(kMarkInvalid, kMarkMetric)},
        {ET_HORIZONTAL, false, CMark(kMarkInvalid, kMarkHeight), none},
        {ET_HORIZONTAL, false, CMark(kMarkFoul, kMarkMetric), CMark(kMarkFoul, kMarkMetric)},
        {ET_HORIZONTAL, false, CMark(kMarkFoul, kMarkHeight), CMark(kMarkFoul, kMarkNone)},
        {ET_HORIZONTAL, false, CMark(-11, kMarkMetric), none},  // a damaged status
        {ET_HORIZONTAL, false, CMark(0, kMarkHeight), none},
        {ET_HORIZONTAL, true, jump, jump},
        {ET_HORIZONTAL, true, series, none},
        {ET_VERTICAL, false, CMark(180, kMarkMetric), CMark(180, kMarkMetric)},
        {ET_VERTICAL, false, series, none},
        {ET_VERTICAL, true, series, series},
        {ET_VERTICAL, true, jump, none},
        {ET_RUNNING, false, time, time},
        {ET_RUNNING | ET_RELAY, false, time, time},
        {ET_CROSS_COUNTRY, false, time, time},
        {ET_RUNNING, false, jump, none},
        {ET_RUNNING, false, series, none},
        {ET_RUNNING, false, CMark(kMarkDidNotFinish, kMarkTime), CMark(kMarkDidNotFinish, kMarkTime)},
        {0, false, series, series},  // a part of no kind
    };
    for (const SCase& c : aCases) {
        const CMark read =
            c.bAttempt ? AttemptOfRound(c.nTypeBits, c.stored) : ResultOfRound(c.nTypeBits, c.stored);
        EXPECT_TRUE(read.IsSameAs(c.read))
            << c.nTypeBits << (c.bAttempt ? " attempt " : " result ") << c.stored.m_nValue << "/"
            << c.stored.m_nType << ": " << read.m_nValue << "/" << read.m_nType;
        // Read as it stands when it is of the round's kind (or a status).
        const bool bOfRound = IsMarkOfRound(c.nTypeBits, c.stored, c.bAttempt);
        EXPECT_EQ(bOfRound, c.stored.m_nValue == 0 || read.m_nValue != 0)
            << c.nTypeBits << " " << c.stored.m_nValue << "/" << c.stored.m_nType;
    }
}

TEST(ShownMarksTest, WindByTheRoundOrItsPart) {
    CEvent event;
    event.m_nType = ET_RUNNING;
    CRound round;
    EXPECT_FALSE(RoundHasWind(event, round));
    event.m_nWind = 1;
    EXPECT_TRUE(RoundHasWind(event, round));
    event.m_nType = ET_COMBINED;
    round.m_nPartType = ET_HORIZONTAL;
    EXPECT_FALSE(RoundHasWind(event, round));  // a part by its own flag
    EXPECT_EQ(RoundTypeBits(event, round), ET_HORIZONTAL);
    round.m_abPageFlags[0] = 1;
    EXPECT_TRUE(RoundHasWind(event, round));
}

}  // namespace
