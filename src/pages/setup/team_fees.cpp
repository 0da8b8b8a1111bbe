// Team entry fees: settings form, save and report.
#include "pages/setup/team_fees.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/database.h"
#include "core/teamfees.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// A posted fee beyond this (either way) is no fee anyone meant.
constexpr double kMaxFee = 1000000.0;

// Ties a form row to the setting it edits through a pointer to member. The form and its save both
// walk the same table, so a fee added there is shown and stored without further code.
struct SFeeField {
    const char* szCaption;
    const char* szName;
    float CTeamCostSettings::*pField;
};

// The order here is the order of the rows in the form. The second text is both the input's name
// and the argument the save looks up.
constexpr SFeeField kFeeFields[] = {
    {"Base Fee:", "base", &CTeamCostSettings::m_fBaseFee},
    {"Athlete Fee:", "athlete", &CTeamCostSettings::m_fAthleteFee},
    {"Individual Participation Fee:", "indi", &CTeamCostSettings::m_fEntryFee},
    {"Relay Team Fee:", "relay", &CTeamCostSettings::m_fRelayFee},
    {"Minimum Fee:", "min", &CTeamCostSettings::m_fMinimumFee},
    {"Maximum Fee:", "max", &CTeamCostSettings::m_fMaximumFee},
};

// A posted fee: the decimal number the text starts with (0 when none);
// anything not finite or beyond kMaxFee is 0.
float ReadFee(const char* szText) {
    // Text after the number is ignored, so "12.5 each" gives 12.5, while "$5" gives 0 because no
    // number starts the text. A negative number within the limit is kept. The caller must not pass
    // null.
    const double d = strtod(szText, nullptr);
    // strtod also accepts "inf" and "nan" and turns "1e400" into infinity. The finite test is
    // needed besides the limit because a comparison with not-a-number is false and would let it
    // through.
    if (!std::isfinite(d) || std::fabs(d) > kMaxFee) return 0.0f;
    return static_cast<float>(d);
}

// The returned string takes its own copy of the text, so the local buffer may go out of scope.
std::string Money(float fAmount) {
    char sz[64];
    return FormatMoney(fAmount, sz);
}

// "%d (%d %s%s and %d %s%s)": a total and its two gender counts.
std::string GenderColumn(const CMeet& meet, int nTotal, const int anByGender[2]) {
    // Index 0 of anByGender is paired with gender 1 and index 1 with gender 2. The plural "s"
    // depends on each count alone: a total of 5 with counts 1 and 4 leaves the first word bare and
    // adds "s" to the second; a count of 0 also takes the "s". The total is printed as given, not
    // summed here.
    char sz[128];
    const char* szFemale = GetGenderName(meet, 1, 1, false);
    const char* szMale = GetGenderName(meet, 2, 1, false);
    snprintf(sz, sizeof(sz), "%d (%d %s%s and %d %s%s)", nTotal, anByGender[0], szFemale,
             anByGender[0] == 1 ? "" : "s", anByGender[1], szMale, anByGender[1] == 1 ? "" : "s");
    return sz;
}

