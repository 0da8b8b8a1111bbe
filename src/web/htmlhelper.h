// The shared page widgets that give every page its one look (image
// buttons, the help icon, sub-title bars, the meet header with its menu,
// the meet title block, gender icons) and the program's small pages: the
// error page, the frame page, the header page, test pages, the tree style
// sheet and script, and the sample relay-registration page.
//
// Labels, help topics and URLs are made by the program and written as
// given; meet data (names, titles, the folder) is HTML-escaped here.
#pragma once

#include <string>
#include <vector>

struct SCutText;
class CDatabase;
class CLock;
class CMeet;
class CWebBuffer;
class CWebParams;

// The start of a page's head: the html and head tags, the program's title
// and the main style sheet.  The page's own styles and scripts follow.
void WritePageHead(CWebBuffer* pPage);
// The answer to a save that stored texts cut to what their fields hold:
// each text as it was kept, and the link "Continue" to szContinue.
void WriteCutTextsPage(CWebBuffer* pPage, const std::vector<SCutText>& cuts, const char* szContinue);
// The same as plain lines, for a script's message box.
std::string CutTextsNote(const std::vector<SCutText>& cuts);
// A one-row table whose row is a three-piece image button of style letter
// c (t, d, n, r or c) going to szUrl on click.
void WriteButton(CWebBuffer* pPage, char c, const char* szLabel, const char* szUrl);
// The help icon that opens the help page at the topic's anchor.
void WriteHelpIcon(CWebBuffer* pPage, const char* szTopic);
// The grey sub-title bar; an empty topic writes no help icon.
void WriteSubTitleBar(CWebBuffer* pPage, const char* szTitle, const char* szSubtitle, const char* szTopic);
// The meet's name and second title, the six menu buttons and the meet
// folder's last component.  Reads the meet under a lock built on pLock.
// Returns 0.
int WriteMeetHeader(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock = nullptr);
// The centred block of the meet's name, second title, city and state and,
// when the start date is valid, its dates.  Returns 0.
int WriteMeetTitleBlock(CWebBuffer* pPage, CWebParams* pArgs, const CMeet* pSettings);
// The same for the open meet, read under a lock built on pLock.
int WriteMeetTitleBlock(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock = nullptr);
// The gender icon: 1 female, 2 male, anything else mixed; escaped for use
// inside a single-quoted script string.
const char* GenderImageTag(int nGender, bool bEscaped);

// Pages of the GET table.
const char* OnGetError(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetEventCount(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetHeader(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetMain(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetTest(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetTestEnterResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetThrow(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetTreeCss(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetTreeJs(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetRelayRegistration(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
