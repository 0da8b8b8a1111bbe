// The start page with the meet-folder list and the download and import
// forms, the open-meet and close-meet pages (thin pages over the
// application's OpenMeet and CloseMeet), the entry-buttons bar and the page
// that closes its window.
#include "pages/setup/openmeet.h"

#include <string>

#include "core/database.h"
#include "core/lock.h"
#include "core/textutil.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The page head shared by the start page and the buttons bar.
void WriteHead(CWebBuffer* pPage) {
    WritePageHead(pPage);
    pPage->Printf("</head>\n<body>\n");
}

// The link to open one meet folder: its full path URL-encoded as the
// argument, its name (in the file system's UTF-8) as the page shows it.
void WriteFolderLink(CWebBuffer* pPage, const CMeetFolder& folder, CLock* pLock) {
    const std::string sPath = folder.m_notePath.GetText(pLock);
    std::string sEncoded(sPath.size() * 3 + 1, '\0');
    UrlEncode(sPath.c_str(), sEncoded.data(), sEncoded.size());
    sEncoded.resize(std::char_traits<char>::length(sEncoded.c_str()));
    pPage->Printf("<tr><td><a href=\"OpenMeet.html?meetdir=%s\">%s</a></td></tr>\n",
                  HtmlEscape(sEncoded).c_str(), HtmlEscape(ToMeetText(folder.m_noteName.GetText(pLock))).c_str());
}

void WriteOr(CWebBuffer* pPage) { pPage->Printf("<br />\n<font size=\"6\">OR</font>\n<br /><br />\n"); }

// The argument's text for an attribute value or element text, empty when
// it was not given.
std::string Escaped(CWebParams* pArgs, const char* szName) {
    const char* szValue = pArgs->Get(szName);
    return szValue ? HtmlEscape(szValue) : std::string();
}

}  // namespace

const char* OnGetBlankMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase*) {
    CLock lock;
    lock.DeclareReadOnly();  // the page changes nothing
    CDataArray<CMeetFolder> aFolders;
    ListMeetFolders(aFolders, &lock);

    WriteHead(pPage);
    pPage->Printf("<table>\n");
    if (pArgs->Get("openerror"))
        pPage->Printf("<tr><td><font color=\"red\">%s</font></td></tr>\n",
                      Escaped(pArgs, "openerror").c_str());
    pPage->Printf("<tr><td>Avalable Events:</td></tr>\n");
    pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
    for (int i = 0; i < aFolders.GetSize(); ++i) WriteFolderLink(pPage, *aFolders.GetAt(i), &lock);
    pPage->Printf("</table>\n");

    WriteOr(pPage);
    pPage->Printf("<form action=\"MeetsList.html\" method=\"get\">\n<table>\n");
    pPage->Printf("<tr><td colspan=\"2\">Download Event:</td></tr>\n");
    pPage->Printf(
        "<tr><td>User Name:</td><td><input type=\"text\" name=\"username\" value=\"%s\" /></td></tr>\n",
        Escaped(pArgs, "username").c_str());
    pPage->Printf(
        "<tr><td>Password:</td><td><input type=\"password\" name=\"pass\" value=\"%s\" /></td></tr>\n",
        Escaped(pArgs, "password").c_str());
    pPage->Printf(
        "<tr><td colspan=\"2\" align=\"center\"><input type=\"submit\" value=\"Login\" /></td></tr>\n");
    if (pArgs->Get("loginerror"))
        pPage->Printf("<tr><td colspan=\"2\" align=\"center\"><font color=\"red\">%s</font></td></tr>\n",
                      Escaped(pArgs, "loginerror").c_str());
    pPage->Printf("</table>\n</form>\n");

    WriteOr(pPage);
    pPage->Printf("<form action=\"ImportLVCC.html\" method=\"get\">\n<table>\n");
    pPage->Printf("<tr><td colspan=\"2\">Advanced Import:</td></tr>\n");
    pPage->Printf("<tr><td>Computer:</td><td><input type=\"text\" name=\"computer\" /></td></tr>\n");
    pPage->Printf("<tr><td>Port:</td><td><input type=\"text\" name=\"port\" /></td></tr>\n");
    pPage->Printf(
        "<tr><td colspan=\"2\" align=\"center\"><input type=\"submit\" value=\"Import\" /></td></tr>\n");
    pPage->Printf("</table>\n</form>\n");
    pPage->Printf("</body>\n</html>\n");
    return nullptr;
}

const char* OnGetOpenMeet(CWebBuffer*, CWebParams* pArgs, CDatabase*) {
    CLock lock;
    // The folder's path as the start page wrote it, in the file system's bytes.
    const char* szFolder = pArgs->GetAsSent("meetdir");
    if (!szFolder) return "error.html?error=No+Filename+was+found.";
    if (GetApp().OpenMeet(szFolder, &lock)) return "Events.html";
    return "BlankMeet.html?openerror=Unable+to+open+meet";
}

const char* OnGetCloseMeet(CWebBuffer*, CWebParams*, CDatabase* pMeet) {
    CLock lock;
    GetApp().CloseMeet(&lock);
    // Still open: its save failed, and it is kept rather than lost.
    if (pMeet->IsOpen()) return "error.html?error=Unable+to+save+the+meet!";
    return "BlankMeet.html";
}

const char* OnGetButtons(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    WriteHead(pPage);
    pPage->Printf("<form>\n");
    pPage->Printf(
        "<input type=\"button\" value=\"Registration\" onclick=\"location.href='/athletelist.html';\" />\n");
    pPage->Printf("<input type=\"button\" value=\"Events\" onclick=\"location.href='/events.html';\" />\n");
    pPage->Printf("</form>\n</body>\n</html>\n");
    return nullptr;
}

const char* OnGetClose(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    pPage->Printf("<html>\n<head>\n<script type=\"text/javascript\">\nwindow.close();\n</script>\n</head>\n");
    pPage->Printf("<body>\n</body>\n</html>\n");
    return nullptr;
}
