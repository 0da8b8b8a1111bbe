// The shared page widgets and the small pages: exact texts, the cases that
// change them, and escaping of meet data in every place it goes.
#include "web/htmlhelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/database.h"
#include "core/lock.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// GetData() may be null for a page nothing was written to, and a std::string can't be built from
// null, so such a page reads as empty text. The copy ends at the first zero byte.
std::string Text(CWebBuffer& page) { return page.GetData() != nullptr ? std::string(page.GetData()) : std::string(); }

// The search goes on one character after each match, not after its end, so overlapping matches
// count too: "aa" is found twice in "aaa".
int Count(const std::string& s, const std::string& sWord) {
    int n = 0;
    for (size_t i = s.find(sWord); i != std::string::npos; i = s.find(sWord, i + 1)) n++;
    return n;
}

// Cuts szText to nSize - 1 characters. strncpy writes no terminator when the text fills the room,
// so the last byte is set by hand. nSize must be at least 1, as nSize - 1 would wrap round at 0.
void SetText(char* szField, size_t nSize, const char* szText) {
    strncpy(szField, szText, nSize - 1);
    szField[nSize - 1] = '\0';
}
// The field must be a char array itself: for a pointer, sizeof would give the size of the pointer
// and cut the text there.
#define SET_TEXT(field, text) SetText(field, sizeof(field), text)

// Runs one page function with a buffer and arguments of its own, so no text or argument carries
// over from one call to the next. The function must return null, and what it wrote comes back as a
// string.
std::string RunPage(const char* (*pfnPage)(CWebBuffer*, CWebParams*, CDatabase*), CDatabase* pDb,
                const char* szQuery = "") {
    CWebBuffer page;
    CWebParams args;
    // ParseQuery gets writable memory, which a string literal is not, so the query is copied
    // first. The copy lives until the page has run.
    std::string sQuery = szQuery;
    args.ParseQuery(sQuery.data());
    EXPECT_EQ(pfnPage(&page, &args, pDb), nullptr);
    return Text(page);
}

}  // namespace

TEST(HtmlHelperTest, ButtonWritesItsRowWithTheLetterClasses) {
    CWebBuffer page;
    WriteButton(&page, 't', "Seeding", "/SeedEvent.html?eventid=3&amp;roundid=0");
    // The letter 't' is joined with l, c and r to name the three cell classes: button-tl,
    // button-tc and button-tr. The address goes in with &amp; already written and comes out the
    // same, so WriteButton does not escape it a second time; that is the caller's part.
    EXPECT_EQ(Text(page),
              "\t\t\t<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">\n"
              "\t\t\t\t<tr class=\"buttonText\" onclick=\"location.href='/SeedEvent.html?eventid=3&amp;roundid=0'\" "
              "onmouseover=\"ButtonHover(this);\" onmouseout=\"ButtonLeave(this);\">\n"
              "\t\t\t\t\t<td class=\"button-tl\"></td>\n"
              "\t\t\t\t\t<td NOWRAP class=\"button-tc\">Seeding</td>\n"
              "\t\t\t\t\t<td class=\"button-tr\"></td>\n"
              "\t\t\t\t</tr>\n"
              "\t\t\t</table>\n");
}

TEST(HtmlHelperTest, ProgramTextsHoldingPercentAreNotFormats) {
    CWebBuffer page;
    // Used as a format, these texts would read arguments nobody passed, and %n would even write
    // through one. They have to reach the page as plain text, character for character.
    WriteButton(&page, 'd', "100%s", "/x?a=%d%n");
    WriteSubTitleBar(&page, "50%", "%s", "");
    std::string s = Text(page);
    EXPECT_NE(s.find(">100%s</td>"), std::string::npos);
    EXPECT_NE(s.find("location.href='/x?a=%d%n'"), std::string::npos);
    EXPECT_NE(s.find("&nbsp;&nbsp;50%</td>"), std::string::npos);
}

TEST(HtmlHelperTest, HelpIconOpensTheTopicInTheHelpWindow) {
    CWebBuffer page;
    WriteHelpIcon(&page, "Assign Bibs");
    // The topic follows the # of the address just as it was given, its space included.
    EXPECT_EQ(Text(page),
              "<img class=\"help\" alt=\"help\" src=\"/help16x16.png\" onclick=\"window.open('/help.html#Assign "
              "Bibs','help', 'resizable=yes,scrollbars=yes,toolbar=no,location=no,directories=no,status=no,"
              "menubar=no,width=400,height=500');\" />");
}

