// The reports menu and its posting commands.
#include "reports/reports_menu.h"

#include "core/lock.h"
#include "reports/results_file.h"
#include "web/appservices.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The multi-report chooser with its report type, the round statuses it
// offers and the round.
constexpr const char* kChooser = "MultiReport.html?status=%d&reporttype=%d&action=PrinterList.html&url=MultiReport.html&round=%d";

// The text opens a script element and leaves it open: WriteResultsOptions adds the chooser
// functions behind it and then closes the element. PostAll sets sClicked to "true", and each
// status request sends that value as `update`. The status answer goes to
// UpdateUploadStatusTimer_cont, which shows it and sets the next request 1000 ms later, so the
// polling goes on only as long as answers arrive.
constexpr const char* kScriptStart = R"JS(<script type="text/javascript" src="Ajax.js"></script>
<script type="text/javascript">
var sClicked = "false";
function Preview()
{
	window.open("/ViewResults.html?class=local&meetid=0");
}
function PostAll()
{
	ajaxFunction("POST", "ResultsOptions.html", "command=0", null);
	sClicked = "true";
}
function PostAllInfo(Text)
{
	document.getElementById("PostAllDiv").innerHTML = Text;
}
function CreateDIR()
{
	ajaxFunction("POST", "ResultsOptions.html", "command=1", AdvInfo);
	AdvInfo("Creating DIR...");
}
function PostDIR()
{
	ajaxFunction("POST", "ResultsOptions.html", "command=2", AdvInfo);
	AdvInfo("Posting DIR.<br>This may take a while...");
}
function AdvInfo(Text)
{
	document.getElementById("AdvDiv").innerHTML = Text;
}
function TeamScores()
{
	window.location.href = "/Results.html?eventid=teamresults";
}
function MeetStatistics()
{
	window.location.href = "/Stats.html";
}
function UpdateUploadStatusTimer()
{
	ajaxFunction("GET", "GetUploadStatus.html?update=" + sClicked, null, UpdateUploadStatusTimer_cont);
}
function UpdateUploadStatusTimer_cont(sStatus)
{
	PostAllInfo("Upload Status:<br>&nbsp;&nbsp;&nbsp;&nbsp;" + sStatus);
	setTimeout(UpdateUploadStatusTimer, 1000);
}
function EventOverview()
{
	window.open("/EventsOverview.html");
}
)JS";

// A null caption marks an unused slot. The action is written inside an onclick attribute in double
// quotes, so it may use single quotes only.
struct SMenuButton {
    const char* szCaption;
    const char* szAction;  // the onclick script
};

// Legend and description are written into the page as they stand, so they carry their own markup
// and entities ("&amp;amp;" for an ampersand). The topic goes to WriteHelpIcon instead and is
// plain text.
struct SMenuSection {
    const char* szLegend;
    const char* szTopic;
    SMenuButton aButtons[2];
    const char* szDescription;
    const char* szStatusId;  // the status area under the section, or null
    bool bHidden;            // written inside an HTML comment
};

