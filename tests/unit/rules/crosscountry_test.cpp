// Cross-country finishes: runners found by bib, status flags, places among
// the counted finishers and team scores within the scoring and displacing
// places.
#include "rules/crosscountry.h"

#include <string>
#include <vector>

#include "core/dbqueryfixture.h"
#include "rules/roundscoring.h"
#include "rules/teamstandings.h"

namespace {

class CrossCountryTest : public CDbQueryFixture {
protected:
    CrossCountryTest() {
        m_db.GetBibRanges() = "100-201";
        m_pRace = AddEvent("5000 Meter Run", "5K", 1, ET_CROSS_COUNTRY);
    }

    CAthlete* Runner(const char* szBib, CTeam* pTeam, bool bEntered = true) {
        CAthlete* p = AddAthlete("A", szBib, 1, pTeam ? pTeam->m_nId : 0, szBib);
        if (bEntered) Enter(p, m_pRace);
        m_db.ParseBibRanges(&m_lock);  // the bib table knows the new bib
        return p;
    }

    // One finish line as typed: a bib and a time in ten-thousandths.
    void Finish(int nBib, int nTime) {
        CResult row;
        row.m_nBib = nBib;
        row.m_markResult = Time(nTime);
        m_pRace->GetRound(0, &m_lock)->m_aResults.Add(row, &m_lock);
    }

    // Each line as "place/points/status/bib of its runner".
    std::vector<std::string> Lines() {
        ScoreFinishLines(&m_db, m_pRace, m_pRace->GetRound(0, &m_lock), &m_lock);
        std::vector<std::string> aOut;
        const CRound* pRound = m_pRace->GetRound(0, &m_lock);
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
            const CResult* pRow = pRound->m_aResults.GetAt(i);
            const CAthlete* pRunner = m_db.GetAthlete(pRow->m_nAthleteId, &m_lock);
            aOut.push_back(std::to_string(pRow->m_nPlace) + "/" + std::to_string(static_cast<int>(pRow->m_fPoints)) +
                           "/" + std::to_string(pRow->m_nFinishStatus) + "/" + (pRunner ? pRunner->m_szBib : "-"));
        }
        return aOut;
    }

    CEvent* m_pRace;
};

TEST_F(CrossCountryTest, StatusPlacesAndTeamScores) {
    m_pRace->m_nCcScoringPlaces = 2;
    m_pRace->m_nCcDisplacingPlaces = 2;
    CTeam* pAlpha = AddTeam("Alpha");
    CTeam* pBeta = AddTeam("Beta");
    CTeam* pGuests = AddTeam("Guests");
    pGuests->m_nNonScoring = 1;
    Runner("101", pAlpha);
    Runner("102", pAlpha);
    Runner("103", pAlpha);
    Runner("104", pBeta);
    Runner("105", pGuests);
    Runner("106", pBeta, false);  // entered in no race here
    const int anLines[][2] = {{101, 1500}, {104, 1510}, {101, 1520}, {102, 1400},
                              {105, 1530}, {106, 1540}, {103, 1550}, {999, 1560}};
    for (const auto& line : anLines) Finish(line[0], line[1]);
    const std::vector<std::string> aWant = {
        "1/1/1/101",
        "2/0/1/104",   // Beta has a single counted runner: no score
        "0/0/8/101",   // the runner's second line: a duplicate, uncounted
        "3/2/17/102",  // faster than the line above: flagged, still counted
        "4/0/1/105",   // a non-scoring team's runner is placed but scores nothing
        "0/0/4/106",   // not entered in the race
        "5/0/1/103",   // Alpha's third runner is beyond the two displacing places
        "0/0/2/-",     // no athlete holds the bib
    };
    EXPECT_EQ(Lines(), aWant);
    // Worked out again from the lines alone: the same answer.
    EXPECT_EQ(Lines(), aWant);
}

