// Team entry fees: the settings form and its save, and the fee report that
// lists what each team is counted and owes.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// GET "/TeamCostSetup.html": the fee settings form.  Holds the meet lock.
const char* OnGetTeamCostSetup(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// POST "/TeamCostSetup.html": stores each posted fee (a text that is not a
// finite number within +-1,000,000 is stored as 0; an absent one keeps its
// value) and the do-not-charge-scratched flag ("skip-scratched" = "y"),
// under the meet lock; marks the meet modified and redirects to
// "/events.html".
const char* OnPostTeamCostSetup(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// GET "/Costs.html": the fee report, under the meet lock.
const char* OnGetCosts(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// The fee report, tab-separated: a header line, one line per team whose
// fee or the minimum fee is set (teams in stored order), and the grand
// total "Total:\t$x" without a line end.  Team names are written for the
// page they land in (HTML text, tabs and line ends as blanks).
void WriteTeamFeeReport(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock);

// A fee as the form shows it: "%d.%2.2d", the whole part truncated and the
// cents (amount x 100 + 0.99, truncated) modulo 100, with a "-" in front of
// a negative amount.  szOut holds 32 bytes.
char* FormatFeeField(float fAmount, char* szOut);
