// A hand-adjusted seeding grid: what it moves, adds and removes, and the
// grids refused whole because they would put two competitors in one box.
#include "rules/seedadjust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dbqueryfixture.h"
#include "core/entrytally.h"

namespace {

class SeedAdjustRuleTest : public CDbQueryFixture {
protected:
    // A 100 m in 8 lanes: R1..R4 in heat 0 lanes 0..3, R5 and R6 in heat 1
    // lanes 0 and 1; R7 entered but not seeded.
    SeedAdjustRuleTest() {
        m_pRace = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
        for (int i = 0; i < 7; ++i) {
            CAthlete* p = AddAthlete(("R" + std::to_string(i + 1)).c_str(), "O'Brien");
            Enter(p, m_pRace, Time(120000 + i));
            if (i < 6) AddRow(m_pRace, 0, p->m_nId, CMark(), i / 4, i % 4);
            m_an.push_back(p->m_nId);
        }
    }

    // Who a case names: 1..7 R1..R7, 0 nobody, 99 an id that names nobody.
    int Id(int nWho) const { return nWho == 99 ? 999999 : nWho == 0 ? 0 : m_an[static_cast<size_t>(nWho) - 1]; }
    std::string Who(int nId) const {
        for (size_t i = 0; i < m_an.size(); ++i)
            if (m_an[i] == nId) return "R" + std::to_string(i + 1);
        return "#" + std::to_string(nId);
    }

    // The round's rows ("R1 0/2") and scratched entries ("R7x"), in order.
    std::string State(CEvent* pEvent) {
        std::string s;
        const CRound* pRound = pEvent->GetRound(0, &m_lock);
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
            const CResult* pRow = pRound->m_aResults.GetAt(i);
            s += Who(pRow->m_nAthleteId) + " " + std::to_string(pRow->m_nHeat) + "/" +
                 std::to_string(pRow->m_nLane) + " ";
        }
        for (int nId : m_an)
            if (const CEntry* p = m_db.GetEntry(nId, m_pRace->m_nId, 0, &m_lock); p && p->m_nScratched)
                s += Who(nId) + "x ";
        return s;
    }

    static std::string ClashText(const SGridClash& clash) {
        std::string s = std::to_string(clash.nHeat) + "/" + std::to_string(clash.nLane) + ":";
        for (const std::string& sName : clash.asNames) s += " " + sName;
        return s;
    }

    CEvent* m_pRace = nullptr;
    std::vector<int> m_an;
};

