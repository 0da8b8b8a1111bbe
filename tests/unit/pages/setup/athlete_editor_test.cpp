// The athlete editor's info cells and its list of events with a checkbox,
// over in-memory meets.
#include "pages/setup/athlete_editor.h"

#include <string>

#include "web/pagefixture.h"

// Builds small meets by hand and checks the text that EditorInfoText writes beside an event for
// one athlete, then the ids that GetCheckboxEvents lists. Info looks up the athlete's entry and
// first-round row and hands both to the function under test. What a cell says depends on the
// event's type, the seeded bit, the entry and the rows, and each event in the tests varies that
// mix. Expected strings include the font tag, so the colour is checked along with the words.
class AthleteEditorTest : public CPageFixture {
protected:
    // Both lookups are passed on unchecked, because an athlete with no entry or no row is among
    // the cases the cell has to handle.
    std::string Info(CEvent* pEvent, CAthlete* pAthlete) {
        const CEntry* pEntry = pAthlete->FindEntry(pEvent->m_nId, &m_lock);
        const CResult* pRow = m_db.FindRoundEntry(pEvent->m_nId, 0, pAthlete->m_nId, &m_lock);
        return EditorInfoText(&m_db, *pEvent, *pAthlete, pEntry, pRow, &m_lock);
    }
    // Sets only the status bit and adds no rows. Tests can therefore make an event that counts as
    // seeded while an athlete is absent from it.
    void Seed(CEvent* pEvent) { pEvent->GetRound(0, &m_lock)->m_nStatus |= SRoundStatus::kSeeded; }
    static std::string Blue(const std::string& s) { return "<font color=\"blue\">" + s + "</font>"; }
    static std::string Red(const std::string& s) { return "<font color=\"red\">" + s + "</font>"; }
};

TEST_F(AthleteEditorTest, InfoCellsOfIndividualEvents) {
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1);
    CAthlete* pBo = AddAthlete("Bo", "Ray", 1);
    CEvent* pXc = AddEvent("5K", "5000", 1, ET_CROSS_COUNTRY);
    // Ann is entered here without a row, as in the 400 Meters below, yet a cross country event
    // must leave the cell empty instead of showing "Scratched".
    Seed(pXc);
    Enter(pAnn, pXc);
    // Ann has neither entry nor row in this seeded event, which brings the long message. With an
    // entry but no row, as in the next event, the cell reads "Scratched".
    CEvent* pSeededOut = AddEvent("200 Meters", "200", 1, ET_RUNNING);
    Seed(pSeededOut);
    AddRow(pSeededOut, 0, pBo->m_nId);
    CEvent* pSeededNoRow = AddEvent("400 Meters", "400", 1, ET_RUNNING);
    Seed(pSeededNoRow);
    Enter(pAnn, pSeededNoRow);
    CEvent* pScratched = AddEvent("800 Meters", "800", 1, ET_RUNNING);
    Enter(pAnn, pScratched, CMark(), true);
    CEvent* pOpen = AddEvent("1500 Meters", "1500", 1, ET_RUNNING);
    Enter(pAnn, pOpen);
    CEvent* pJumpOneFlight = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    Seed(pJumpOneFlight);
    // The last two numbers are the zero-based heat and position, so 2 reads "Position 3". With a
    // single flight the flight number is left out.
    AddRow(pJumpOneFlight, 0, pAnn->m_nId, CMark(), 0, 2);
    CEvent* pJumpFlights = AddEvent("High Jump", "HJ", 1, ET_VERTICAL);
    Seed(pJumpFlights);
    AddRow(pJumpFlights, 0, pAnn->m_nId, CMark(), 1, 2);
    // Bo's row fills the first flight. It gives the event two flights, so Ann's cell names hers.
    AddRow(pJumpFlights, 0, pBo->m_nId, CMark(), 0, 0);
    // The rows match those of the hurdles below; only the number of rounds differs. One round
    // makes the groups sections, two make them heats.
    CEvent* pSections = AddEvent("100 Meters", "100", 1, ET_RUNNING, 1);
    Seed(pSections);
    AddRow(pSections, 0, pAnn->m_nId, CMark(), 1, 3);
    AddRow(pSections, 0, pBo->m_nId, CMark(), 0, 3);
    CEvent* pHeats = AddEvent("100 Hurdles", "100H", 1, ET_RUNNING, 2);
    Seed(pHeats);
    AddRow(pHeats, 0, pAnn->m_nId, CMark(), 1, 3);
    AddRow(pHeats, 0, pBo->m_nId, CMark(), 0, 3);
    CEvent* pOneHeat = AddEvent("3000 Meters", "3000", 1, ET_RUNNING, 2);
    Seed(pOneHeat);
    AddRow(pOneHeat, 0, pAnn->m_nId, CMark(), 0, 3);

    const struct {
        CEvent* pEvent;
        std::string sWant;
    } aCases[] = {
        {pXc, ""},
        {pSeededOut, Red("This event has already been seeded without this athlete.<br />To include this athlete, "
                         "you must either reseed the event, or you can add the athlete manually using the seeding "
                         "menu.")},
        {pSeededNoRow, Red("Scratched")},
        {pScratched, Red("Scratched")},
        {pOpen, ""},
        {pJumpOneFlight, Blue("Position 3")},
        {pJumpFlights, Blue("Flight 2 / Position 3")},
        {pSections, Blue("Section 2 / Lane 4")},
        {pHeats, Blue("Heat 2 / Lane 4")},
        {pOneHeat, Blue("Lane 4")},
    };
    for (const auto& c : aCases) EXPECT_EQ(Info(c.pEvent, pAnn), c.sWant) << c.pEvent->m_szName;
}

