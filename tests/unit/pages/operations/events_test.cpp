// The events hub: the bib warning, the sections, each button's style
// letter and link by round status, the buttons a combined seeding leaves
// out, and escaping of names.
#include "pages/operations/events.h"

#include <gtest/gtest.h>

#include <string>

#include "core/dbqueryfixture.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The helpers call the page writers directly on the fixture's database and pick buttons out of the
// text they produce. Letter and Link both rely on LabelAt to find a button.
class EventsHubTest : public CDbQueryFixture {
protected:
    std::string Overview() {
        CWebBuffer page;
        WriteEventsOverview(&m_db, &page, &m_lock);
        // The buffer can hand back a null pointer, and a std::string must not be built from one,
        // so that case becomes an empty text.
        return page.GetData() != nullptr ? page.GetData() : "";
    }

    std::string Row(const CEvent* pEvent, int nRound) {
        CWebBuffer page;
        WriteEventRoundRow(&m_db, &page, pEvent->m_nId, nRound, &m_lock);
        return page.GetData() != nullptr ? page.GetData() : "";
    }

    // Where the button with that label writes its label, or npos.
    static size_t LabelAt(const std::string& sRow, const std::string& sLabel) {
        // The label is matched together with the end of its cell's class and the closing tag, so
        // the same words in a heading or a link do not count. The position returned is that of the
        // c in front of the label, not of the label itself.
        return sRow.find("c\">" + sLabel + "</td>");
    }

    // The style letter of the button with that label, or '-' when absent.
    static char Letter(const std::string& sRow, const std::string& sLabel) {
        size_t n = LabelAt(sRow, sLabel);
        // The text before the label reads button-, one style letter, then c. In button-tc the c is
        // at offset 8 from the start, so the seven characters from n - 8 are the prefix and n - 1
        // holds the t. The test for n below 8 keeps the unsigned subtraction from wrapping around.
        if (n == std::string::npos || n < 8 || sRow.compare(n - 8, 7, "button-") != 0) return '-';
        return sRow[n - 1];
    }

    // The link of the button with that label.
    static std::string Link(const std::string& sRow, const std::string& sLabel) {
        const std::string sOpen = "location.href='";
        size_t n = LabelAt(sRow, sLabel);
        // The search runs backwards from the label and takes the nearest link before it, up to the
        // next single quote. It therefore suits buttons that carry a link; for one without, an
        // earlier button's link would be returned. A missing label gives an empty text.
        size_t nStart = n == std::string::npos ? n : sRow.rfind(sOpen, n);
        if (nStart == std::string::npos) return "";
        nStart += sOpen.size();
        return sRow.substr(nStart, sRow.find('\'', nStart) - nStart);
    }

    CEvent* Race(int nRounds = 1) { return AddEvent("Girls 100 Meter Dash", "100", 1, ET_RUNNING, nRounds); }
    // This replaces the whole status word, so bits from an earlier call are gone unless they are
    // passed again.
    void SetStatus(CEvent* pEvent, int nRound, int nStatus) { pEvent->GetRound(nRound, &m_lock)->m_nStatus = nStatus; }
};

}  // namespace

TEST_F(EventsHubTest, BibWarningBySingularPluralAndNoneGiven) {
    // The count in the warning is the number of athletes without a bib, with singular wording for
    // 1. When nobody has a bib the warning drops the number, and it appears for the cross country
    // event but not for the track race.
    struct {
        int nWithBib;
        int nWithout;
        bool bCrossCountry;
        const char* szWarning;  // null: no warning
    } aCases[] = {
        {1, 1, false, "1 bib number has not been assigned!"},
        {1, 3, false, "3 bib numbers have not been assigned!"},
        {0, 2, true, "Bib numbers have not been assigned!"},
        {0, 2, false, nullptr},  // nobody has a bib and no cross country: -1, no warning
        {2, 0, false, nullptr},
    };
    for (const auto& c : aCases) {
        // The cases share one database, so it is emptied first; otherwise athletes from the
        // previous case would be counted again.
        m_db.Reset(&m_lock);
        CEvent* pEvent = c.bCrossCountry ? AddEvent("Girls 5K", "5000", 1, ET_CROSS_COUNTRY) : Race();
        for (int i = 0; i < c.nWithBib + c.nWithout; i++) {
            // The first nWithBib athletes get a bib and the rest an empty one. The same bib for
            // several of them is no matter here, as the warning concerns missing numbers.
            CAthlete* p = AddAthlete("A", "B", 1, 0, i < c.nWithBib ? "7" : "");
            Enter(p, pEvent);
        }
        std::string s = Overview();
        if (c.szWarning == nullptr) {
            EXPECT_EQ(s.find("warning.jpg"), std::string::npos) << c.nWithBib << "/" << c.nWithout;
            continue;
        }
        EXPECT_NE(s.find(std::string("<font color=\"red\">") + c.szWarning + "</font>"), std::string::npos) << s;
        EXPECT_NE(s.find("Images/warning.jpg"), std::string::npos);
        EXPECT_NE(s.find("/help.html#Assign Bibs"), std::string::npos);
        EXPECT_EQ(Letter(s, "Assign Bibs"), 't');
        // The warning brings its own button, which is found in the whole overview because no row
        // has been cut out.
        EXPECT_EQ(Link(s, "Assign Bibs"), "Bibs.html");
    }
}