// Title, spacer and subtitle cells; the icon's cell only for a topic.
TEST(HtmlHelperTest, SubTitleBarWritesTheIconCellOnlyForATopic) {
    // The part before the icon cell and the part after it are the same with and without a topic,
    // so both bars are compared against one pair of strings.
    const std::string sHead =
        "\t<table cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">\n"
        "\t\t<tr>\n"
        "\t\t\t<td class=\"titleSubBig\">&nbsp;&nbsp;Running Events</td>\n"
        "\t\t\t<td class=\"titleSubMid\">&nbsp;</td>\n"
        "\t\t\t<td class=\"titleSubSmall\">&nbsp;T: Timed Finals</td>\n";
    const std::string sTail = "\t\t</tr>\n\t</table>\n";

    CWebBuffer plain;
    WriteSubTitleBar(&plain, "Running Events", "T: Timed Finals", "");
    EXPECT_EQ(Text(plain), sHead + sTail);
    // Three cells and no "help" anywhere: an empty topic drops the whole cell, not just the
    // picture inside it.
    EXPECT_EQ(Count(Text(plain), "<td"), 3);
    EXPECT_EQ(Text(plain).find("help"), std::string::npos);

    CWebBuffer help;
    WriteSubTitleBar(&help, "Running Events", "T: Timed Finals", "Events- Running Events Overview");
    CWebBuffer icon;
    WriteHelpIcon(&icon, "Events- Running Events Overview");
    // The expected cell is built from WriteHelpIcon's own output. A change to the icon's markup
    // therefore needs a new text only in the icon's own test, while the bar must still hold
    // exactly that icon.
    EXPECT_EQ(Text(help), sHead + "\t\t\t<td class=\"titleSubSmall\" style='text-align:right;' >" + Text(icon) +
                              "</td>\n" + sTail);
}

TEST(HtmlHelperTest, GenderImageTagsForEachGenderAndQuoting) {
    // Only 1 and 2 have a picture of their own; 3, 0 and even -7 fall to the coed one. With
    // bEscaped, a backslash stands before each quote, so the tag can be placed inside a
    // single-quoted script string.
    struct {
        int nGender;
        bool bEscaped;
        const char* szTag;
    } aCases[] = {
        {1, false, "<img src='Images/girl.gif' />"},    {1, true, "<img src=\\'Images/girl.gif\\' />"},
        {2, false, "<img src='Images/boy.gif' />"},     {2, true, "<img src=\\'Images/boy.gif\\' />"},
        {3, false, "<img src='Images/coed.gif' />"},    {0, true, "<img src=\\'Images/coed.gif\\' />"},
        {-7, false, "<img src='Images/coed.gif' />"},
    };
    for (const auto& c : aCases) EXPECT_STREQ(GenderImageTag(c.nGender, c.bEscaped), c.szTag) << c.nGender;
}

TEST(HtmlHelperTest, TitleBlockWritesDatesOnlyFromAValidStartDate) {
    CMeet meet;
    SET_TEXT(meet.m_szName, "Spring Invitational");
    SET_TEXT(meet.m_szTitle2, "Memorial Stadium");
    SET_TEXT(meet.m_szCity, "Springfield");
    SET_TEXT(meet.m_szState, "IL");
    const std::string sHead =
        "\t<table width=\"100%\" cellspacing=\"0\" align=\"center\">\n"
        "\t\t<tr>\n"
        "\t\t\t<td align=\"center\">\n"
        "\t\t\t\t<font size=\"6\">Spring Invitational</font><br>\n"
        "\t\t\t\t<font size=\"4\">Memorial Stadium</font><br>\n"
        "\t\t\t\t<font size=\"4\">Springfield, IL</font><br>\n";
    const std::string sTail = "\t\t\t</td>\n\t\t</tr>\n\t</table>\n";

    // The last day is shown only behind a valid first day, and it then adds a second font element
    // with " - " in front. A last day alone gives the same page as no dates at all.
    struct {
        CDateTime dtFirst;
        CDateTime dtLast;
        std::string sDates;
    } aCases[] = {
        {CDateTime(), CDateTime(), ""},
        {CDateTime(), CDateTime(2026, 4, 12), ""},  // no valid start: no date line at all
        {CDateTime(2026, 4, 11), CDateTime(), "\t\t\t\t<br><font size=\"4\">April 11, 2026</font>\n"},
        {CDateTime(2026, 4, 11), CDateTime(2026, 4, 12),
         "\t\t\t\t<br><font size=\"4\">April 11, 2026</font>\n\t\t\t\t<font size=\"4\">&nbsp;-&nbsp;April 12, "
         "2026</font>\n"},
    };
    // One meet serves all the cases, so both dates are set on each round; otherwise a case would
    // see the day left by the one before it.
    for (const auto& c : aCases) {
        meet.m_dtFirstDay = c.dtFirst;
        meet.m_dtLastDay = c.dtLast;
        CWebBuffer page;
        EXPECT_EQ(WriteMeetTitleBlock(&page, nullptr, &meet), 0);
        EXPECT_EQ(Text(page), sHead + c.sDates + sTail);
    }
}

