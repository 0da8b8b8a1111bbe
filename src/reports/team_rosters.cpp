/*
 * Draws a printed roster for each team and works out its entry fee in the same pass.
 * PrintTeamRoster collects and sorts the team's athletes and prints a section per gender, while
 * CountAthleteFees adds to one shared STeamFeeCounts. The cost block and the summary box read
 * those counts, so they must follow both sections and CountTeamRelayFees. The helpers draw through
 * one CDocBase, whose border, font and column carry over from one helper to the next; a helper
 * that sets a border therefore ends by setting it back to 0.
 */
#include "reports/team_rosters.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "core/database.h"
#include "core/teamfees.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "reports/doc_base.h"
#include "reports/print_doc.h"

namespace {

// Sets the page's column layout and also marks the last column, kColumns - 1, for PrintCostBlock.
constexpr int kColumns = 4;
// Asked for before each athlete as a fixed amount, whatever the number of event lines that follow.
constexpr int kAthleteRoom = 10;
constexpr int kCostRoom = 13;
// The 2500 and 2000 cells of PrintSummaryLine added up; change them together or the box is no
// longer centred.
constexpr int kSummaryWidth = 4500;

// Needed because strcasecmp promises only the sign of its result, not -1 or 1.
int Sign(int n) { return (n > 0) - (n < 0); }

// The cells add up to 350 + 50 + 1200 = 1600, the width of the section title. The narrow middle
// cell has no border, which splits the underline between Bib and Name.
void PrintColumnHeader(CDocBase& doc) {
    doc.NewLine();
    doc.SetBorder(kBorderLightBottom);
    doc.DrawText(350, kAlignLeft, "%s", "Bib");
    doc.SetBorder(0);
    doc.DrawText(50, kAlignLeft, "%s", "");
    doc.SetBorder(kBorderLightBottom);
    doc.DrawText(1200, kAlignLeft, "%s", "Name");
    doc.SetBorder(0);
}

// One athlete's name line and one line per event it takes part in.
void PrintRosterAthlete(CDatabase* pMeet, CAthlete* pAthlete, const std::vector<SFeeEntry>& aEntries,
                        CDocBase& doc, CLock* pLock) {
    doc.NewLine();
    doc.DrawText(350, kAlignLeft, "%s", pAthlete->m_szBib);
    doc.DrawText(50, kAlignLeft, "%s", "");
    doc.DrawText(1200, kAlignLeft, "%s, %s", pAthlete->m_szLastName, pAthlete->m_szFirstName);
    // Stays selected on return, so the caller has to select the body font again before the next
    // athlete.
    doc.SelectSmallFont();
    for (const SFeeEntry& entry : aEntries) {
        const CEvent* pEvent = pMeet->GetEvent(entry.m_nEventId, pLock);
        // An event that is not found still gets its line, with an empty name.
        const char* szEvent = pEvent != nullptr ? pEvent->m_szName : "";
        doc.NewLine();
        doc.DrawText(500, kAlignLeft, "%s", "");
        // Tested before the relay case, so a scratched relay leg shows only "SCR-" and the event.
        // A leg that is not scratched, with letter A, slot 2 and event "4x100", reads "A2-4x100".
        if (entry.m_bScratched)
            doc.DrawText(1100, kAlignLeft, "SCR-%s", szEvent);
        else if (entry.m_bRelay)
            doc.DrawText(1100, kAlignLeft, "%c%d-%s", entry.m_cLetter, entry.m_nSlot, szEvent);
        else
            doc.DrawText(1100, kAlignLeft, "%s", szEvent);
    }
}

// A null amount leaves the right-hand cell out, which gives a caption on a line of its own.
void PrintCostLine(CDocBase& doc, const char* szCaption, const char* szAmount) {
    doc.NewLine();
    doc.SelectSmallFont();
    doc.DrawText(1200, kAlignLeft, "%s", szCaption);
    if (szAmount != nullptr) doc.DrawText(400, kAlignRight, "%s", szAmount);
}

const char* Money(float f, char* sz) { return FormatMoney(f, sz); }

// A fee of count x unit: its caption, then "(count @ unit)" with the amount.
void PrintCountedFee(CDocBase& doc, const char* szCaption, int nCount, float fUnit) {
    const float fAmount = static_cast<float>(nCount) * fUnit;
    // The product is tested, so a count of 0 and a unit fee of 0 are treated alike, and both lines
    // are dropped together. A count of 12 at 2.50 gives a caption line, then a line with the count
    // and unit and 30.00 as its amount.
    if (!IsFeeSet(fAmount)) return;
    char szUnit[32], szAmount[32], szLine[96];
    PrintCostLine(doc, szCaption, nullptr);
    snprintf(szLine, sizeof(szLine), "   (%d @ %s)", nCount, Money(fUnit, szUnit));
    PrintCostLine(doc, szLine, Money(fAmount, szAmount));
}

// Expects fFee as the plain sum, before limits. The minimum is applied first and the maximum
// second, so the maximum wins when they conflict: a fee of 30 with a minimum of 50 and a maximum
// of 40 is raised to 50, then cut to 40, and both lines are printed.
void PrintCostBlock(const CTeamCostSettings& costs, const STeamFeeCounts& counts, float fFee, CDocBase& doc) {
    // The block stays in the current column only when that is the last one and has room; from any
    // other column it moves on, however much room is left.
    if (!doc.HasRoom(kCostRoom) || doc.m_nColumn != kColumns - 1)
        doc.NextColumn();
    else
        doc.NewLine();
    doc.SelectSubtitleFont();
    doc.DrawText(1600, kAlignCentre, "%s", "Cost");
    doc.NewLine();
    doc.SelectBodyFont();
    doc.SetBorder(kBorderLightBottom);
    // An empty cell drawn just for its bottom border, as a rule under the heading.
    doc.DrawText(1600, kAlignLeft, "%s", "");
    doc.SetBorder(0);
    char sz[32];
    if (IsFeeSet(costs.m_fBaseFee)) PrintCostLine(doc, "Base Fee", Money(costs.m_fBaseFee, sz));
    PrintCountedFee(doc, "Athlete Fee", counts.m_nChargedAthletes, costs.m_fAthleteFee);
    PrintCountedFee(doc, "Participation Fee", counts.m_nChargedParticipations, costs.m_fEntryFee);
    PrintCountedFee(doc, "Relay Fee", counts.m_nChargedRelayTeams, costs.m_fRelayFee);
    if (fFee < costs.m_fMinimumFee) {
        PrintCostLine(doc, "Minamum Fee Applied", Money(costs.m_fMinimumFee, sz));
        fFee = costs.m_fMinimumFee;
    }
    // Unlike the minimum, this needs the IsFeeSet test: without it a maximum of 0 would cut every
    // positive fee to 0.
    if (IsFeeSet(costs.m_fMaximumFee) && fFee > costs.m_fMaximumFee) {
        PrintCostLine(doc, "Maxamum Fee Reached", Money(costs.m_fMaximumFee, sz));
        fFee = costs.m_fMaximumFee;
    }
    doc.NewLine();
    doc.SetBorder(kBorderLightTop);
    doc.SelectSmallBoldFont();
    doc.DrawText(1200, kAlignLeft, "%s", "Total");
    doc.DrawText(400, kAlignRight, "%s", Money(fFee, sz));
    doc.SetBorder(0);
}

void PrintSummaryLine(CDocBase& doc, int nLeft, int nRight, const char* szCaption, const char* szText) {
    // Half of the width left over becomes an empty lead cell. With 10500 between the margins,
    // (10500 - 4500) / 2 = 3000 goes before the box.
    doc.DrawText((doc.m_nRight - doc.m_nLeft - kSummaryWidth) / 2, kAlignLeft, "%s", "");
    doc.SetBorder(nLeft);
    doc.DrawText(2500, kAlignRight, "%s", szCaption);
    doc.SetBorder(nRight);
    doc.DrawText(2000, kAlignLeft, "%s", szText);
    doc.SetBorder(0);
}

// Index 0 holds gender 1 and index 1 gender 2. The total is printed as given, not added up here,
// and each word takes its "s" from its own count.
std::string GenderCounts(const CMeet& meet, int nTotal, const int anCounts[2]) {
    char sz[160];
    snprintf(sz, sizeof(sz), "  %d (%d %s%s and %d %s%s)", nTotal, anCounts[0], GetGenderName(meet, 1, 1, false),
             anCounts[0] == 1 ? "" : "s", anCounts[1], GetGenderName(meet, 2, 1, false), anCounts[1] == 1 ? "" : "s");
    return sz;
}

void PrintSummary(const CMeet& meet, const STeamFeeCounts& counts, CDocBase& doc) {
    doc.MoveY(-5);
    // The box is wider than one roster column, so the column layout has to end before it is drawn.
    doc.SetColumns(1);
    // The three lines form one box: the first carries the top border, the last the bottom, and
    // each the sides.
    PrintSummaryLine(doc, kBorderLeft | kBorderTop, kBorderRight | kBorderTop, "Athletes:",
                     GenderCounts(meet, counts.m_nAthletes, counts.m_anAthletes).c_str());
    doc.NewLine();
    PrintSummaryLine(doc, kBorderLeft, kBorderRight, "Individual Participations:",
                     GenderCounts(meet, counts.m_nParticipations, counts.m_anParticipations).c_str());
    doc.NewLine();
    char sz[96];
    // The plural follows the number of teams, not of places: "8 in 2 Relays", but "4 in 1 Relay".
    snprintf(sz, sizeof(sz), "  %d in %d Relay%s", counts.m_nRelayPlaces, counts.m_nRelayTeams,
             counts.m_nRelayTeams == 1 ? "" : "s");
    PrintSummaryLine(doc, kBorderLeft | kBorderBottom, kBorderRight | kBorderBottom, "Relay Participations:", sz);
}

}  // namespace