TEST_F(SeedAdjustRuleTest, GridsAppliedOrRefusedWhole) {
    struct SBox {
        int nWho, nHeat, nLane;
    };
    const struct {
        const char* szName;
        std::vector<SBox> aBoxes;
        const char* szClash;  // "" when the grid is applied
        const char* szAfter;  // the state after an applied grid
    } aCases[] = {
        {"as seeded",
         {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 1, 0}, {6, 1, 1}},
         "",
         "R1 0/0 R2 0/1 R3 0/2 R4 0/3 R5 1/0 R6 1/1 "},
        {"two trade lanes",
         {{2, 0, 0}, {1, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 1, 0}, {6, 1, 1}},
         "",
         "R1 0/1 R2 0/0 R3 0/2 R4 0/3 R5 1/0 R6 1/1 "},
        {"three go round and two trade heats",
         {{3, 0, 0}, {1, 0, 1}, {2, 0, 2}, {6, 0, 4}, {5, 1, 1}, {4, 1, 0}},
         "",
         "R1 0/1 R2 0/2 R3 0/0 R4 1/0 R5 1/1 R6 0/4 "},
        {"onto the lane of one who is taken out",
         {{1, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 1, 0}, {6, 1, 1}},
         "",
         "R1 0/1 R3 0/2 R4 0/3 R5 1/0 R6 1/1 R2x "},
        {"a new athlete into an empty lane, nobody and an unknown id into filled ones",
         {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 1, 0}, {6, 1, 1}, {7, 1, 2}, {0, 0, 0}, {99, 0, 1}},
         "",
         "R1 0/0 R2 0/1 R3 0/2 R4 0/3 R5 1/0 R6 1/1 R7 1/2 "},
        {"the same lane in two heats",
         {{1, 0, 0}, {2, 1, 2}, {3, 0, 2}, {4, 0, 3}, {5, 1, 0}, {6, 1, 1}},
         "",
         "R1 0/0 R2 1/2 R3 0/2 R4 0/3 R5 1/0 R6 1/1 "},
        {"moved onto a lane that stays filled",
         {{1, 0, 1}, {2, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 1, 0}, {6, 1, 1}},
         "0/1: R1 O'Brien R2 O'Brien",
         ""},
        {"three in one lane, named in row order",
         {{5, 0, 3}, {4, 0, 3}, {3, 0, 3}, {1, 0, 0}},
         "0/3: R3 O'Brien R4 O'Brien R5 O'Brien",
         ""},
        {"a new athlete into a filled lane",
         {{1, 0, 0}, {2, 0, 1}, {7, 0, 1}},
         "0/1: R2 O'Brien R7 O'Brien",
         ""},
        {"a box outside the grid keeps its row in a lane another takes",
         {{1, 1000000, 0}, {2, 0, 0}},
         "0/0: R1 O'Brien R2 O'Brien",
         ""},
        {"the first of two clashes by heat and lane",
         {{6, 1, 0}, {5, 1, 0}, {2, 0, 3}, {4, 0, 3}},
         "0/3: R2 O'Brien R4 O'Brien",
         ""},
    };
    const std::string sBefore = State(m_pRace);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szName);
        std::vector<SGridBox> aBoxes;
        for (const SBox& b : c.aBoxes) aBoxes.push_back({Id(b.nWho), b.nHeat, b.nLane});
        // Each case starts from the seeded round.
        CRound* pRound = m_pRace->GetRound(0, &m_lock);
        CDataArray<CResult> aRows;
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) aRows.Add(*pRound->m_aResults.GetAt(i), &m_lock);

        const SGridApplied applied = ApplySeedingGrid(&m_db, m_pRace, 0, aBoxes, &m_lock);
        EXPECT_EQ(applied.clash ? ClashText(*applied.clash) : "", c.szClash);
        if (applied.clash) {
            EXPECT_FALSE(applied.bChanged);
            EXPECT_EQ(State(m_pRace), sBefore);
        } else {
            EXPECT_EQ(State(m_pRace), c.szAfter);
        }

        pRound->m_aResults.RemoveAll(&m_lock);
        for (int i = 0; i < aRows.GetSize(); ++i) pRound->m_aResults.Add(*aRows.GetAt(i), &m_lock);
        for (int nId : m_an) m_db.GetEntry(nId, m_pRace->m_nId, 0, &m_lock)->m_nScratched = 0;
        ASSERT_EQ(State(m_pRace), sBefore);
    }
}