// A team needs its scoring places' count of runners; its runners up to the
// displacing places score, in finish order over every scoring team.
TEST_F(CrossCountryTest, ScoringAndDisplacingPlaces) {
    m_pRace->m_nCcScoringPlaces = 1;
    m_pRace->m_nCcDisplacingPlaces = 1;
    CTeam* pAlpha = AddTeam("Alpha");
    CTeam* pBeta = AddTeam("Beta");
    Runner("101", pAlpha);
    Runner("102", pAlpha);
    Runner("103", pBeta);
    Runner("104", nullptr);  // unattached: placed, no score
    int nTime = 1000;
    for (int nBib : {104, 101, 102, 103}) Finish(nBib, nTime += 10);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1/0/1/104", "2/1/1/101", "3/0/1/102", "4/2/1/103"}));
}

// A cross-country race and a road race take the same path: the runner each
// line names is found by bib whenever the race is scored, and its place is
// its finish order.  A road race has no team places: its rows' points are
// place points, from the meet's table (10, 8, 6, ...).
class RaceKindTest : public CrossCountryTest, public testing::WithParamInterface<int32_t> {
protected:
    RaceKindTest() { m_pRace->m_nType = GetParam(); }

    // A line's runner and its points: the team place a cross-country race
    // gives, the place points of a road race.
    std::string Line(const char* szBib, int nTeamPlace, int nPlacePoints) const {
        return std::string(szBib) + "/" +
               std::to_string(GetParam() == ET_CROSS_COUNTRY ? nTeamPlace : nPlacePoints);
    }
    // The bib of the runner a line names, "-" for none.
    std::string RunnerBib(const CResult& row) {
        const CAthlete* pRunner = m_db.GetAthlete(row.m_nAthleteId, &m_lock);
        return pRunner ? pRunner->m_szBib : "-";
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, RaceKindTest, testing::Values(ET_CROSS_COUNTRY, ET_ROAD),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(info.param == ET_ROAD ? "RoadRace" : "CrossCountry");
                         });

// A race scored once is kept while what its scoring reads stays: the
// runner each bib names, whether that runner is entered, and its team.
// Each of them changing scores the race again.
TEST_P(RaceKindTest, WhatTheBibsNameScoresTheRaceAgain) {
    m_pRace->m_nCcScoringPlaces = 1;
    m_pRace->m_nCcDisplacingPlaces = 1;
    CTeam* pAlpha = AddTeam("Alpha");
    CTeam* pBeta = AddTeam("Beta");
    CAthlete* pFirst = Runner("101", pAlpha);
    CAthlete* pSecond = Runner("102", pAlpha);
    CAthlete* pThird = Runner("103", pBeta);
    Finish(101, 10000);
    Finish(103, 20000);
    auto race = [&] {
        CLock::NoteContentChange();  // a change: the scoring kept before is looked at again
        std::vector<std::string> aOut;
        const CDataArray<CResult*> aRows = ScoreRound(&m_db, m_pRace->m_nId, 0, &m_lock);
        for (int i = 0; i < aRows.GetSize(); ++i) {
            const CResult* pRow = *aRows.GetAt(i);
            aOut.push_back(RunnerBib(*pRow) + "/" +
                           std::to_string(static_cast<int>(pRow->m_fPoints)));
        }
        return aOut;
    };
    EXPECT_EQ(race(), (std::vector<std::string>{Line("101", 1, 10), Line("103", 2, 8)}));
    // Bib 101 given to the second runner.
    CopyFixedText(pFirst->m_szBib, "150", sizeof pFirst->m_szBib);
    CopyFixedText(pSecond->m_szBib, "101", sizeof pSecond->m_szBib);
    m_db.ParseBibRanges(&m_lock);
    const std::vector<std::string> aSwapped = race();
    EXPECT_EQ(aSwapped, (std::vector<std::string>{Line("101", 1, 10), Line("103", 2, 8)}));
    EXPECT_EQ(m_pRace->GetRound(0, &m_lock)->m_aResults.GetAt(0)->m_nAthleteId, pSecond->m_nId);
    // The third runner's team made non-scoring: no team place, no points.
    pBeta->m_nNonScoring = 1;
    EXPECT_EQ(race(), (std::vector<std::string>{Line("101", 1, 10), Line("103", 0, -1)}));
    // The third runner's entry taken away: no finisher of this race, and a
    // line the race waits for (a road race gives no points meanwhile).
    pThird->RemoveEntry(m_pRace->m_nId, &m_lock);
    EXPECT_EQ(race(), (std::vector<std::string>{Line("101", 1, 0)}));
}