TEST_F(AthleteEditorTest, InfoCellsOfRelays) {
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1);
    CAthlete* pBo = AddAthlete("Bo", "Ray", 1);
    CAthlete* pCy = AddAthlete("Cy", "Ox", 1);
    CAthlete* pDi = AddAthlete("Di", "Ng", 1);
    CTeam* pTeam = AddTeam("Lee Prep");

    CEvent* pOpen = AddEvent("4x100", "4x100", 1, ET_RELAY);
    // Legs are listed in running order, so Ann, second in the list, is "Runner 2". The event is
    // unseeded and the cell shows the team without a heat or lane.
    AddRelayTeam(pOpen, pTeam->m_nId, 'B', -1, {pBo->m_nId, pAnn->m_nId});
    AddRelayTeam(pOpen, pTeam->m_nId, 'C', 1, {pCy->m_nId});           // a later round's team
    AddRelayTeam(pOpen, pTeam->m_nId, 'D', -1, {0, 0, 0, 0, pDi->m_nId});  // past the four legs

    CEvent* pSeeded = AddEvent("4x400", "4x400", 1, ET_RELAY, 2);
    Seed(pSeeded);
    // Ann is on two teams of this event. Team A comes first but has no row, so the cell must pass
    // over it and report team B.
    AddRelayTeam(pSeeded, pTeam->m_nId, 'A', -1, {pAnn->m_nId});  // not in the heats
    CRelayTeam* pB = AddRelayTeam(pSeeded, pTeam->m_nId, 'B', 0, {pBo->m_nId, pAnn->m_nId});
    // The row carries the team's id and athlete 0. The heat and lane therefore have to be found
    // through the team, not through the athlete.
    AddRow(pSeeded, 0, 0, CMark(), 1, 4, pB->m_nId);
    // This row occupies the first heat, so that there are two and the heat number is shown.
    AddRow(pSeeded, 0, 0, CMark(), 0, 4, 999);
    AddRelayTeam(pSeeded, pTeam->m_nId, 'E', -1, {pCy->m_nId});  // seeded, but no row

    // Unlike individual events, a seeded relay gives no red text to an athlete without a place:
    // Cy's team has no row and Di is on no team, and both cells stay empty.
    const struct {
        CEvent* pEvent;
        CAthlete* pAthlete;
        std::string sWant;
    } aCases[] = {
        {pOpen, pAnn, Blue("Runner 2 on Relay-Team B")},
        {pOpen, pBo, Blue("Runner 1 on Relay-Team B")},
        {pOpen, pCy, ""},
        {pOpen, pDi, ""},
        {pSeeded, pAnn, Blue("Heat 2 / Lane 5<br />Runner 2 on Relay-Team B")},
        {pSeeded, pCy, ""},
        {pSeeded, pDi, ""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Info(c.pEvent, c.pAthlete), c.sWant) << c.pEvent->m_szName << " " << c.pAthlete->m_szFirstName;
}

TEST_F(AthleteEditorTest, CheckboxEvents) {
    CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    CEvent* pRelay = AddEvent("4x100", "4x100", 2, ET_RELAY);
    CEvent* pJump = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL, 2);
    CEvent* pRoad = AddEvent("10K", "10K", 2, ET_ROAD);
    CEvent* pA = AddEvent("200 Meters", "200", 2, ET_RUNNING);
    CEvent* pB = AddEvent("200 Meters", "200", 1, ET_RUNNING);
    // Combining adds a host event to the meet. The list must hold the two parts and not the host.
    CEvent* pHost = Combine({pA, pB});
    ASSERT_TRUE(pHost);
    (void)pRelay;
    // The relay is left out too. Comparing whole vectors also fixes the order, which is the one
    // the events were added in.
    const std::vector<int> aWant = {pDash->m_nId, pJump->m_nId, pRoad->m_nId, pA->m_nId, pB->m_nId};
    EXPECT_EQ(GetCheckboxEvents(&m_db, &m_lock), aWant);
}