TEST_F(SeedAdjustRuleTest, NewRelayTeamsAndHostedRoundsClashToo) {
    CTeam* pTeam = AddTeam("A&M");
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A');
    AddRow(pRelay, 0, 0, CMark(), 0, 4, pA->m_nId);
    const int nTeams = m_db.m_aRelayTeams.GetSize();
    // A new team of A&M into A&M A's lane: refused before the team is made.
    SGridApplied applied =
        ApplySeedingGrid(&m_db, pRelay, 0, {{pA->m_nId, 0, 4}, {-pTeam->m_nId, 0, 4}}, &m_lock);
    ASSERT_TRUE(applied.clash);
    EXPECT_EQ(ClashText(*applied.clash), "0/4: A&M A A&M (new)");
    EXPECT_EQ(m_db.m_aRelayTeams.GetSize(), nTeams);
    // Trading lanes with the new team is no clash.
    applied = ApplySeedingGrid(&m_db, pRelay, 0, {{pA->m_nId, 0, 5}, {-pTeam->m_nId, 0, 4}}, &m_lock);
    EXPECT_FALSE(applied.clash);
    EXPECT_EQ(m_db.m_aRelayTeams.GetSize(), nTeams + 1);
    EXPECT_EQ(pRelay->GetRound(0, &m_lock)->m_aResults.GetSize(), 2);

    // A host's rows live in its guests' rounds, which share its heats.
    CEvent* pBoys = AddEvent("100 Meter Dash", "100", 2, ET_RUNNING);
    CAthlete* pBo = AddAthlete("Bo", "Ray", 2);
    Enter(pBo, pBoys);
    CEvent* pHost = Combine({m_pRace, pBoys});
    AddRow(pBoys, 0, pBo->m_nId, CMark(), 1, 5);
    applied = ApplySeedingGrid(&m_db, pHost, 0, {{m_an[0], 1, 5}, {pBo->m_nId, 1, 5}}, &m_lock);
    ASSERT_TRUE(applied.clash);
    EXPECT_EQ(ClashText(*applied.clash), "1/5: R1 O'Brien Bo Ray");
    EXPECT_EQ(m_pRace->GetRound(0, &m_lock)->m_aResults.GetSize(), 6);
    applied = ApplySeedingGrid(&m_db, pHost, 0, {{m_an[0], 1, 5}, {pBo->m_nId, 0, 0}}, &m_lock);
    EXPECT_FALSE(applied.clash);
    EXPECT_TRUE(applied.bChanged);
    EXPECT_EQ(m_pRace->GetRound(0, &m_lock)->m_aResults.GetSize(), 1);
}

// A save of the grid declares its changes noted, keeping the meet's entry
// tally from hold to hold: after each grid the tally kept is the one made
// afresh (entries and relay teams not scratched, who lacks a bib), as
// competitors are left off, put back, and a new relay team comes in.
TEST_F(SeedAdjustRuleTest, TheEntryTallyKeptThroughGridsIsTheOneMadeAfresh) {
    CTeam* pTeam = AddTeam("A&M");
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A');
    AddRow(pRelay, 0, 0, CMark(), 0, 4, pA->m_nId);
    auto figures = [&](const CEntryTally& tally) {
        return std::to_string(tally.EventEntries(m_pRace->m_nId)) + " " +
               std::to_string(tally.EventRelays(pRelay->m_nId)) + " " + std::to_string(tally.Considered()) + " " +
               std::to_string(tally.Missing());
    };
    m_lock.DeclareChangesNoted();
    m_db.GetEntryTally(&m_lock);
    const struct {
        const char* szName;
        CEvent* pEvent;
        std::vector<SGridBox> aBoxes;
    } aGrids[] = {
        {"R2 left off", m_pRace, {{Id(1), 0, 0}, {Id(3), 0, 2}, {Id(4), 0, 3}, {Id(5), 1, 0}, {Id(6), 1, 1}}},
        {"R2 back and R7 in",
         m_pRace,
         {{Id(1), 0, 0}, {Id(2), 0, 1}, {Id(3), 0, 2}, {Id(4), 0, 3}, {Id(5), 1, 0}, {Id(6), 1, 1}, {Id(7), 1, 2}}},
        {"A&M A left off: a grid of nobody", pRelay, {{0, 0, 0}}},
        {"A&M A back", pRelay, {{pA->m_nId, 0, 4}}},
        {"a new A&M team", pRelay, {{pA->m_nId, 0, 4}, {-pTeam->m_nId, 0, 5}}},
    };
    for (const auto& grid : aGrids) {
        SCOPED_TRACE(grid.szName);
        ASSERT_FALSE(ApplySeedingGrid(&m_db, grid.pEvent, 0, grid.aBoxes, &m_lock).clash);
        CEntryTally fresh;
        fresh.Make(&m_db, &m_lock);
        EXPECT_EQ(figures(m_db.GetEntryTally(&m_lock)), figures(fresh));
    }
}

}  // namespace
