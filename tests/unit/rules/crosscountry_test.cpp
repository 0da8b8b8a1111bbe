// Cross-country finishes: runners found by bib, status flags, places among
// the counted finishers and team scores within the scoring and displacing
// places.
#include "rules/crosscountry.h"

#include <string>
#include <vector>

#include "core/dbqueryfixture.h"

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

}  // namespace
