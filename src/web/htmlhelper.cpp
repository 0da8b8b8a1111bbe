// Shared page widgets and small pages.
#include "web/htmlhelper.h"

#include <mutex>
#include <stdexcept>
#include <string>

#include "core/database.h"
#include "core/datetime.h"
#include "core/lock.h"
#include "core/meet.h"
#include "core/textutil.h"
#include "web/escape.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The features of the help window: 400 by 500 pixels, no bars.
constexpr const char* kHelpWindowFeatures =
    "resizable=yes,scrollbars=yes,toolbar=no,location=no,directories=no,status=no,menubar=no,width=400,height=500";

// The process-wide mutex of the failure test page.
std::timed_mutex g_mutexLockTest;

// Appends a program-made text that may hold '%' (never a format).
void Write(CWebBuffer* pPage, const char* szText) { pPage->Printf("%s", szText); }

}  // namespace

// Draws a button as a one-row table of three cells: left edge, label and right edge. c picks the
// style family: 'b' gives the classes button-bl, button-bc and button-br. szLabel is written as
// HTML and szUrl inside a single-quoted script string in a double-quoted attribute, both as they
// stand, so the caller passes them ready for those places.
void WriteButton(CWebBuffer* pPage, char c, const char* szLabel, const char* szUrl) {
    pPage->Printf("\t\t\t<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">\n");
    pPage->Printf(
        "\t\t\t\t<tr class=\"buttonText\" onclick=\"location.href='%s'\" onmouseover=\"ButtonHover(this);\" "
        "onmouseout=\"ButtonLeave(this);\">\n",
        szUrl);
    pPage->Printf("\t\t\t\t\t<td class=\"button-%cl\"></td>\n", c);
    pPage->Printf("\t\t\t\t\t<td NOWRAP class=\"button-%cc\">%s</td>\n", c, szLabel);
    pPage->Printf("\t\t\t\t\t<td class=\"button-%cr\"></td>\n", c);
    pPage->Printf("\t\t\t\t</tr>\n");
    pPage->Printf("\t\t\t</table>\n");
}

// Leaves the head element open so that the caller can add to it. The caller must write the closing
// tag, as WriteCutTextsPage does.
void WritePageHead(CWebBuffer* pPage) {
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track &amp; Field</title>\n"
        "<link href=\"/main.css\" rel=\"stylesheet\" type=\"text/css\" />\n");
}

namespace {

// Used both in the HTML page and in the plain-text note, and escaped in neither, so it must stay
// free of characters that HTML treats as markup.
constexpr char kCutTextsHeading[] = "Saved. The meet file does not hold these texts whole:";

// One cut text: "Last: kept as "Abc" (31 of 53 characters)".  A meet text
// is Latin-1: a byte is a character.
std::string CutTextLine(const SCutText& cut, std::string (*pfnEscape)(const std::string&)) {
    // The sizes come from the unescaped texts, so entities do not count: O'Brien is 7 characters
    // even when it is written as O&#39;Brien.
    return pfnEscape(cut.sLabel) + ": kept as \"" + pfnEscape(cut.sKept) + "\" (" +
           std::to_string(cut.sKept.size()) + " of " + std::to_string(cut.sPosted.size()) + " characters)";
}

// These two give the escapers the signature that CutTextLine takes. HtmlEscape itself takes a
// string_view, so its address does not fit that parameter.
std::string AsItIs(const std::string& s) { return s; }
std::string AsHtml(const std::string& s) { return HtmlEscape(s); }

}  // namespace

// Writes a whole page, from the head to the closing html tag, so nothing else should be written
// around it. An empty list of cuts still gives the heading and the link. szContinue must not be
// null.
void WriteCutTextsPage(CWebBuffer* pPage, const std::vector<SCutText>& cuts, const char* szContinue) {
    WritePageHead(pPage);
    pPage->Printf("</head>\n<body>\n<p>%s</p>\n<ul class=\"cutTexts\">\n", kCutTextsHeading);
    for (const SCutText& cut : cuts) pPage->Printf("<li>%s</li>\n", CutTextLine(cut, AsHtml).c_str());
    // The target is escaped for its attribute, and the browser undoes that before following it:
    // /a?x=1&y=2 is written with &amp; and requested with &.
    pPage->Printf("</ul>\n<p><a href=\"%s\">Continue</a></p>\n</body>\n</html>\n", HtmlEscape(szContinue).c_str());
}