TEST(HtmlHelperTest, MeetHeaderShowsTheFolderNameInBrackets) {
    struct {
        const char* szFolder;
        const char* szShown;
    } aCases[] = {
        {"/m/Spring Meet", "[Spring Meet]"},
        {"C:\\Meets\\County", "[County]"},
        {"Relays", "[Relays]"},
        {"", "[]"},
    };
    CDatabase db;
    SET_TEXT(db.m_szName, "Spring Meet");
    for (const auto& c : aCases) {
        SET_TEXT(db.m_szFolder, c.szFolder);
        CWebBuffer page;
        EXPECT_EQ(WriteMeetHeader(&page, nullptr, &db), 0);
        std::string s = Text(page);
        EXPECT_NE(s.find(std::string("<font size=\"2\">") + c.szShown + "</font>"), std::string::npos) << c.szFolder;
        // rfind with position 0 can match only at the very start, so this asks whether the page
        // begins with the text without searching the rest.
        EXPECT_EQ(s.rfind("<form>\n\t<table width=\"100%\">\n", 0), 0u);
        EXPECT_NE(s.find("\t\t\t\t<input type=\"button\" value=\"Events\" onclick=\"window.location.href='/events.html'\" />\n"),
                  std::string::npos);
        EXPECT_NE(s.find("value=\"Help\" onclick=\"window.open('/help.html','help', 'resizable=yes"), std::string::npos);
        // The two buttons looked for above are part of a row of six; the count catches one added
        // or lost without spelling out the others.
        EXPECT_EQ(Count(s, "<input type=\"button\""), 6);
    }
}

TEST(HtmlHelperTest, MeetDataIsEscapedWhereverItGoes) {
    CDatabase db;
    // This name holds all five characters the escaping has to change: the single quote, the double
    // quote, &, < and >.
    SET_TEXT(db.m_szName, "O'Brien \"A&M\" <Meet>");
    SET_TEXT(db.m_szTitle2, "A&M <Field>");
    SET_TEXT(db.m_szCity, "O'Fallon");
    SET_TEXT(db.m_szState, "<b>");
    SET_TEXT(db.m_szFolder, "/m/A&M <x>");
    CWebBuffer header;
    WriteMeetHeader(&header, nullptr, &db);
    CWebBuffer block;
    WriteMeetTitleBlock(&block, nullptr, &db);
    // Both outputs must hold the escaped name and the second title, and neither may hold the raw
    // forms. The checks for absence matter because one escaped copy would otherwise hide an
    // unescaped one elsewhere on the page.
    for (const std::string& s : {Text(header), Text(block)}) {
        EXPECT_NE(s.find("O&#39;Brien &quot;A&amp;M&quot; &lt;Meet&gt;"), std::string::npos) << s;
        EXPECT_NE(s.find("A&amp;M &lt;Field&gt;"), std::string::npos) << s;
        EXPECT_EQ(s.find("<Meet>"), std::string::npos);
        EXPECT_EQ(s.find("O'Brien"), std::string::npos);
    }
    // The folder is cut down to its last part and escaped: "/m/A&M <x>" becomes "A&M <x>", then
    // "A&amp;M &lt;x&gt;".
    EXPECT_NE(Text(header).find("[A&amp;M &lt;x&gt;]"), std::string::npos);
    EXPECT_NE(Text(block).find("O&#39;Fallon, &lt;b&gt;"), std::string::npos);
}