// The sections in page order. Where a section names one button, the second slot is
// zero-initialised and has a null caption. "AdvDiv" is given twice, but one of the two sections is
// hidden in an HTML comment, so the live page has a single element of that id for AdvInfo to find;
// showing both would give two.
constexpr SMenuSection kSections[] = {
    {"Print Meet Program", "Report- Print Meet Program", {{"Meet Program", "MeetProgram();"}},
     "- Select Events to be included in a Meet Program.", nullptr, false},
    {"Print Team Rosters", "Report- Print Team Rosters", {{"Team Rosters", "TeamRosters();"}},
     "- Print a Team Rosters for each team.", nullptr, false},
    {"Print Check in Sheets", "Report- Print Check in Sheets", {{"Check In Sheets", "CheckInSheets();"}},
     "- Print Check in Sheets for Selected Events.", nullptr, false},
    {"Print Heat Sheets", "Report-  Print Heat Sheets", {{"Heat Sheets", "HeatSheets();"}},
     "- Print Heat Sheets for Selected Events.", nullptr, false},
    {"Print Meet Results", "Report-  Print Meet Results", {{"Meet Results", "MeetResults();"}},
     "- Print results for entire meet.", nullptr, false},
    {"Post Results to Web",
     "Report- Post Results to Web",
     {{"Preview Results", "Preview();"}, {"Post All Results to Web", "PostAll();"}},
     "- Post all results to the Lorvane web site with one click.",
     "PostAllDiv",
     false},
    {"Track &amp; Field Results Reporting System",
     "Report- Track & Field Results Reporting System",
     {{"TFRRS CSV Upload File", "window.location.href='/TFRRS.csv';"}},
     "- Download CSV to import to Track &amp; Field Results Reporting System.",
     nullptr,
     false},
    {"Advanced Posting Options",
     "Report- Advanced Posting Options",
     {{"Create Results DIR", "CreateDIR();"}, {"Post Results DIR to Web", "PostDIR();"}},
     "- Create a set of results to modify<br>- Post the modified set to the Lorvane web site.",
     "AdvDiv",
     true},
    {"View Team Scores", "Report- View Team Scores", {{"Team Scores", "TeamScores();"}}, "- View All Team Scores",
     nullptr, false},
    {"View Meet Statistics",
     "Report- View Meet Statistics",
     {{"Meet Statistics", "MeetStatistics();"}, {"Events Overview", "EventOverview();"}},
     "- View Statistics about the Meet.",
     "AdvDiv",
     false},
    {"Export", "Report- Export", {{"Export", "window.location.href='/Export.txt';"}},
     "- Export registration data of each athlete and the event into which that athlete is registered.", nullptr,
     false},
};

// Writes a script function that goes to the chooser, so it must be called while the script element
// is open. For "HeatSheets", 1, 3, -1 the address has status=1, reporttype=3 and round=-1.
// kChooser is a format itself, with its numbers in the order status, report type, round.
void WriteChooserFunction(CWebBuffer* pPage, const char* szName, int nStatus, int nReportType, int nRound) {
    pPage->Printf("function %s()\n{\n\twindow.location.href = \"", szName);
    pPage->Printf(kChooser, nStatus, nReportType, nRound);
    pPage->Printf("\";\n}\n");
}

// Writes one row of the outer table with the section's own table in it. That table has five
// columns, and the buttons and the description span three rows, so the two rows that follow supply
// just the three cells left over. The status row fills the five columns with one cell and a
// colspan of 4.
void WriteSection(CWebBuffer* pPage, const SMenuSection& section) {
    pPage->Printf("<tr><td>\n<fieldset>\n<legend>%s</legend>\n<table>\n<tr><td><div class=\"helpIcon\">",
                  section.szLegend);
    WriteHelpIcon(pPage, section.szTopic);
    pPage->Printf("</div></td><td width=\"15\"></td><td rowspan=\"3\" valign=\"top\">");
    for (const SMenuButton& button : section.aButtons) {
        // A section with a single button leaves its other slot empty.
        if (!button.szCaption) continue;
        pPage->Printf("<input type=\"button\" value=\"%s\" onclick=\"%s\" /><br />", button.szCaption,
                      button.szAction);
    }
    pPage->Printf("</td><td width=\"15\"></td><td rowspan=\"3\" valign=\"top\">%s</td></tr>\n"
                  "<tr><td></td><td></td><td></td></tr>\n<tr><td></td><td></td><td></td></tr>\n",
                  section.szDescription);
    // PostAllInfo and AdvInfo look this element up by its id.
    if (section.szStatusId)
        pPage->Printf("<tr><td></td><td colspan=\"4\"><div id=\"%s\"></div></td></tr>\n", section.szStatusId);
    pPage->Printf("</table>\n</fieldset>\n</td></tr>\n");
}

}  // namespace