// The plain-text counterpart of WriteCutTextsPage, with the texts unescaped: a reader that shows
// it as HTML must escape it first. Each cut starts a new line and no line break ends the note, so
// two cuts make three lines.
std::string CutTextsNote(const std::vector<SCutText>& cuts) {
    std::string sNote = kCutTextsHeading;
    for (const SCutText& cut : cuts) sNote += "\n" + CutTextLine(cut, AsItIs);
    return sNote;
}

// szTopic becomes the part after '#' in the help page's address. It stands unescaped inside a
// script string within an attribute, so it should be a plain anchor name without quotes. The
// window is named 'help', as it is for the Help button of WriteMeetHeader, so both use the same
// window and a second click does not open another.
void WriteHelpIcon(CWebBuffer* pPage, const char* szTopic) {
    pPage->Printf(
        "<img class=\"help\" alt=\"help\" src=\"/help16x16.png\" onclick=\"window.open('/help.html#%s','help', "
        "'%s');\" />",
        szTopic, kHelpWindowFeatures);
}

// The title and subtitle are written as HTML without escaping, so a caller that passes stored text
// escapes it first. Neither may be null. In the formats here "%%" comes out as a single percent
// sign.
void WriteSubTitleBar(CWebBuffer* pPage, const char* szTitle, const char* szSubtitle, const char* szTopic) {
    pPage->Printf("\t<table cellpadding=\"0\" cellspacing=\"0\" width=\"100%%\">\n");
    pPage->Printf("\t\t<tr>\n");
    pPage->Printf("\t\t\t<td class=\"titleSubBig\">&nbsp;&nbsp;%s</td>\n", szTitle);
    pPage->Printf("\t\t\t<td class=\"titleSubMid\">&nbsp;</td>\n");
    pPage->Printf("\t\t\t<td class=\"titleSubSmall\">&nbsp;%s</td>\n", szSubtitle);
    // A null or empty topic leaves out the help cell altogether, so the bar then has three cells
    // and not four.
    if (szTopic != nullptr && szTopic[0] != '\0') {
        pPage->Printf("\t\t\t<td class=\"titleSubSmall\" style='text-align:right;' >");
        WriteHelpIcon(pPage, szTopic);
        pPage->Printf("</td>\n");
    }
    pPage->Printf("\t\t</tr>\n");
    pPage->Printf("\t</table>\n");
}

// Writes the heading and menu that go at the top of a page, as a fragment without html or body
// tags. The result is 0 in every case and tells the caller nothing.
int WriteMeetHeader(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* pMeet, CLock* pLock) {
    // Held until the function returns, because the meet is read from the name at the top down to
    // the folder near the end.
    CLock lock(pLock);
    const CMeet& meet = *pMeet;
    pPage->Printf("<form>\n");
    pPage->Printf("\t<table width=\"100%%\">\n");
    pPage->Printf("\t\t<tr>\n");
    pPage->Printf("\t\t\t<td align=\"center\" colspan=\"2\">\n");
    pPage->Printf("\t\t\t\t<table>\n");
    pPage->Printf("\t\t\t\t\t<tr><td align=\"center\"><font size=\"4\"><b>%s</b></font></td></tr>\n",
                  HtmlEscape(meet.m_szName).c_str());
    pPage->Printf("\t\t\t\t\t<tr><td align=\"center\"><font size=\"3\">%s</font></td></tr>\n",
                  HtmlEscape(meet.m_szTitle2).c_str());
    pPage->Printf("\t\t\t\t</table>\n");
    pPage->Printf("\t\t\t</td>\n");
    pPage->Printf("\t\t</tr>\n");
    pPage->Printf("\t\t<tr>\n");
    pPage->Printf("\t\t\t<td align=\"left\" valign=\"bottom\">\n");
    struct SMenuButton {
        const char* szValue;
        const char* szOnClick;
    };
    // Adding a row here adds a button. The script goes into a double-quoted attribute unescaped,
    // so it must use single quotes for its own strings.
    static const SMenuButton aMenu[] = {
        {"Setup", "window.location.href='/SetupMeet.html'"},
        {"Registration", "window.location.href='/athletelist.html'"},
        {"Events", "window.location.href='/events.html'"},
        {"Announcer", "window.location.href='/Announcer.html'"},
        {"Reports", "window.location.href='/ResultsOptions.html'"},
    };
    for (const SMenuButton& button : aMenu)
        pPage->Printf("\t\t\t\t<input type=\"button\" value=\"%s\" onclick=\"%s\" />\n", button.szValue,
                      button.szOnClick);
    // Kept out of the table above because it opens a window and does not leave the page, and
    // because its script needs the window features filled in.
    pPage->Printf("\t\t\t\t<input type=\"button\" value=\"Help\" onclick=\"window.open('/help.html','help', '%s')\" />\n",
                  kHelpWindowFeatures);
    pPage->Printf("\t\t\t</td>\n");
    // Escaping comes last, on the result of ToMeetText, so that the entities it adds are not
    // converted again.
    pPage->Printf("\t\t\t<td align=\"right\" valign=\"top\"><font size=\"2\">[%s]</font></td>\n",
                  HtmlEscape(ToMeetText(GetFileNamePart(meet.m_szFolder))).c_str());
    pPage->Printf("\t\t</tr>\n");
    pPage->Printf("\t\t<tr>\n");
    pPage->Printf("\t\t\t<td colspan=\"2\">\n");
    pPage->Printf("\t\t\t\t<hr>\n");
    pPage->Printf("\t\t\t</td>\n");
    pPage->Printf("\t\t</tr>\n");
    pPage->Printf("\t</table>\n");
    pPage->Printf("</form>\n");
    return 0;
}