TEST(HtmlHelperTest, ErrorPageShowsTheEscapedArgumentOrTheDefault) {
    // Builds the whole expected page around a message that is already escaped. The & in the title
    // is expected as it stands, not as &amp;.
    auto page = [](const std::string& sMessage) {
        return "<html>\n<head>\n<title>Error - Lorvane Track & Field</title>\n</head>\n<body>\n<h1>\nError\n</h1>\n"
               "<h3>\n" + sMessage + "\n</h3>\n</body>\n</html>\n";
    };
    CDatabase db;
    // A missing argument gives the default text, but "error=" is an argument with an empty value
    // and gives an empty message. The value is decoded first and escaped after: %3Cb%3Ex becomes
    // <b>x and then &lt;b&gt;x. Escaping before decoding would let the tag through.
    struct {
        const char* szQuery;
        std::string sMessage;
    } aCases[] = {
        {"", "This page returned an unknown error."},
        {"error=", ""},
        {"error=Event+Not+Found.", "Event Not Found."},
        {"error=%3Cb%3Ex", "&lt;b&gt;x"},
        {"error=O'Brien+%22A%26M%22", "O&#39;Brien &quot;A&amp;M&quot;"},
    };
    for (const auto& c : aCases) EXPECT_EQ(RunPage(OnGetError, &db, c.szQuery), page(c.sMessage)) << c.szQuery;
}

TEST(HtmlHelperTest, FramePageTargetsEventsOnlyWithAMeetOpen) {
    CDatabase db;
    EXPECT_NE(RunPage(OnGetMain, &db).find("src=\"BlankMeet.html\""), std::string::npos);
    // A meet counts as open once the database has a name; nothing else is set between the two
    // calls.
    SET_TEXT(db.m_szName, "Spring Meet");
    std::string s = RunPage(OnGetMain, &db);
    EXPECT_NE(s.find("\t<iframe style=\"width: 100%; height: 100%; border: 0px;\" src=\"events.html\" frameborder=\"no\">\n"),
              std::string::npos);
}

TEST(HtmlHelperTest, SmallPagesWriteTheirFixedTexts) {
    CDatabase db;
    // With no meet loaded the count page writes nothing at all, not even a zero.
    EXPECT_EQ(RunPage(OnGetEventCount, &db), "");
    std::string sTest = RunPage(OnGetTest, &db);
    EXPECT_NE(sTest.find("<title>Lorvane Track & Field - Testing Page</title>\n"), std::string::npos);
    // The rows are numbered from 0, so 3000 of them end with row 2999, which the next check looks
    // for.
    EXPECT_EQ(Count(sTest, "    <tr>\n"), 3000);
    EXPECT_NE(sTest.find("        <td>2999 Row - 2 Col</td>\n"), std::string::npos);
    // The last 9 characters are the 7 of </html> and two line feeds. On a page shorter than 9 the
    // subtraction would wrap and substr would throw.
    EXPECT_EQ(sTest.substr(sTest.size() - 9), "</html>\n\n");
    std::string sCss = RunPage(OnGetTreeCss, &db);
    EXPECT_NE(sCss.find("span.plus"), std::string::npos);
    EXPECT_NE(sCss.find("url(Images/-.gif)"), std::string::npos);
    EXPECT_NE(RunPage(OnGetTreeJs, &db).find("$(obj).hide(200);"), std::string::npos);
    EXPECT_NE(RunPage(OnGetTestEnterResults, &db).find("function AthleteLine()"), std::string::npos);
    std::string sRelay = RunPage(OnGetRelayRegistration, &db);
    EXPECT_NE(sRelay.find("<title>Lorvane Track &amp; Field</title>\n"), std::string::npos);
    EXPECT_NE(sRelay.find("src=\"/kp_dragdrop.js\""), std::string::npos);
    EXPECT_NE(sRelay.find("SET_DHTML(SCROLL);"), std::string::npos);
}

TEST(HtmlHelperTest, ThrowPageRaisesEveryTimeWithoutHoldingItsMutex) {
    CDatabase db;
    CWebBuffer page;
    CWebParams args;
    // Each call from another thread must raise too, not wait for a mutex
    // a previous call kept.
    for (int i = 0; i < 3; i++) {
        bool bThrown = false;
        std::thread t([&] {
            // The exception has to be caught inside the thread: one that leaves a thread's
            // function ends the whole program.
            try {
                OnGetThrow(&page, &args, &db);
            } catch (const std::exception&) {
                bThrown = true;
            }
        });
        // The join comes before bThrown is read, so the flag needs no lock. It is also where the
        // test would hang if a mutex had stayed locked.
        t.join();
        EXPECT_TRUE(bThrown) << i;
    }
    // The page is shared by all three calls and still empty, so nothing is written before the
    // throw.
    EXPECT_EQ(page.GetLength(), 0);
}