namespace {

// Writes the whole page under the caller's hold, which the lock here joins. The order matters in
// the head: the script text first, then the chooser functions, then the closing tag.
const char* WriteResultsOptions(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    WritePageHead(pPage);
    // Goes through "%s" so that a percent sign in the script would not be read as a format.
    pPage->Printf("%s", kScriptStart);
    // The function names are the ones the onclick texts of kSections call; a name changed here
    // must change there too.
    WriteChooserFunction(pPage, "CheckInSheets", 0, 2, 0);
    WriteChooserFunction(pPage, "HeatSheets", 1, 3, -1);
    WriteChooserFunction(pPage, "MeetResults", 8, 4, -1);
    WriteChooserFunction(pPage, "MeetProgram", 0, 1, -1);
    WriteChooserFunction(pPage, "TeamRosters", 1, 5, -1);
    pPage->Printf("</script>\n</head>\n<body>\n");
    WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    pPage->Printf("<table width=\"600\">\n");
    bool bFirst = true;
    for (const SMenuSection& section : kSections) {
        // A hidden section takes its spacer row into the comment with it.
        if (section.bHidden) pPage->Printf("<!--\n");
        // The spacer stands before a section rather than after it, so the table neither starts nor
        // ends with an empty row.
        if (!bFirst) pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
        WriteSection(pPage, section);
        if (section.bHidden) pPage->Printf("-->\n");
        bFirst = false;
    }
    // The first status request starts below the table, when the element "PostAllDiv" that its
    // answer is written into already exists.
    pPage->Printf("</table>\n<script type=\"text/javascript\">\nUpdateUploadStatusTimer();\n</script>\n"
                  "</body>\n</html>\n");
    return nullptr;
}

}  // namespace

// The shared hold lasts for the whole answer, as the writing function, which uses this lock by
// reference, runs inside Answer.
const char* OnGetResultsOptions(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey("/ResultsOptions.html", pArgs, pMeet), pPage,
        [&] { return WriteResultsOptions(pPage, pArgs, pMeet, &lock); }, EPageWriting::kOnlyReads);
}

// The order of the tests decides the answer. A running upload is tested before the general failure
// to get words of its own, and collected messages come before the success texts: command 2 with
// result 0 and one message line answers "There were errors:" and that line. The messages are
// written as HTML, so whoever collects them must escape them first, as AppendLogLineCallback does.
void WriteCommandAnswer(CWebBuffer* pPage, char cCommand, int nResult, const char* szMessages) {
    if (cCommand == '0' && nResult == kUploadRunsAlready)
        pPage->Printf("An upload is running already; post again when it has ended.");
    else if (nResult != 0)
        pPage->Printf("Error Creating results.");
    else if (szMessages && *szMessages)
        pPage->Printf("There were errors:<br>\n%s", szMessages);
    else if (cCommand == '1')
        pPage->Printf("Results DIR has been created.");
    else
        pPage->Printf("Results has been posted.");
}

const char* OnPostResultsOptions(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CWebBuffer messages;
    // Starts as a failure, so a command the switch does not know is answered with "Error Creating
    // results.".
    int nResult = 1;
    const char* szCommand = pArgs->Get("command");
    if (!szCommand || !*szCommand) {
        pPage->Printf("Command not found.");
        return nullptr;
    }
    // Only the first character counts: "12" acts as command 1. No hold is taken here, because
    // WriteResultsHtmlFile and PostResults take the lock themselves and release it before their
    // disk or network work; a hold around them would make others wait for that.
    switch (szCommand[0]) {
        case '0':
            nResult = GetApp().StartPostResultsThread(pMeet);
            break;
        case '1':
            nResult = WriteResultsHtmlFile(pMeet, &messages);
            break;
        case '2':
            nResult = PostResults(pMeet, &messages);
            break;
        default:
            break;
    }
    // Command 0 is given no message buffer, so its answer depends on the result alone.
    WriteCommandAnswer(pPage, szCommand[0], nResult, messages.GetData());
    return nullptr;
}