// The finish order decides, not the times: a line timed faster than the
// one before it, and lines without a time, keep their place; lines that
// count no finisher are left out.
TEST_P(RaceKindTest, TheRaceIsPlacedInFinishOrder) {
    CTeam* pAlpha = AddTeam("Alpha");
    for (const char* szBib : {"101", "102", "103"}) Runner(szBib, pAlpha);
    Finish(101, 0);
    Finish(150, 0);  // nobody's bib
    Finish(102, 20000);
    Finish(103, 10000);
    const CDataArray<CResult*> aRows = ScoreRound(&m_db, m_pRace->m_nId, 0, &m_lock);
    std::vector<std::string> aGot;
    for (int i = 0; i < aRows.GetSize(); ++i) {
        const CResult* pRow = *aRows.GetAt(i);
        aGot.push_back(RunnerBib(*pRow) + " " +
                       std::to_string(pRow->m_nPlace) + " " + std::to_string(pRow->m_nHeatPlace));
    }
    EXPECT_EQ(aGot, (std::vector<std::string>{"101 1 1", "102 2 2", "103 3 3"}));
}

// The race of the team-score cases: 25 finishers, in finish order, of the
// teams A, B, C (five runners or more), D (four runners), the non-scoring
// team N and one unattached runner U.  Team places (scoring 5, displacing
// 7): A 1 3 5 8 11 (14) (16), its eighth runner none; B 2 4 6 7 9 (12);
// C 10 13 15 17 18, its fourth runner pushed behind A's seventh.  A and B
// both score 28; B's sixth runner is ahead of A's.
class CrossCountryTeamsTest : public CrossCountryTest {
protected:
    CrossCountryTeamsTest() {
        for (const char* szName : {"A", "B", "C", "D", "N"}) m_apTeams.push_back(AddTeam(szName));
        m_apTeams.back()->m_nNonScoring = 1;
        int nBib = 100;
        int nTime = 15000000;
        for (const char c : std::string("ABAUBDABNBABDCABCADCACCAD")) {
            CTeam* pTeam = c == 'U' ? nullptr : m_apTeams[static_cast<size_t>(c - 'A' < 4 ? c - 'A' : 4)];
            Runner(std::to_string(++nBib).c_str(), pTeam);
            Finish(nBib, nTime += 10000);
        }
    }

    // Each scored team as "place team score: team places", each incomplete
    // one as "team: runners of scoring places".
    std::vector<std::string> Teams() {
        std::vector<std::string> aOut;
        for (const SCrossCountryTeam& team : GetCrossCountryTeams(&m_db, m_pRace->m_nId, &m_lock)) {
            if (team.IsIncomplete()) {
                EXPECT_TRUE(team.m_anPlaces.empty() && team.m_nScore == 0) << team.m_pTeam->m_szName;
                aOut.push_back(std::string(team.m_pTeam->m_szName) + ": " + std::to_string(team.m_nRunners) +
                               " of " + std::to_string(team.m_nScorers));
                continue;
            }
            std::string s = std::to_string(team.m_nPlace) + " " + team.m_pTeam->m_szName + " " +
                            std::to_string(team.m_nScore) + ":";
            for (int nPlace : team.m_anPlaces) s += " " + std::to_string(nPlace);
            aOut.push_back(s);
        }
        return aOut;
    }