int CompareRosterAthletes(CAthlete* const* a, CAthlete* const* b, void* /*pContext*/, CLock* /*pLock*/) {
    const CAthlete& x = **a;
    const CAthlete& y = **b;
    if (x.m_nGender != y.m_nGender) return x.m_nGender < y.m_nGender ? -1 : 1;
    if (int n = Sign(strcasecmp(x.m_szLastName, y.m_szLastName))) return n;
    if (int n = Sign(strcasecmp(x.m_szFirstName, y.m_szFirstName))) return n;
    // The id settles equal names, so the order does not depend on how the sort treats ties.
    // Comparing instead of subtracting cannot overflow.
    return x.m_nId < y.m_nId ? -1 : (x.m_nId > y.m_nId ? 1 : 0);
}

void PrintTeamRoster(CDatabase* pMeet, int nTeamId, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    const CTeam* pTeam = pMeet->GetTeam(nTeamId, &lock);
    // Leaves before StartPage, so a missing team adds no empty page.
    if (pTeam == nullptr) return;
    const CTeamCostSettings& costs = pMeet->m_teamCost;
    CDataArray<CAthlete*> aAthletes;
    const CRelayPlaces places(pMeet, &lock);
    for (int i = 0; i < pMeet->m_aAthletes.GetSize(); i++) {
        CAthlete* pAthlete = pMeet->m_aAthletes.GetAt(i);
        if (pAthlete->m_nTeamId == nTeamId && IsFeeAthlete(pAthlete, places, &lock)) aAthletes.Add(pAthlete, &lock);
    }
    aAthletes.Sort(CompareRosterAthletes, pMeet, &lock);
    const CDataArray<SEventRound> aRounds = pMeet->GetEventRoundList(0, &lock);

    doc.StartPage(true);
    doc.PrintMeetHeader(*pMeet);
    // A long team name is cut before " Team Roster", never that.
    char szTitle[kDocTextSize];
    snprintf(szTitle, sizeof(szTitle), "%s Team Roster", pTeam->m_szName);
    doc.KeepEndOfNextTextAfter(szTitle, pTeam->m_szName);
    doc.PrintTitleLine("%s", szTitle);
    doc.SetScale(1.25);
    doc.SelectBodyFont();
    doc.NewLine();
    doc.SetColumns(kColumns);
    STeamFeeCounts counts;
    const bool bYouth = pMeet->m_nGenderWording == 1;
    for (int nGender = 1; nGender <= 2; nGender++) {
        doc.SelectSubtitleFont();
        doc.DrawText(1600, kAlignCentre, "%s", nGender == 1 ? (bYouth ? "Girls" : "Women") : (bYouth ? "Boys" : "Men"));
        doc.SelectBodyFont();
        // The header waits for the first athlete, so a gender without athletes shows only its
        // title. It falls due again after each column change.
        bool bHeaderDue = true;
        for (int i = 0; i < aAthletes.GetSize(); i++) {
            CAthlete* pAthlete = *aAthletes.GetAt(i);
            // Skipped before CountAthleteFees, so an athlete of neither gender adds nothing to
            // these counts either.
            if (pAthlete->m_nGender != nGender) continue;
            if (!doc.HasRoom(kAthleteRoom)) {
                doc.NextColumn();
                bHeaderDue = true;
            }
            if (bHeaderDue) {
                PrintColumnHeader(doc);
                bHeaderDue = false;
            }
            std::vector<SFeeEntry> aEntries;
            // Fills both the running counts and this athlete's entries; leaving out the call would
            // change the fee and the summary, not just the list.
            if (CountAthleteFees(pMeet, pAthlete, costs, aRounds, places, &counts, &aEntries, &lock))
                PrintRosterAthlete(pMeet, pAthlete, aEntries, doc, &lock);
            doc.SelectBodyFont();
        }
        if (nGender == 1) doc.NextColumn();
    }
    // Relay teams are counted once for the whole team, and this must happen before the sum below
    // reads m_nChargedRelayTeams.
    CountTeamRelayFees(pMeet, nTeamId, costs, &counts, &lock);
    // Single precision, in this order.
    float fFee = static_cast<float>(counts.m_nChargedRelayTeams) * costs.m_fRelayFee;
    // For example 2 relay teams at 20, 30 participations at 5, 12 athletes at 2.50 and a base fee
    // of 50 give 40 + 150 + 30 + 50 = 270.
    fFee += static_cast<float>(counts.m_nChargedParticipations) * costs.m_fEntryFee;
    fFee += static_cast<float>(counts.m_nChargedAthletes) * costs.m_fAthleteFee;
    fFee += costs.m_fBaseFee;
    // A minimum fee alone is enough for the block, so a team with nothing charged still sees the
    // minimum applied.
    if (IsFeeSet(costs.m_fMinimumFee) || IsFeeSet(fFee)) PrintCostBlock(costs, counts, fFee, doc);
    PrintSummary(*pMeet, counts, doc);
    doc.EndPage();
}

void PrintTeamRosters(CDatabase* pMeet, const std::vector<int>& aTeamIds, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    // Rosters come in the order of the ids, and an id given twice prints twice.
    for (int nTeamId : aTeamIds) PrintTeamRoster(pMeet, nTeamId, doc, &lock);
}

SPrintJob PrintTeamRostersJob(CDatabase* pMeet, const std::vector<int>& aTeamIds, CLock* pLock) {
    // The lambda holds references to this call's parameters, so it may run only until this
    // function returns.
    return DrawPrintJob("Team Rosters", [&](CDocBase& doc) { PrintTeamRosters(pMeet, aTeamIds, doc, pLock); });
}