// Takes no lock of its own: the caller must keep the meet from changing until this returns. The
// overload that takes a CLock does so and then calls this one.
int WriteMeetTitleBlock(CWebBuffer* pPage, CWebParams* /*pArgs*/, const CMeet* pSettings) {
    const CMeet& meet = *pSettings;
    pPage->Printf("\t<table width=\"100%%\" cellspacing=\"0\" align=\"center\">\n");
    pPage->Printf("\t\t<tr>\n");
    pPage->Printf("\t\t\t<td align=\"center\">\n");
    pPage->Printf("\t\t\t\t<font size=\"6\">%s</font><br>\n", HtmlEscape(meet.m_szName).c_str());
    pPage->Printf("\t\t\t\t<font size=\"4\">%s</font><br>\n", HtmlEscape(meet.m_szTitle2).c_str());
    // The comma is part of the format, so it appears even when the city or the state is empty.
    pPage->Printf("\t\t\t\t<font size=\"4\">%s, %s</font><br>\n", HtmlEscape(meet.m_szCity).c_str(),
                  HtmlEscape(meet.m_szState).c_str());
    // The last day is looked at only when the first day is valid, so a meet with just a last day
    // shows no date. Equal days are not merged: a one-day meet with both set shows the same date
    // twice, with a dash between.
    if (meet.m_dtFirstDay.IsValid(kDateLong)) {
        // One buffer serves both dates. That works because the first date has been printed before
        // the second Format call writes over it.
        char szDate[kDateTextSize];
        pPage->Printf("\t\t\t\t<br><font size=\"4\">%s</font>\n", meet.m_dtFirstDay.Format(kDateLong, szDate));
        if (meet.m_dtLastDay.IsValid(kDateLong))
            pPage->Printf("\t\t\t\t<font size=\"4\">&nbsp;-&nbsp;%s</font>\n",
                          meet.m_dtLastDay.Format(kDateLong, szDate));
    }
    pPage->Printf("\t\t\t</td>\n");
    pPage->Printf("\t\t</tr>\n");
    pPage->Printf("\t</table>\n");
    return 0;
}

int WriteMeetTitleBlock(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    // Lives until the call below has returned, so the whole block is written from one state of the
    // meet.
    CLock lock(pLock);
    return WriteMeetTitleBlock(pPage, pArgs, static_cast<const CMeet*>(pMeet));
}

// bEscaped gives the form for use inside a single-quoted script string: the page then holds \'
// where the plain form holds a bare quote, so the tag does not end the string. 1 gives the girl
// image, 2 the boy image and any other number the coed one. The results are literals, so they stay
// valid and need no freeing.
const char* GenderImageTag(int nGender, bool bEscaped) {
    switch (nGender) {
        case 1: return bEscaped ? "<img src=\\'Images/girl.gif\\' />" : "<img src='Images/girl.gif' />";
        case 2: return bEscaped ? "<img src=\\'Images/boy.gif\\' />" : "<img src='Images/boy.gif' />";
        default: return bEscaped ? "<img src=\\'Images/coed.gif\\' />" : "<img src='Images/coed.gif' />";
    }
}