TEST_F(EventsHubTest, OnlySectionsWithRoundsAreWritten) {
    Race();
    AddEvent("Boys Long Jump", "LJ", 2, ET_HORIZONTAL);
    std::string s = Overview();
    EXPECT_NE(s.find("&nbsp;&nbsp;Running Events</td>"), std::string::npos);
    EXPECT_NE(s.find("T: Timed Finals"), std::string::npos);
    EXPECT_NE(s.find("/help.html#Events- Running Events Overview"), std::string::npos);
    EXPECT_NE(s.find("&nbsp;&nbsp;Field Events</td>"), std::string::npos);
    EXPECT_NE(s.find("Q: Qualifying"), std::string::npos);
    // The two leading spaces belong to a section heading, so the words are not confused with the
    // same text in a help link.
    for (const char* szAbsent : {"Combined Events", "Cross Country", "Road Race"})
        EXPECT_EQ(s.find(std::string("&nbsp;&nbsp;") + szAbsent), std::string::npos) << szAbsent;
    // Running before field.
    EXPECT_LT(s.find("Running Events"), s.find("Field Events"));
}

TEST_F(EventsHubTest, SeedingButtonByStatusAndPreviousRound) {
    CEvent* pEvent = Race(2);
    CAthlete* pAthlete = AddAthlete("Ann", "Lee", 1, 0, "1");
    Enter(pAthlete, pEvent);
    // Recounting brings the entry counts up to date after Enter. A first round needs competitors
    // before its Seeding button can turn to t, as the empty event at the end shows with its n.
    m_db.RecountEntries(&m_lock);
    const int id = pEvent->m_nId;
    // The link stands inside an HTML attribute, so its ampersand is written as &amp;. The round
    // number is zero-based.
    const std::string sSeed0 = "/SeedEvent.html?eventid=" + std::to_string(id) + "&amp;roundid=0";
    const std::string sSeed1 = "/SeedEvent.html?eventid=" + std::to_string(id) + "&amp;roundid=1";

    std::string s = Row(pEvent, 0);
    EXPECT_EQ(Letter(s, "Seeding"), 't');
    EXPECT_EQ(Link(s, "Seeding"), sSeed0);
    EXPECT_NE(s.find("button-tl"), std::string::npos);
    // The final waits for the heats to be complete.
    EXPECT_EQ(Letter(Row(pEvent, 1), "Seeding"), 'n');
    // The letter alone tells that seeding is not possible yet; the button still carries its link.
    EXPECT_EQ(Link(Row(pEvent, 1), "Seeding"), sSeed1);
    // One change of status moves two rows. The completed heats let the final be seeded, so its
    // letter goes from n to t, while the seeded heats turn to d and their link leads to adjusting
    // the seeding instead of creating it.
    SetStatus(pEvent, 0, SRoundStatus::kSeeded | SRoundStatus::kComplete);
    EXPECT_EQ(Letter(Row(pEvent, 1), "Seeding"), 't');
    s = Row(pEvent, 0);
    EXPECT_EQ(Letter(s, "Seeding"), 'd');
    EXPECT_EQ(Link(s, "Seeding"), "/AdjustSeeding.html?eventid=" + std::to_string(id) + "&amp;roundid=0");
    // A first round without competitors cannot be seeded yet.
    CEvent* pEmpty = AddEvent("Boys 200 Meter Dash", "200", 2, ET_RUNNING);
    EXPECT_EQ(Letter(Row(pEmpty, 0), "Seeding"), 'n');
}

