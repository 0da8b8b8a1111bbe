// The bib numbers page and its post.
#include "pages/setup/bibs.h"

#include <strings.h>

#include <string>

#include "core/database.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Shows the form for the meet's bib ranges and carries out what it posts. OnGetBibs fills the form
// from the stored range text. OnPostBibs either clears the bibs or stores and parses the ranges,
// then assigns numbers if asked. The delete button bypasses the form: DeleteBibs posts
// `deletebibs` by script after two confirmations and shows the answer in an alert.
constexpr const char* kScript = R"JS(<script type="text/javascript" src="ajax.js"></script>
<script type="text/javascript">
function DeleteBibs()
{
	if (!confirm("Are you sure you want to delete all bib numbers?"))
		return;
	if (!confirm("This connot be undone! Are you sure you want to continue?"))
		return;
	alert(ijaxFunction("POST", "bibs.html", "deletebibs=true"));
}
</script>
</head>
<body>
)JS";

// False when the argument is missing, which is how a browser posts an unticked checkbox; case is
// ignored, so "YES" matches "yes".
bool ArgIs(const CWebParams* pArgs, const char* szName, const char* szWord) {
    const char* szValue = pArgs->Get(szName);
    return szValue && strcasecmp(szValue, szWord) == 0;
}

}  // namespace

const char* OnGetBibs(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    WritePageHead(pPage);
    pPage->Printf("%s", kScript);
    pPage->Printf("<form name=\"mainForm\" method=\"post\" action=\"Bibs.html\">\n<table>\n");
    // OnPostBibs sends a range text that does not parse back here with its message in `error`.
    const char* szError = pArgs->Get("error");
    if (szError && *szError)
        pPage->Printf("<tr><td colspan=\"3\"><font color=\"red\" size=\"4\">%s</font></td></tr>\n",
                      HtmlEscape(szError).c_str());
    pPage->Printf("<tr><td colspan=\"3\"><h2>%s</h2></td></tr>\n", HtmlEscape(pMeet->m_szName).c_str());
    pPage->Printf("<tr><td>Bib Range:</td><td><input type=\"text\" size=\"60\" name=\"bibrange\" value=\"%s\" />"
                  "</td><td>",
                  HtmlEscape(pMeet->GetBibRanges().GetText(&lock)).c_str());
    WriteHelpIcon(pPage, "Bib Range");
    pPage->Printf("</td></tr>\n"
                  "<tr><td colspan=\"3\"><input type=\"checkbox\" name=\"assign\" value=\"yes\" /> Assign Bib "
                  "Numbers</td></tr>\n"
                  "<tr><td colspan=\"3\"><input type=\"checkbox\" name=\"assignall\" value=\"yes\" /> Include "
                  "Non-Regestered Participants</td></tr>\n"
                  "<tr><td colspan=\"3\"><input type=\"button\" value=\"Delete All Bib Numbers\" "
                  "onclick=\"DeleteBibs();\" /></td></tr>\n"
                  "<tr><td colspan=\"3\">&nbsp;</td></tr>\n"
                  "<tr><td colspan=\"3\"><input type=\"submit\" value=\"Save\" /></td></tr>\n"
                  "</table>\n</form>\n</body>\n</html>\n");
    return nullptr;
}

const char* OnPostBibs(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    // Handled first and returned from, so a delete leaves the range text as it is.
    if (ArgIs(pArgs, "deletebibs", "true")) {
        // Without a table (a bad range text) the numbers go all the same.
        pMeet->ClearBibs(&lock);
        pMeet->UpdateRacesDone(&lock);  // a race's finish lines count runners by bib
        GetApp().SetModified();
        GetApp().UpdateLynxEvents(SLynxChange::Whole(kLynxNameFiles));
        // Plain text, because DeleteBibs puts the answer straight into an alert.
        pPage->Printf("All bib numbers have been reset.");
        return nullptr;
    }

    // A post without `bibrange` keeps the stored text, while an empty field replaces it. Parsing
    // must follow the assignment to see the new text, and comes before any numbers are given out.
    if (const char* szRanges = pArgs->Get("bibrange")) pMeet->GetBibRanges() = szRanges;
    const int nParsed = pMeet->ParseBibRanges(&lock);
    GetApp().SetModified();
    if (nParsed != 0) return "bibs.html?error=Invalid+bib+number+range.";
    if (!ArgIs(pArgs, "assign", "yes")) return "events.html";

    int nAssigned = 0;
    int nNotAssigned = 0;
    pMeet->AutoAssignBibs(&nAssigned, &nNotAssigned, ArgIs(pArgs, "assignall", "yes"), &lock);
    // With nothing assigned no athlete's bib has changed, so the race counts and the Lynx name
    // files can stay.
    if (nAssigned > 0) {
        pMeet->UpdateRacesDone(&lock);
        GetApp().UpdateLynxEvents(SLynxChange::Whole(kLynxNameFiles));
    }
    pPage->Printf("<html><body><script language='JavaScript' type='text/javascript'>alert('%d bib numbers have "
                  "been assigned.",
                  nAssigned);
    // The doubled backslash sends the two characters \n to the browser, since a real line break
    // would end the quoted script string early. With 40 assigned and 3 not, the alert shows two
    // lines, "40 bib numbers have been assigned." and "3 bib numbers have NOT been assigned."
    if (nNotAssigned > 0) pPage->Printf("\\n%d bib numbers have NOT been assigned.", nNotAssigned);
    pPage->Printf("');window.location.href='events.html';</script></body></html>");
    return nullptr;
}