// Shows the "error" argument of the request. The dispatcher redirects to an address of this kind
// when a button image cannot be made: /error.html?error=Unable+to+create+button.
const char* OnGetError(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* /*pMeet*/) {
    const char* szError = pArgs->Get("error");
    pPage->Printf("<html>\n");
    pPage->Printf("<head>\n");
    pPage->Printf("<title>Error - Lorvane Track & Field</title>\n");
    pPage->Printf("</head>\n");
    pPage->Printf("<body>\n");
    pPage->Printf("<h1>\n");
    pPage->Printf("Error\n");
    pPage->Printf("</h1>\n");
    pPage->Printf("<h3>\n");
    // Null means that the request has no such argument, and a fixed sentence stands in. The
    // argument can hold whatever the address held, so it is escaped before it goes into the page.
    if (szError != nullptr)
        pPage->Printf("%s\n", HtmlEscape(szError).c_str());
    else
        pPage->Printf("%s\n", "This page returned an unknown error.");
    pPage->Printf("</h3>\n");
    pPage->Printf("</body>\n");
    pPage->Printf("</html>\n");
    return nullptr;
}

// Writes nothing. The null result tells the dispatcher that the page buffer is the answer, just as
// it stands.
const char* OnGetEventCount(CWebBuffer* /*pPage*/, CWebParams* /*pArgs*/, CDatabase* /*pMeet*/) { return nullptr; }

const char* OnGetHeader(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    // A shared hold is enough because the header only reads the meet. WriteMeetHeader builds its
    // own lock from this one.
    CLock lock(nullptr, -1, ELockMode::kShared);
    WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    return nullptr;
}

const char* OnGetMain(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* pMeet) {
    // Copied out under the lock, which the inner block releases before the page is written. The
    // rest needs only this copy and does not touch the meet.
    bool bOpen;
    {
        CLock lock(nullptr, -1, ELockMode::kShared);
        bOpen = pMeet->IsOpen();
    }
    pPage->Printf("<html>\n");
    pPage->Printf("<head>\n");
    pPage->Printf("\t<title>Lorvane Track & Field</title>\n");
    pPage->Printf("</head>\n");
    pPage->Printf("<body topmargin=\"0\" bottommargin=\"0\" leftmargin=\"0\" rightmargin=\"0\" scroll=\"no\">\n");
    // The frame fetches its page with a request of its own, so the meet may have been opened or
    // closed in between, and that page must check for itself.
    pPage->Printf("\t<iframe style=\"width: 100%%; height: 100%%; border: 0px;\" src=\"%s\" frameborder=\"no\">\n",
                  bOpen ? "events.html" : "BlankMeet.html");
    pPage->Printf("\t</iframe>\n");
    pPage->Printf("</body>\n");
    pPage->Printf("</html>\n");
    return nullptr;
}

// A fixed page with a long table for trying out scrolling. It reads no meet data and so takes no
// lock.
const char* OnGetTest(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* /*pMeet*/) {
    pPage->Printf("<html>\n");
    pPage->Printf("<head>\n");
    pPage->Printf("<title>Lorvane Track & Field - Testing Page</title>\n");
    pPage->Printf("<style type=\"text/css\">\n");
    // With both top and bottom set, the height of the box follows the window, and the table
    // scrolls inside it.
    pPage->Printf("div {\n");
    pPage->Printf("    position: absolute;\n");
    pPage->Printf("    left: 30px;\n");
    pPage->Printf("    top: 50px;\n");
    pPage->Printf("    bottom: 50px;\n");
    pPage->Printf("    width: 300px;\n");
    pPage->Printf("    overflow-y: scroll;\n");
    pPage->Printf("    border: 1px solid black;\n");
    pPage->Printf("}\n");
    pPage->Printf("</style>\n");
    pPage->Printf("</head>\n");
    pPage->Printf("<body>\n");
    pPage->Printf("<div>\n");
    pPage->Printf("<table>\n");
    // Makes 3000 rows of 3 cells, 9000 in all. Both numbers start at 0, so the last cell reads
    // "2999 Row - 2 Col".
    for (int i = 0; i < 3000; i++) {
        pPage->Printf("    <tr>\n");
        for (int j = 0; j < 3; j++) pPage->Printf("        <td>%d Row - %d Col</td>\n", i, j);
        pPage->Printf("    </tr>    \n");
    }
    pPage->Printf("</table>\n");
    pPage->Printf("</div>\n");
    pPage->Printf("</body>\n");
    pPage->Printf("</html>\n");
    pPage->Printf("\n");
    return nullptr;
}