TEST_F(EventsHubTest, ButtonLettersFollowTheStatusBits) {
    CEvent* pEvent = Race();
    // Each button reads its own bits on top of the step before it. Seeded opens both Heat Sheets
    // and Enter Results, and complete opens Print Results while marking Enter Results as d. The
    // letter r needs a further bit next to the one that gives d, for example kMarkEntered on top
    // of kComplete.
    struct {
        const char* szLabel;
        int nStatus;
        char cLetter;
    } aCases[] = {
        {"Heat Sheets", 0, 'n'},
        {"Heat Sheets", SRoundStatus::kSeeded, 't'},
        {"Heat Sheets", SRoundStatus::kSeeded | SRoundStatus::kHeatSheetChanged, 'd'},
        {"Heat Sheets", SRoundStatus::kHeatSheetChanged | SRoundStatus::kHeatSheetDone, 'r'},
        {"Enter Results", 0, 'n'},
        {"Enter Results", SRoundStatus::kSeeded, 't'},
        {"Enter Results", SRoundStatus::kComplete, 'd'},
        {"Enter Results", SRoundStatus::kComplete | SRoundStatus::kMarkEntered, 'r'},
        {"Print Results", SRoundStatus::kSeeded, 'n'},
        {"Print Results", SRoundStatus::kComplete, 't'},
        {"Print Results", SRoundStatus::kResultsPrinted, 'd'},
        {"Print Results", SRoundStatus::kResultsPrinted | SRoundStatus::kResultsPrintedDone, 'r'},
    };
    for (const auto& c : aCases) {
        SetStatus(pEvent, 0, c.nStatus);
        EXPECT_EQ(Letter(Row(pEvent, 0), c.szLabel), c.cLetter) << c.szLabel << " " << c.nStatus;
    }
    // The status of the last case is still set here, so the links are read from a round whose
    // results were printed.
    std::string s = Row(pEvent, 0);
    const std::string id = std::to_string(pEvent->m_nId);
    EXPECT_EQ(Link(s, "Enter Results"), "/enterresults.html?eventid=" + id + "&amp;roundid=0");
    EXPECT_EQ(Link(s, "Print Results"), "/Results.html?eventid=" + id + "&amp;roundid=0");
}

TEST_F(EventsHubTest, HeatSheetLinkCarriesTheEncodedRoundName) {
    // The percent sign, the ampersand and the spaces each have a special meaning in a query, so
    // this name fails unless it is encoded.
    CEvent* pEvent = AddEvent("Girls 100% & More", "100", 1, ET_RUNNING);
    const std::string id = std::to_string(pEvent->m_nId);
    std::string sLink = Link(Row(pEvent, 0), "Heat Sheets");
    // The printdirect value is itself an address with its own query. Its question mark is written
    // as %3f and its ampersands as %26, so that the outer page does not take them as its own
    // arguments. The prefix ends where the title starts.
    EXPECT_EQ(sLink.rfind("/PdfPreview.html?preview=PdfHeatSheet.pdf%3feventid=" + id + "%26roundid=0%23toolbar=0&eventid=" +
                              id + "&roundid=0&statusbit=2&printdirect=printerlist.html%3ftitle=",
                          0),
              0u)
        << sLink;
    // In the encoded name the percent sign becomes %25, the ampersand %26 and a space a plus sign.
    EXPECT_NE(sLink.find("100%25+%26+More"), std::string::npos) << sLink;
    EXPECT_NE(sLink.find("+Heat+Sheet%26url=heatsheet.html%26eventid=" + id + "%26roundid=0%26return=events.html"),
              std::string::npos)
        << sLink;
}