    std::vector<CTeam*> m_apTeams;
};

TEST_F(CrossCountryTeamsTest, LowestSumWinsAndTheTieBreakerDecides) {
    struct SCase {
        const char* szWhat;
        int nScoring, nDisplacing, nTieBreaker;
        std::vector<std::string> aWant;
    };
    const std::string sA = "A 28: 1 3 5 8 11 14 16";
    const std::string sB = "B 28: 2 4 6 7 9 12";
    const std::string sC = "C 73: 10 13 15 17 18";
    // D's four runners are too few for five scoring places: D stands last,
    // without a score.
    const std::string sD = "D: 4 of 5";
    const SCase aCases[] = {
        {"the event editor's defaults: 5, 7, the 6th runner", 0, 0, 0, {"1 " + sB, "2 " + sA, "3 " + sC, sD}},
        {"the 6th runner", 5, 7, 6, {"1 " + sB, "2 " + sA, "3 " + sC, sD}},
        {"no tie-breaker: the tie stays", 5, 7, 0, {"1 " + sA, "1 " + sB, "3 " + sC, sD}},
        {"each runner in turn: A's first is ahead", 5, 7, -1, {"1 " + sA, "2 " + sB, "3 " + sC, sD}},
        {"the 7th runner: B has none", 5, 7, 7, {"1 " + sA, "2 " + sB, "3 " + sC, sD}},
        {"the 8th runner: neither has one", 5, 7, 8, {"1 " + sA, "1 " + sB, "3 " + sC, sD}},
        // Six displacing places: A's seventh no longer pushes C back.
        {"six displacing places", 5, 6, 6,
         {"1 B 28: 2 4 6 7 9 12", "2 A 28: 1 3 5 8 11 14", "3 C 71: 10 13 15 16 17", sD}},
        // Four scoring and displacing places: the four-runner team scores
        // too, its runners taking team places from the others.
        {"four scoring places", 4, 4, 0,
         {"1 A 19: 1 3 6 9", "2 B 21: 2 4 7 8", "3 D 44: 5 10 13 16", "4 C 52: 11 12 14 15"}},
        // Six scoring places: only A (eight runners) and B (six) score, and
        // tie; C's five and D's four neither score nor displace and stand
        // incomplete in the order of their first runners (D 6th, C 14th).
        {"six scoring places", 6, 7, 0,
         {"1 A 39: 1 3 5 8 10 12 13", "1 B 39: 2 4 6 7 9 11", "D: 4 of 6", "C: 5 of 6"}},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        m_pRace->m_nCcScoringPlaces = c.nScoring;
        m_pRace->m_nCcDisplacingPlaces = c.nDisplacing;
        m_pRace->m_nCcTieBreaker = c.nTieBreaker;
        EXPECT_EQ(Teams(), c.aWant);
    }
}

TEST_F(CrossCountryTeamsTest, RunnersWithoutATeamPlace) {
    ScoreRound(&m_db, m_pRace->m_nId, 0, &m_lock);
    // Finish place, team place: the unattached runner (4th), the
    // non-scoring team's (9th), D's four runners and A's eighth take a
    // finish place and no team place.
    const CRound* pRound = m_pRace->GetRound(0, &m_lock);
    std::string sGot;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        const CResult* pRow = pRound->m_aResults.GetAt(i);
        sGot += std::to_string(pRow->m_nPlace) + ":" + std::to_string(static_cast<int>(pRow->m_fPoints)) + " ";
    }
    EXPECT_EQ(sGot,
              "1:1 2:2 3:3 4:0 5:4 6:0 7:5 8:6 9:0 10:7 11:8 12:9 13:0 14:10 15:11 16:12 17:13 18:14 19:0 20:15 "
              "21:16 22:17 23:18 24:0 25:0 ");
}

