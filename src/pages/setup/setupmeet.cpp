// The setup menu page.
#include "pages/setup/setupmeet.h"

#include "core/lock.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"

namespace {

// The rest of the page's head, after the common start.
constexpr const char* kHead = R"HTML(<style type="text/css">
td.button { width: 175px; }
</style>
<script type="text/javascript" src="ajax.js"></script>
<script type="text/javascript">
function SetupEvents() { location.href = "SetupEvents.html"; }
function EventOrder() { location.href = "EventOrder.html"; }
function CloseMeet() { location.href = "CloseMeet.html"; }
function Bibs() { location.href = "Bibs.html"; }
function EditScoring() { location.href = "EditScoring.html"; }
function DivMan() { location.href = "DivisionMan.html"; }
function TeamCost() { location.href = "TeamCostSetup.html"; }
function Scoreboard() { location.href = "ScoreBoardSetup.html"; }
function ATS() { location.href = "ATS.html"; }
function UpdateReturn(szReturn)
{
	document.getElementById("UpdateInfoDiv").innerHTML = szReturn;
}
function UpdateData()
{
	if (!confirm("Warning: the registration for this meet on this computer will be deleted and replaced by the " +
			"registration on the Lorvane web site.\nDo you want to continue?\nThis can not be undone!"))
		return;
	ajaxFunction("GET", "UpdateMeet.html", null, UpdateReturn);
	document.getElementById("UpdateInfoDiv").innerHTML = "Updating. Please be patient";
}
function UploadData()
{
	if (!confirm("Upload the data of this meet to the Lorvane web site?"))
		return;
	if (confirm("Uploading data may take a really long time.\nPlease be patient."))
		location.href = "UploadMeet.html";
}
</script>
</head>
<body>
)HTML";

// One menu row. The strings go into the page through "%s" without escaping, so they must already
// be valid HTML, and szCaption must also fit inside a double-quoted attribute. szFunction must
// name a script function defined in kHead, because the button's onclick calls it without
// arguments.
struct SBox {
    const char* szCaption;
    const char* szFunction;
    const char* szLines;  // description lines, each ending in <br />
    const char* szTopic;
    bool bUpdateInfo = false;  // the cell under the button shows the update's progress
};

// The array order is the order on the page, and the first entry is the one drawn with its help
// icon on the left. Only one entry may set bUpdateInfo: the script finds the progress cell by its
// id, and an id must be unique in a page. An empty szLines simply leaves the description cell
// blank.
constexpr SBox kBoxes[] = {
    {"Setup Events", "SetupEvents", "- Edit Event Settings<br />", "Setup- Setup Events"},
    {"Order Events", "EventOrder", "- Edit Event Order<br />", "Setup- Order Events"},
    {"Close Meet", "CloseMeet", "- Open Previously downloaded Meet<br />- Download New Meet<br />",
     "Setup- Close Meet"},
    {"Manage Bib Numbers", "Bibs", "- Change Bib Number Range<br />- Assign Bib Numbers<br />",
     "Setup- Manage Bib Numbers"},
    {"Scoring / Divisions", "EditScoring",
     "- Change the way the meet is scored<br />- Set Different Scoring Values.<br />", "Setup- Scoring / Divisions"},
    {"Manage Divisions", "DivMan", "- Edit Divisions<br />- Add Divisions<br />- Delete Divisions<br />",
     "Setup- Manage Divisions"},
    {"Update From Lorvane Web Site", "UpdateData",
     "Replaces the registration data of this meet with the current registration data from the Lorvane web "
     "site.<br />",
     "Setup- Update From Lorvane Web Site", true},
    {"Upload To Lorvane Web Site", "UploadData", "", "Setup- Upload To Lorvane Web Site"},
    {"Team Cost Settings", "TeamCost", "Setup the amount to be charged to each team.<br />",
     "Setup- Team Cost Settings"},
    {"Score Board Settings", "Scoreboard", "", "Setup- Score Board Settings"},
    {"Automatic Timing Systems", "ATS", "", "Setup- Automatic Timing Systems"},
};

// Writes one box as a table row holding a nested table of three cells. bIconFirst only moves the
// help icon: true puts it before the button, false after the description, so each box gets exactly
// one icon.
void WriteBox(CWebBuffer* pPage, const SBox& box, bool bIconFirst) {
    pPage->Printf("<tr><td><fieldset><table width=\"100%%\"><tr>\n");
    if (bIconFirst) {
        pPage->Printf("<td width=\"20\" valign=\"top\">");
        WriteHelpIcon(pPage, box.szTopic);
        pPage->Printf("</td>\n");
    }
    pPage->Printf("<td class=\"button\" valign=\"top\"><input type=\"button\" value=\"%s\" onclick=\"%s();\" />",
                  box.szCaption, box.szFunction);
    // UpdateData and UpdateReturn write their messages into this element. Without it their lookup
    // by id would give null and setting innerHTML would raise a script error.
    if (box.bUpdateInfo) pPage->Printf("<div id=\"UpdateInfoDiv\"></div>");
    pPage->Printf("</td>\n<td valign=\"top\">%s</td>\n", box.szLines);
    if (!bIconFirst) {
        pPage->Printf("<td width=\"20\" valign=\"top\">");
        WriteHelpIcon(pPage, box.szTopic);
        pPage->Printf("</td>\n");
    }
    pPage->Printf("</tr></table></fieldset></td></tr>\n");
}

}  // namespace

// Builds the page from top to bottom in pPage and returns null because the answer is the buffer,
// not the address of another page. The lock is a local, so it is held until the last box is
// written.
const char* OnGetSetupMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    WritePageHead(pPage);
    // Passed as an argument rather than as the format, so a percent sign added to the styles or
    // scripts would be written as it stands. The text closes the head and opens the body, which is
    // why the meet header can only follow it.
    pPage->Printf("%s", kHead);
    WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    pPage->Printf("<table width=\"600\" cellpadding=\"0\" cellspacing=\"0\">\n");
    bool bFirst = true;
    for (const SBox& box : kBoxes) {
        // The blank row goes before each box but the first, so none trails the last one: the
        // eleven boxes get ten separators.
        if (!bFirst) pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
        WriteBox(pPage, box, bFirst);
        bFirst = false;
    }
    pPage->Printf("</table>\n</body>\n</html>\n");
    return nullptr;
}