TEST_F(EventsHubTest, CrossCountryGetsLabelsAndItsEntryPage) {
    CEvent* pEvent = AddEvent("Girls 5K", "5000", 1, ET_CROSS_COUNTRY);
    std::string s = Row(pEvent, 0);
    // With no status bits set a cross country event can already print labels and enter results,
    // where a track race would show n for Enter Results. Seeding and Heat Sheets are absent
    // altogether rather than shown as unavailable.
    EXPECT_EQ(Letter(s, "labels"), 't');
    EXPECT_EQ(Letter(s, "Seeding"), '-');
    EXPECT_EQ(Letter(s, "Heat Sheets"), '-');
    EXPECT_EQ(Letter(s, "Enter Results"), 't');
    // The entry page for cross country takes the event id alone, without a round.
    EXPECT_EQ(Link(s, "Enter Results"), "/ccEnterResults.html?eventid=" + std::to_string(pEvent->m_nId));
    EXPECT_NE(s.find("<td class=\"eventsPageRoundType\"></td>"), std::string::npos);
    // The labels button follows the same bit that turns Heat Sheets to d in a track race.
    SetStatus(pEvent, 0, SRoundStatus::kHeatSheetChanged);
    EXPECT_EQ(Letter(Row(pEvent, 0), "labels"), 'd');
}

TEST_F(EventsHubTest, CombinedSeedingChildAndHostLoseTheirButtons) {
    CEvent* pHost = Race();
    pHost->m_bCombinedHost = 1;
    CEvent* pChild = AddEvent("Boys 100 Meter Dash", "100", 2, ET_RUNNING);
    // The link runs from the child's round to the host by event id, while the host is known by its
    // own flag. The two sides lose opposite buttons: the child keeps Print Results, and the host
    // keeps Seeding but not Print Results.
    pChild->GetRound(0, &m_lock)->m_nHostEventId = pHost->m_nId;
    std::string sChild = Row(pChild, 0);
    for (const char* szLabel : {"Seeding", "Heat Sheets", "Enter Results"})
        EXPECT_EQ(Letter(sChild, szLabel), '-') << szLabel;
    EXPECT_NE(Letter(sChild, "Print Results"), '-');
    std::string sHost = Row(pHost, 0);
    EXPECT_EQ(Letter(sHost, "Print Results"), '-');
    EXPECT_NE(Letter(sHost, "Seeding"), '-');
    // Every row keeps its twelve cells, buttons or not.
    auto cells = [](const std::string& s) {
        int n = 0;
        // A cell of the row starts on a new line with exactly two tabs. Cells nested deeper have
        // more tabs and are not counted, so the helper depends on the indentation of the markup.
        for (size_t i = s.find("\n\t\t<td"); i != std::string::npos; i = s.find("\n\t\t<td", i + 1)) n++;
        return n;
    };
    EXPECT_EQ(cells(sChild), 12);
    EXPECT_EQ(cells(sHost), 12);
}

TEST_F(EventsHubTest, RowCellsShortNameGenderAndEscaping) {
    // The name holds all five characters that HTML needs escaped: the apostrophe, the ampersand,
    // the quotes and both angle brackets. Gender 3 gives the coed class.
    CEvent* pEvent = AddEvent("O'Brien & \"A<B\"", "LJ", 3, ET_HORIZONTAL);
    std::string s = Row(pEvent, 0);
    EXPECT_NE(s.find("<td class=\"eventsPageTitle\">O&#39;Brien &amp; &quot;A&lt;B&quot;</td>"), std::string::npos) << s;
    EXPECT_NE(s.find("<td class=\"genderCoed\">"), std::string::npos);
    // The event number cell joins the event id with the round counted from 1, so round 0 ends in
    // -1.
    EXPECT_NE(s.find("<td class=\"eventsPageEventNumber\">" + std::to_string(pEvent->m_nId) + "-1</td>"),
              std::string::npos);
    EXPECT_NE(s.find("<td class=\"eventsPageRoundType\">F</td>"), std::string::npos);
    EXPECT_NE(s.find("<td class=\"eventsPageCount\">0-0</td>"), std::string::npos);
    // The short name takes the place of the full one as soon as it is filled. The size of the
    // array is passed so that the copy stays within the fixed field.
    CopyFixedText(pEvent->m_szShortName, "Long Jump", sizeof(pEvent->m_szShortName));
    EXPECT_NE(Row(pEvent, 0).find("<td class=\"eventsPageTitle\">Long Jump</td>"), std::string::npos);
    // A round outside the event writes nothing.
    EXPECT_EQ(Row(pEvent, 1), "");
    // A combined event's round shows its part's name.
    CEvent* pCombined = AddEvent("Girls Pentathlon", "PENT", 1, ET_COMBINED, 2);
    // The part's name is plain text like the event's name and must be escaped in the same way.
    pCombined->GetRound(1, &m_lock)->m_noteName = "Shot & <Put>";
    EXPECT_NE(Row(pCombined, 1).find("<td class=\"eventsPageRoundType\">Shot &amp; &lt;Put&gt;</td>"), std::string::npos);
}