// A cross-country race scores its own teams: nothing of it reaches the
// meet's standings.  A complete road race books its finishers' place
// points there, in finish order and timed or not, with no scorer limit:
// A 10 + 6 + 3, B 8 + 5 + 2 + 1, D 4; the unattached runner (4th) and
// N's (9th, "X") score for no team and take no place's points.  While a
// line counts no runner the road race gives no points and is named as
// waiting for it; a cleared line waits for nothing.
TEST_F(CrossCountryTeamsTest, OnlyARoadRaceGoesIntoTheStandings) {
    m_db.m_nScoringIndiPerTeam = 2;  // a limit for field and running events
    m_pRace->GetRound(0, &m_lock)->m_aResults.GetAt(1)->m_markResult = CMark();  // B's first: no time yet
    struct SRace {
        std::string sPoints;     // each finisher's points
        std::string sStandings;  // "place team points;"
        int nEvents;
        std::string sWaiting;  // "rows without a mark;" once a line counts nobody
    };
    const std::string sTeamPlaces = "1 2 3 0 4 0 5 6 0 7 8 9 0 10 11 12 13 14 0 15 16 17 18 0 0 ";
    const std::pair<int32_t, SRace> aKinds[] = {
        {ET_CROSS_COUNTRY, {sTeamPlaces, "", 0, ""}},
        {ET_ROAD,
         {"10 8 6 0 5 4 3 2 -1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ", "1 A 19; 2 B 16; 3 D 4; ", 1, "1;"}},
    };
    auto standings = [&] {
        std::string s;
        for (const STeamStanding& standing : GetTeamStandings(&m_db, 0, 0, &m_lock))
            s += std::to_string(standing.m_nPlace) + " " + standing.m_pTeam->m_szName + " " +
                 std::to_string(static_cast<int>(standing.m_fPoints)) + "; ";
        return s;
    };
    auto waiting = [&] {
        std::string s;
        for (const SWaitingEvent& event : GetWaitingEvents(&m_db, 0, 0, &m_lock)) {
            EXPECT_EQ(event.m_nEventId, m_pRace->m_nId);
            s += std::to_string(event.m_nRowsWithoutMark) + ";";
        }
        return s;
    };
    for (const auto& [nKind, want] : aKinds) {
        SCOPED_TRACE(nKind);
        m_pRace->m_nType = nKind;
        CLock::NoteContentChange();  // a change: the race is scored again
        const CDataArray<CResult*> aRows = ScoreRound(&m_db, m_pRace->m_nId, 0, &m_lock);
        ASSERT_EQ(aRows.GetSize(), 25);
        std::string sPoints;
        for (int i = 0; i < aRows.GetSize(); ++i) {
            EXPECT_EQ((*aRows.GetAt(i))->m_nPlace, i + 1);
            sPoints += std::to_string(static_cast<int>((*aRows.GetAt(i))->m_fPoints)) + " ";
        }
        EXPECT_EQ(sPoints, want.sPoints);
        EXPECT_EQ(standings(), want.sStandings);
        EXPECT_EQ(CountScoredEvents(&m_db, 0, 0, &m_lock), want.nEvents);
        EXPECT_EQ(waiting(), "");
    }
    Finish(0, 0);    // a line cleared
    Finish(999, 0);  // nobody's bib
    for (const auto& [nKind, want] : aKinds) {
        SCOPED_TRACE(nKind);
        m_pRace->m_nType = nKind;
        CLock::NoteContentChange();
        EXPECT_EQ(standings(), "");
        EXPECT_EQ(CountScoredEvents(&m_db, 0, 0, &m_lock), 0);
        EXPECT_EQ(waiting(), want.sWaiting);
        for (CTeam* pTeam : m_apTeams) EXPECT_EQ(pTeam->m_aScores.GetSize(), 0) << pTeam->m_szName;
    }
}

}  // namespace