// A team name in a tab-separated line of a page the browser reads as HTML.
std::string ReportName(const char* szName) {
    // A tab left in the name would shift the columns after it, and a line end would split the
    // team's row in two.
    std::string s = HtmlTextEscape(szName);
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

char* FormatFeeField(float fAmount, char* szOut) {
    double d = fAmount;
    const bool bNegative = d < 0;
    if (bNegative) d = -d;
    // The test is negated so that not-a-number, for which each comparison is false, lands here
    // too. The bound also keeps both casts below within the range of long long, and the text
    // within the caller's 32 bytes.
    if (!(d < 1.0e15)) d = 0;  // not a number, or beyond any fee
    const long long nWhole = static_cast<long long>(d);
    const long long nCents = static_cast<long long>(d * 100.0 + 0.99) % 100;
    // The sign is dropped when both printed parts are zero, so -0.00005 shows as "0.00" and not
    // "-0.00".
    snprintf(szOut, 32, "%s%lld.%2.2lld", bNegative && (nWhole || nCents) ? "-" : "", nWhole, nCents);
    return szOut;
}

const char* OnGetTeamCostSetup(CWebBuffer* pPage, CWebParams*, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    // A reference to the meet's own settings, not a copy, so the lock has to stay held while the
    // fields are written.
    const CTeamCostSettings& costs = pMeet->m_teamCost;
    WritePageHead(pPage);
    pPage->Printf("</head>\n<body>\n<form name=\"mainForm\" method=\"post\" action=\"TeamCostSetup.html\">\n"
                  "<table width=\"350\">\n<tr><td>\n<fieldset>\n<legend>Team Costs</legend>\n<table>\n");
    for (const SFeeField& field : kFeeFields) {
        char szValue[32];
        pPage->Printf("<tr><td align=\"right\">%s</td><td>$<input type=\"text\" size=\"5\" name=\"%s\" "
                      "value=\"%s\" /></td></tr>\n",
                      field.szCaption, field.szName, FormatFeeField(costs.*field.pField, szValue));
    }
    pPage->Printf("<tr><td align=\"right\">Do not charge for scratched:</td><td><input type=\"checkbox\" "
                  "name=\"skip-scratched\" value=\"y\"%s /></td></tr>\n",
                  costs.m_nNoScratchFee ? " checked" : "");
    pPage->Printf("</table>\n</fieldset>\n</td></tr>\n<tr><td align=\"right\">"
                  "<input type=\"button\" value=\"Cancel\" onclick=\"location.href='/events.html';\" /> "
                  "<input type=\"submit\" name=\"submit\" value=\"Save\" /></td></tr>\n</table>\n</form>\n"
                  "</body>\n</html>\n");
    return nullptr;
}

const char* OnPostTeamCostSetup(CWebBuffer*, CWebParams* pArgs, CDatabase* pMeet) {
    // The report and the rosters read these under the meet lock.
    CLock lock(nullptr, -1);
    CTeamCostSettings& costs = pMeet->m_teamCost;
    // An absent argument leaves its fee alone, but a box the user emptied is posted as empty text
    // and stores 0.
    for (const SFeeField& field : kFeeFields)
        if (const char* szValue = pArgs->Get(field.szName)) costs.*field.pField = ReadFee(szValue);
    const char* szSkip = pArgs->Get("skip-scratched");
    // A browser sends nothing for an unticked checkbox, so here, unlike with the fees, an absent
    // argument means off and clears the flag.
    costs.m_nNoScratchFee = szSkip && strcasecmp(szSkip, "y") == 0 ? 1 : 0;
    GetApp().SetModified();
    return "/events.html";
}

const char* OnGetCosts(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // It only reads (a round made on first use needs an exclusive hold).
    return GetPageCache().Answer(
        lock, PageCacheKey("/Costs.html", pArgs, pMeet), pPage,
        [&] {
            // Null tells that the report in pPage is the answer. The cast gives the lambda the
            // return type const char*; a bare nullptr would make it std::nullptr_t.
            WriteTeamFeeReport(pMeet, pPage, &lock);
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}

// Writes the header, then one row per listed team, then the sum. The optional columns hang on the
// three flags computed first, and header and rows must test the same flags or the tabs no longer
// line up.
void WriteTeamFeeReport(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    const CTeamCostSettings& costs = pMeet->m_teamCost;
    const bool bBase = IsFeeSet(costs.m_fBaseFee);
    const bool bMinimum = IsFeeSet(costs.m_fMinimumFee);
    const bool bMaximum = IsFeeSet(costs.m_fMaximumFee);

    pPage->Printf("Team\t");
    if (bBase) pPage->Printf("Base Fee\t");
    pPage->Printf("Athletes @ %s\tParticipations @ %s\tRelays @ %s\t", Money(costs.m_fAthleteFee).c_str(),
                  Money(costs.m_fEntryFee).c_str(), Money(costs.m_fRelayFee).c_str());
    if (bMinimum) pPage->Printf("Min Fee @ %s\t", Money(costs.m_fMinimumFee).c_str());
    if (bMaximum) pPage->Printf("Max Fee @ %s\t", Money(costs.m_fMaximumFee).c_str());
    pPage->Printf("Total\r\n");

    float fGrandTotal = 0.0f;
    // The counts of the teams are collected once before the loop and then looked up by team id. A
    // team without an entry in the map gets a default STeamFeeCounts.
    const std::unordered_map<int, STeamFeeCounts> mapCounts = CountAllTeamFees(pMeet, costs, &lock);
    for (int i = 0; i < pMeet->m_aTeams.GetSize(); ++i) {
        CTeam* pTeam = pMeet->m_aTeams.GetAt(i);
        // If two stored teams shared an id, both would find the same counts and be charged for
        // them twice; only the one the lookup returns gets a row.
        if (pMeet->GetTeam(pTeam->m_nId, &lock) != pTeam) continue;  // not reachable by its id
        const auto itCounts = mapCounts.find(pTeam->m_nId);
        const STeamFeeCounts counts = itCounts == mapCounts.end() ? STeamFeeCounts() : itCounts->second;
        // Added up in this order, in single precision.
        float fFee = costs.m_fBaseFee;
        // The fee uses the charged counts, while the row prints the plain ones, so a row need not
        // multiply out. With a base of 50, 3 charged athletes at 10, 4 participations at 5 and 1
        // relay team at 20, the fee is 50 + 30 + 20 + 20 = 120.
        fFee += static_cast<float>(counts.m_nChargedAthletes) * costs.m_fAthleteFee;
        fFee += static_cast<float>(counts.m_nChargedParticipations) * costs.m_fEntryFee;
        fFee += static_cast<float>(counts.m_nChargedRelayTeams) * costs.m_fRelayFee;
        // With a minimum set, even a team without a fee of its own is listed, since the minimum
        // may still raise what it owes.
        if (!IsFeeSet(fFee) && !bMinimum) continue;

        pPage->Printf("%s\t", ReportName(pTeam->m_szName).c_str());
        if (bBase) pPage->Printf("%s\t", Money(costs.m_fBaseFee).c_str());
        pPage->Printf("%s\t", GenderColumn(*pMeet, counts.m_nAthletes, counts.m_anAthletes).c_str());
        pPage->Printf("%s\t", GenderColumn(*pMeet, counts.m_nParticipations, counts.m_anParticipations).c_str());
        pPage->Printf("%d in %d Relay%s\t", counts.m_nRelayPlaces, counts.m_nRelayTeams,
                      counts.m_nRelayTeams == 1 ? "" : "s");
        // The minimum comes first, so the maximum wins when the two conflict: a fee of 120 with
        // minimum 200 and maximum 150 rises to 200, falls to 150 and shows both notes. A fee equal
        // to a limit gets no note, but the tab is still written to keep the columns aligned.
        if (bMinimum && costs.m_fMinimumFee > fFee) {
            fFee = costs.m_fMinimumFee;
            pPage->Printf("(Min Applied)\t");
        } else if (bMinimum) {
            pPage->Printf("\t");
        }
        if (bMaximum && costs.m_fMaximumFee < fFee) {
            fFee = costs.m_fMaximumFee;
            pPage->Printf("(Max Applied)\t");
        } else if (bMaximum) {
            pPage->Printf("\t");
        }
        pPage->Printf("%s\r\n", Money(fFee).c_str());
        // Added after the limits, so the grand total sums what the teams owe, not their raw fees.
        fGrandTotal += fFee;
    }
    pPage->Printf("Total:\t%s", Money(fGrandTotal).c_str());
}