TEST_F(EventsHubTest, CompetitorOverviewListsSeededRowsAndEntriesBySeedMark) {
    CTeam* pTeam = AddTeam("A&M Prep");
    CEvent* pJump = AddEvent("Girls Long Jump", "LJ", 1, ET_HORIZONTAL);
    CAthlete* pShort = AddAthlete("Di", "Ox", 1, 0, "4");
    CAthlete* pLong = AddAthlete("Cy", "O'Ray", 1, pTeam->m_nId, "3");
    CAthlete* pScratched = AddAthlete("Ed", "Gone", 1, 0, "5");
    // The shorter jump is entered first, so listing in order of entry would fail the test.
    Enter(pShort, pJump, CMark(480, 2));
    Enter(pLong, pJump, CMark(510, 2));
    // The last argument scratches the entry. Its mark is the longest of the three, so it would
    // head the list if it were not left out.
    Enter(pScratched, pJump, CMark(600, 2), true);

    CEvent* pRace = Race();
    // The seeded bit switches the race from its entries to its result rows, which is why rows are
    // added here and no entries.
    SetStatus(pRace, 0, SRoundStatus::kSeeded);
    // Lane index 3 in heat index 0 is expected as Heat 1 / Lane 4.
    CResult* pRow = AddRow(pRace, 0, pShort->m_nId, CMark(), 0, 3);
    pRow->m_markSeed = Time(128000);
    // A row whose athlete cannot be found must still be written, with (Error) in the bib and name
    // cells, so that the lane does not disappear from the list.
    AddRow(pRace, 0, 9999, CMark(), 1, 0);  // no such athlete

    CEvent* pRelay = AddEvent("Boys 4x100 Meter Relay", "4x100", 2, ET_RELAY);
    CAthlete* pLeg1 = AddAthlete("Fay", "Ng", 2, pTeam->m_nId, "6");
    CAthlete* pLeg2 = AddAthlete("Gus", "Ho", 2, pTeam->m_nId, "7");
    CRelayTeam* pRelayTeam = AddRelayTeam(pRelay, pTeam->m_nId, 'B', -1, {pLeg1->m_nId, pLeg2->m_nId});
    // A relay keeps its seed mark in the team's own entry, not in the athletes who run the legs.
    pRelayTeam->m_entry.m_markSeed = Time(450000);

    CWebBuffer page;
    CWebParams args;
    // A null result means there is no redirect and the page text is the answer.
    EXPECT_EQ(OnGetEventsOverview(&page, &args, &m_db), nullptr);
    std::string s = page.GetData();
    // The seeded race: its rows with heat and lane counted from 1.
    EXPECT_NE(s.find("<td>4</td>\n\t\t\t<td>Di Ox</td>\n\t\t\t<td>Unattached</td>\n\t\t\t<td>Heat 1 / Lane 4</td>"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("<td>(Error)</td>\n\t\t\t<td>(Error)</td>"), std::string::npos);
    // The unseeded jump: entries by seed mark, the longer first, the scratched left out.
    size_t nJump = s.find("Girls Long Jump");
    ASSERT_NE(nJump, std::string::npos);
    // Both searches start at the jump's heading because Di Ox is also listed in the race, and that
    // earlier match would spoil the comparison.
    EXPECT_LT(s.find("Cy O&#39;Ray", nJump), s.find("Di Ox", nJump));
    EXPECT_NE(s.find("<td>A&amp;M Prep</td>"), std::string::npos);
    EXPECT_EQ(s.find("Ed Gone"), std::string::npos);
    // The jump is not seeded, so no flight or position may be printed for its entries.
    EXPECT_EQ(s.find("Flight"), std::string::npos);
    // The relay: team name, letter, seed mark and its legs in green.
    EXPECT_NE(s.find("<td>A&amp;M Prep</td>\n\t\t\t<td>B</td>"), std::string::npos) << s;
    // The two legs are joined by a comma in the order in which they were given to the relay team.
    EXPECT_NE(s.find("<font color=\"green\"><i>Fay Ng, Gus Ho</i></font>"), std::string::npos);
}