const char* OnGetTestEnterResults(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* /*pMeet*/) {
    // Sent through Write so that a '%' in the script would not be taken for a format. In the
    // script, AthleteLine calls createDiv, which appends to document.body, so a line can be
    // created only once the page has a body.
    Write(pPage,
          "<script type=\"text/javascript\">\n"
          "var aAthletes = new Array();\n"
          "var iAthleteCount = 0;\n"
          "\n"
          "function CreateHeader()\n"
          "{\n"
          "}\n"
          "\n"
          "function CreateAthleteLine()\n"
          "{\n"
          "\tvar oLine = new AthleteLine();\n"
          "\taAthletes[iAthleteCount] = oLine;\n"
          "\tiAthleteCount++;\n"
          "\treturn oLine;\n"
          "}\n"
          "\n"
          "function AthleteLine()\n"
          "{\n"
          "\tthis.divObj = createDiv();\n"
          "\tthis.iId = 0;\n"
          "\tthis.szFirstName = \"\";\n"
          "\tthis.szLastName = \"\";\n"
          "\tthis.aField = new Array();\n"
          "\tthis.aFieldObj = new Array();\n"
          "\tthis.aWind = new Array();\n"
          "\tthis.aWindObj = new Array();\n"
          "\tthis.FinalMark = \"\";\n"
          "\tthis.aFinalMArkObj = null;\n"
          "\tthis.szTeam = \"\";\n"
          "\tthis.iHeat = 0;\n"
          "\tthis.iLane = 0;\n"
          "}\n"
          "\n"
          "function createDiv()\n"
          "{\n"
          "\tvar oDiv = document.createElement(\"div\");\n"
          "\toDiv.style.position = \"absolute\";\n"
          "\toDiv.innerHTML = \"&nbsp;\";\n"
          "\tdocument.body.appendChild(oDiv);\n"
          "\treturn oDiv;\n"
          "}\n"
          "</script>\n");
    return nullptr;
}

const char* OnGetThrow(CWebBuffer* /*pPage*/, CWebParams* /*pArgs*/, CDatabase* /*pMeet*/) {
    // Released before raising: a second request must not wait for ever.
    g_mutexLockTest.lock();
    g_mutexLockTest.unlock();
    // Leaves through CallHandler, whose catch-all answers with the critical-error page. That catch
    // does not read the message, so the text does not reach the browser from there.
    throw std::runtime_error("throw.html: the failure-handling test page");
}

const char* OnGetTreeCss(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* /*pMeet*/) {
    // The names are the class names that dotClick, in OnGetTreeJs, switches between, so renaming
    // one here means changing the script too. The image paths are relative, and a browser resolves
    // them against the address of the style sheet, not of the page that uses it.
    static const char* const aRules[][2] = {{"plus", "Images/+.gif"}, {"minus", "Images/-.gif"}};
    for (const auto& rule : aRules) {
        pPage->Printf("span.%s\n", rule[0]);
        pPage->Printf("{\n");
        pPage->Printf("\tbackground-image: url(%s);\n", rule[1]);
        pPage->Printf("\tbackground-repeat: no-repeat;\n");
        pPage->Printf("\tbackground-position: center;\n");
        pPage->Printf("\twidth: 17px;\n");
        pPage->Printf("\theight: 18px;\n");
        pPage->Printf("\tcursor: pointer;\n");
        pPage->Printf("\tfloat: left;\n");
        pPage->Printf("}\n");
    }
    return nullptr;
}

const char* OnGetTreeJs(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* /*pMeet*/) {
    // The class name of the clicked element is the only record of whether the branch is open:
    // "plus" means closed, so a click turns it to "minus" and shows the element with the given id
    // over 200 ms. The name is compared whole, so an element with a further class, such as "plus
    // big", counts as open and is hidden. The page must also load a library that provides $ with
    // show and hide, such as jQuery.
    Write(pPage,
          "function dotClick(pThis, id)\n"
          "{\n"
          "\tvar obj = document.getElementById(id);\n"
          "\tif (pThis.className == \"plus\")\n"
          "\t{\n"
          "\t\tpThis.className = \"minus\";\n"
          "\t\t$(obj).show(200);\n"
          "\t}\n"
          "\telse\n"
          "\t{\n"
          "\t\tpThis.className = \"plus\";\n"
          "\t\t$(obj).hide(200);\n"
          "\t}\n"
          "}\n");
    return nullptr;
}
