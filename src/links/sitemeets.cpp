// The maker-site client: login and meet list, meet download and update,
// and their three pages.
#include "links/sitemeets.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/database.h"
#include "core/digest.h"
#include "core/lock.h"
#include "core/meetfile.h"
#include "core/recordimage.h"
#include "core/textutil.h"
#include "links/meetdownload.h"
#include "links/meetimport.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/shutdownsignal.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/httpclient.h"
#include "web/makerhost.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The code that opens the list of every meet of the site.
constexpr const char* kAllMeetsUser = "All Meets";
constexpr const char* kAllMeetsPassword = "bVoxQ";
constexpr const char* kAllMeetsAccount = "All Meet Access";

constexpr const char* kLoginPath = "/e/tolvo.Login";
constexpr const char* kAllMeetsPath = "/servlet/tolvo.Universal?goto=exp2&exp=46";

// Marks of the site's answer to a login.
constexpr const char* kLoginRefusedMark = "Login incorrect! Please try again.";
// The login answer is an HTML page, read by searching for fixed pieces of it. The account name
// starts right after this mark and ends at the next '<'; the account number starts right after the
// mark below. If the site changes either piece, a good login reads as no answer.
constexpr const char* kAccountNameMark = "face=\"helvetica\"><i>";
constexpr const char* kAccountNumberMark = "loadOpt('pass','";
constexpr size_t kMaxAccountName = 512;

// Longest request texts kept.
constexpr size_t kMaxLoginText = 63;
constexpr size_t kMaxMeetIdText = 127;

constexpr const char* kInvalidLogin = "BlankMeet.html?loginerror=Invalid+User+Name+or+Password.";
constexpr const char* kNoConnection = "BlankMeet.html?loginerror=Unable+to+Connect+to+Lorvane+Server.";
constexpr const char* kNoMeets = "BlankMeet.html?loginerror=Unable+to+find+any+meets+to+download.";
// The three texts above are redirects, with their message encoded in the query. This one is plain
// text, because the update page writes its outcome into its own answer.
constexpr const char* kNoConnectionLine = "Unable to Connect to Lorvane Server.";

void AddSiteMeet(CSiteMeetList& aMeets, const std::string& sId, const std::string& sName, const std::string& sGroup,
                 CLock* pLock) {
    // Cleared first, so that no field holds stray bytes behind its text. Each text is then cut to
    // the size of its field.
    SSiteMeet meet = {};
    CopyFixedText(meet.szId, sId.c_str(), sizeof meet.szId);
    CopyFixedText(meet.szName, sName.c_str(), sizeof meet.szName);
    CopyFixedText(meet.szGroup, sGroup.c_str(), sizeof meet.szGroup);
    aMeets.Add(meet, pLock);
}

// The sort passes its context as an untyped pointer. It must point to a bool, and SortSiteMeets
// passes the address of its own parameter, which lives until the sort returns.
int CompareForSort(const SSiteMeet* pA, const SSiteMeet* pB, void* pContext, CLock*) {
    return CompareSiteMeets(pA, pB, *static_cast<const bool*>(pContext));
}

void SortSiteMeets(CSiteMeetList& aMeets, bool bAllMeets, CLock* pLock) {
    aMeets.Sort(CompareForSort, &bAllMeets, pLock);
}

// Compares instead of subtracting, since a difference can overflow an int: 2000000000 minus
// -2000000000 does not fit.
int CompareInts(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// The name up to its first ':', at most 63 characters.
std::string NameBeforeColon(const char* szName) {
    // Without a ':' strcspn gives the whole length, so the full name is used up to the limit.
    // "City Cup: Day 2" gives "City Cup", which lets the days of one meet compare as equal.
    const size_t nLength = std::min(strcspn(szName, ":"), static_cast<size_t>(63));
    return std::string(szName, nLength);
}

// Sized for the worst case, in which each byte becomes a '%' and two hex digits, plus the
// terminator: 5 bytes of text get 16. The string is then shortened to what was really written.
std::string UrlEncoded(const char* szText) {
    std::string sOut(3 * strlen(szText) + 1, '\0');
    UrlEncode(szText, sOut.data(), sOut.size());
    sOut.resize(strlen(sOut.c_str()));
    return sOut;
}

// The copy an update keeps of the meet before it removes anything: beside
// the meet file, named for the update (and numbered when two updates fall
// in one second).
std::string UpdateCopyPath(const std::string& sFolder) {
    const SLocalTime now = GetLocalTime();
    char szName[64];
    // The time is written with dots, as Windows allows no ':' in a file name.
    snprintf(szName, sizeof szName, "Before Update %04d-%02d-%02d %02d.%02d.%02d", now.nYear, now.nMonth,
             now.nDay, now.nHour, now.nMinute, now.nSecond);
    std::string sPath = JoinPath(sFolder, std::string(szName) + ".LVM");
    std::error_code ec;
    // Takes the first free name: a second update in the same second gets " 2", a third " 3". This
    // form of exists() answers false on an error instead of throwing, so a folder that cannot be
    // examined ends the loop and the failure shows up when the copy is written.
    for (int n = 2; std::filesystem::exists(sPath, ec); ++n)
        sPath = JoinPath(sFolder, std::string(szName) + " " + std::to_string(n) + ".LVM");
    return sPath;
}

// What an update removes: every entry of every athlete, and a fingerprint of
// them (a digest of each entry's image and seed note) that tells whether
// they changed since the copy was made.
int CountEntries(CDatabase* pMeet) {
    int nEntries = 0;
    for (int i = 0; i < pMeet->m_aAthletes.GetSize(); ++i)
        nEntries += pMeet->m_aAthletes.GetAt(i)->m_aEntries.GetSize();
    return nEntries;
}

uint64_t EntriesFingerprint(CDatabase* pMeet, CLock* pLock) {
    CDigest digest;
    for (int i = 0; i < pMeet->m_aAthletes.GetSize(); ++i) {
        const CAthlete* pAthlete = pMeet->m_aAthletes.GetAt(i);
        const int nEntries = pAthlete->m_aEntries.GetSize();
        // The athlete's id and entry count go in ahead of the entries. Without them, an entry
        // moved from the end of one athlete's list to the start of the next one's could leave the
        // digest unchanged.
        digest.AddValue(pAthlete->m_nId);
        digest.AddValue(nEntries);
        for (int e = 0; e < nEntries; ++e) {
            const CEntry* pEntry = pAthlete->m_aEntries.GetAt(e);
            digest.AddValue(static_cast<const SEntryImage&>(*pEntry));
            const std::string sNote = pEntry->m_noteSeed.GetText(pLock);
            // The terminating zero is included to mark where the note ends; otherwise characters
            // could shift between a note and the data after it without changing the digested
            // bytes.
            digest.Add(sNote.c_str(), sNote.size() + 1);
        }
    }
    return digest.Value();
}

// Only the entries go; the athletes stay in the meet, including those left with no entry.
void RemoveAllEntries(CDatabase* pMeet, CLock* pLock) {
    for (int i = 0; i < pMeet->m_aAthletes.GetSize(); ++i) pMeet->m_aAthletes.GetAt(i)->m_aEntries.RemoveAll(pLock);
}

// How an update went.
struct SUpdate {
    // Stays false when the export is refused with messages as well. sFailure is then empty, so a
    // caller has to look at the messages too.
    bool bApplied = false;
    int nRemoved = 0;
    int nAdded = 0;
    SImportCounts counts;
    // Chosen on the first try and kept for later ones; it can be set although no copy was written,
    // so it names a real file for certain only when bApplied is true.
    std::string sCopy;
    std::string sFailure;  // why nothing was changed, when not for the export's messages
};

constexpr char kUnreadableUpdate[] =
    "Error: Nothing was changed. The update removes every entry before it adds the site's, and the lines "
    "above could not be read: the entries they hold would be lost.";

// A copy made while the entries change is made again, at most this often.
constexpr int kCopyTries = 3;

// The update of the open meet from its site export: read and checked
// without the meet lock; the meet serialised in one hold, written beside
// itself as the copy with no lock held, and in a second hold, when its
// entries are still those the copy holds, every entry removed and the
// export applied.  Nothing is removed before the copy is on disk.
SUpdate UpdateFromExport(CDatabase* pMeet, const char* pText, size_t nLength, bool bWhole,
                         CMessageList& aMessages) {
    SUpdate update;
    // Passed where the message list asks for a lock. The messages are not meet data, so reading
    // the export and reporting on it needs no hold of the meet.
    COwnDataLock own;
    CMeetExport meetExport(pMeet->TimeEntryModeUnlocked());
    // Reading comes before any hold of the meet lock, so a long export does not keep other pages
    // waiting. The shutdown test is handed in for Read to consult while it works.
    if (meetExport.Read(pText, nLength, bWhole, IsShutdownRequested) != EExportRead::kReady) {
        for (const std::string& sMessage : meetExport.ReadMessages())
            ImportError(aMessages, &own, "%s", sMessage.c_str());
        return update;
    }
    // Every entry goes before the site's are added: an entry on a line that
    // cannot be read would be lost, so such an export changes nothing.
    if (const std::vector<std::string> asUnreadable = meetExport.UnreadableLines(); !asUnreadable.empty()) {
        for (const std::string& sMessage : asUnreadable) ImportError(aMessages, &own, "%s", sMessage.c_str());
        ImportError(aMessages, &own, "%s", kUnreadableUpdate);
        return update;
    }
    // A pass ends in a return, in the break after the export was applied, or in `continue` when
    // the meet changed while the copy was being written. Example: an entry is added during the
    // first write, the fingerprints differ, and the second pass serialises the meet with that
    // entry in it.
    for (int nTry = 0; nTry < kCopyTries; ++nTry) {
        std::string sBytes;
        std::string sFolder;
        uint64_t nFingerprint = 0;
        {
            // This hold ends with the block, before the file is written, so a slow disk does not
            // block the meet. The price is that all it found out must be checked again in the
            // second hold.
            CLock lock;
            if (!meetExport.MatchesMeet(pMeet, &lock)) {
                meetExport.Apply(aMessages, pMeet, &lock);  // refuses it, with its messages
                return update;
            }
            // The order matters: the folder is looked at only for an open meet, and the meet is
            // serialised only when there is a folder to put the copy in.
            if (!pMeet->IsOpen() || !pMeet->m_szFolder[0] || !SerializeMeetFile(pMeet, &sBytes)) {
                update.sFailure = "Unable to keep a copy of the meet: nothing was changed.";
                return update;
            }
            sFolder = pMeet->m_szFolder;
            // A retry writes to the same path, so tries that came too late do not leave a row of
            // outdated copies behind.
            if (update.sCopy.empty()) update.sCopy = UpdateCopyPath(sFolder);
            // Taken in the same hold as the serialised bytes. In a later hold it could describe
            // entries that the copy does not contain, and the comparison below would then prove
            // nothing.
            nFingerprint = EntriesFingerprint(pMeet, &lock);
        }
        if (!WriteMeetFile(update.sCopy, sBytes)) {
            update.sFailure =
                "Unable to keep a copy of the meet in " + update.sCopy + ": nothing was changed.";
            return update;
        }
        // Held to the end of the pass, so that the check, the removal and the adding are one step
        // to everyone else who takes the lock. Both `continue` and `break` release it, and the
        // save after the loop runs without this hold.
        CLock lock;
        // Asked after the lock is gained, since waiting for it can take a while. This is the last
        // point at which the update can stop with the entries still in place.
        if (IsShutdownRequested()) {
            update.sFailure = "The program is stopping: nothing was changed.";
            return update;
        }
        // The same meet, still taking this export, with the entries the copy
        // holds; else the copy is made again.
        if (!pMeet->IsOpen() || sFolder != pMeet->m_szFolder || !meetExport.MatchesMeet(pMeet, &lock) ||
            EntriesFingerprint(pMeet, &lock) != nFingerprint)
            continue;
        // Counted before the removal, as afterwards there is nothing left to count.
        update.nRemoved = CountEntries(pMeet);
        RemoveAllEntries(pMeet, &lock);
        update.bApplied = meetExport.Apply(aMessages, pMeet, &lock);
        update.nAdded = meetExport.EntriesAdded();
        update.counts = meetExport.Counts();
        GetApp().SetModified();
        GetApp().UpdateLynxEvents(SLynxChange::Whole());
        break;
    }
    if (update.bApplied) {
        GetApp().SaveMeetNow();
    } else if (update.sFailure.empty() && aMessages.GetSize() == 0) {
        // No failure text and no message is what is left when each try ended in `continue`: a
        // refusal by MatchesMeet, a failed copy and a shutdown have all returned before this
        // point.
        update.sFailure =
            "The entries kept changing while the meet's copy was written: nothing was changed. "
            "Try the update again.";
    }
    for (int i = 0; i < aMessages.GetSize(); ++i) ReportMessage(aMessages.GetAt(i)->GetText(&own));
    return update;
}

}  // namespace

// One account's meets are ordered by name alone. In the list of all meets, two of the same group
// are ordered by id as a number, so "9" comes before "10", which a text comparison would turn
// round.
int CompareSiteMeets(const SSiteMeet* pA, const SSiteMeet* pB, bool bAllMeets) {
    if (!bAllMeets) return strcasecmp(pA->szName, pB->szName);
    if (strcasecmp(pA->szGroup, pB->szGroup) == 0) return CompareInts(TextToInt(pA->szId), TextToInt(pB->szId));
    const int nNames = strcasecmp(NameBeforeColon(pA->szName).c_str(), NameBeforeColon(pB->szName).c_str());
    if (nNames != 0) return nNames;
    // Different groups whose names agree up to the colon are ordered by group number: "City Cup:
    // Day 1" of group 12 comes after "city cup: Day 2" of group 7.
    return CompareInts(TextToInt(pA->szGroup), TextToInt(pB->szGroup));
}

// Each line holds id, group and name parted by '|', so "812|40|City Cup" is meet 812 of group 40.
// The name is all that follows the second bar and may contain further bars. AddSiteMeet takes the
// name before the group, hence the swapped order of the pieces.
void ReadAllMeetsList(const char* szText, CSiteMeetList& aMeets, CLock* pLock) {
    const char* p = szText;
    while (*p) {
        const char* pEnd = strchr(p, '\n');
        std::string sLine = pEnd ? std::string(p, pEnd) : std::string(p);
        // A last line without a newline moves p onto the terminating zero, which ends the loop.
        p = pEnd ? pEnd + 1 : p + sLine.size();
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        const size_t nFirst = sLine.find('|');
        // When the first bar is missing, npos is passed on as it is. Searching from npos + 1 would
        // wrap to 0 and start at the front of the line.
        const size_t nSecond = nFirst == std::string::npos ? nFirst : sLine.find('|', nFirst + 1);
        // The first line without two bars ends the list, an empty line included; lines after it
        // are not read, and the meets already added stay.
        if (nSecond == std::string::npos) break;
        AddSiteMeet(aMeets, sLine.substr(0, nFirst), sLine.substr(nSecond + 1),
                    sLine.substr(nFirst + 1, nSecond - nFirst - 1), pLock);
    }
}

// Returns 0 once both marks are found, even with no meet in the list; SiteLogin turns an empty
// list into kSiteNoMeets. szUser must have room for kSiteUserSize bytes and is overwritten with
// the account name only when both marks are there.
int ReadSiteLoginAnswer(const char* szPage, char* szUser, CSiteMeetList& aMeets, CLock* pLock) {
    if (StrStrNoCase(szPage, kLoginRefusedMark)) return kSiteLoginRefused;
    const char* pName = StrStrNoCase(szPage, kAccountNameMark);
    const char* pNumber = StrStrNoCase(szPage, kAccountNumberMark);
    // A page without both marks is not a login answer at all, such as an error page from something
    // in between, and counts as no answer instead of a wrong password.
    if (pName == nullptr || pNumber == nullptr) return kSiteNoAnswer;
    pName += strlen(kAccountNameMark);
    const std::string sName(pName, std::min(strcspn(pName, "<"), kMaxAccountName));
    const int nAccount = TextToInt(pNumber + strlen(kAccountNumberMark));
    CopyFixedText(szUser, sName.c_str(), kSiteUserSize);

    char szPrefix[128];
    // The account number is part of the searched text, so links that carry another account's id do
    // not match.
    snprintf(szPrefix, sizeof szPrefix, "</a>&nbsp;<a href=\"tolvo.Director?goto=meet&id=%d&meet=", nAccount);
    const char* p = szPage;
    // Each match gives the id up to the closing quote and the name from the next '>' to the next
    // '<'. The search goes on behind that name, so a link is found once. A page that breaks off
    // inside a link ends the loop and keeps the meets before it.
    while ((p = StrStrNoCase(p, szPrefix)) != nullptr) {
        p += strlen(szPrefix);
        const char* pQuote = strchr(p, '"');
        if (pQuote == nullptr) break;
        const char* pOpen = strchr(pQuote, '>');
        if (pOpen == nullptr) break;
        ++pOpen;
        const size_t nName = strcspn(pOpen, "<");
        AddSiteMeet(aMeets, std::string(p, pQuote), std::string(pOpen, nName), "", pLock);
        p = pOpen + nName;
    }
    return 0;
}

// szUser goes in as the typed name and comes out as the account name to show, so it must be a
// writable buffer of kSiteUserSize bytes. 0 means a sorted list with at least one meet.
int SiteLogin(char* szUser, const char* szPassword, CSiteMeetList& aMeets, CLock* pLock) {
    SMakerHost host;
    if (!GetMakerHost(&host)) return kSiteNoAnswer;
    const bool bAllMeets = strcasecmp(szUser, kAllMeetsUser) == 0 && strcmp(szPassword, kAllMeetsPassword) == 0;
    CWebBuffer answer;
    char* pBody = nullptr;
    if (bAllMeets) {
        pBody = HttpGet(host.sHost.c_str(), kAllMeetsPath, host.nPort, &answer);
    } else {
        // Both texts are encoded, because a plain '&' or '=' in a password would split the form
        // into other fields.
        const std::string sForm =
            "user=" + UrlEncoded(szUser) + "&pass=" + UrlEncoded(szPassword) + "&Submit1=LOGIN";
        pBody = HttpPostForm(host.sHost.c_str(), kLoginPath, host.nPort, sForm.c_str(), &answer);
    }
    if (pBody == nullptr) return kSiteNoAnswer;
    if (bAllMeets) {
        ReadAllMeetsList(pBody, aMeets, pLock);
        CopyFixedText(szUser, kAllMeetsAccount, kSiteUserSize);
    } else {
        const int nResult = ReadSiteLoginAnswer(pBody, szUser, aMeets, pLock);
        if (nResult != 0) return nResult;
    }
    SortSiteMeets(aMeets, bAllMeets, pLock);
    return aMeets.GetSize() == 0 ? kSiteNoMeets : 0;
}

// Callers do not free the returned text; they keep the CWebBuffer they passed in for as long as
// they read it.
char* RequestSiteMeetExport(CWebBuffer* pAnswer, const char* szId, int* pnBody, bool* pbCut) {
    // Cleared before anything can fail, so the length is 0 whenever nullptr is returned.
    if (pnBody != nullptr) *pnBody = 0;
    SMakerHost host;
    if (!GetMakerHost(&host)) return nullptr;
    // The id came URL-decoded: it goes into the request line encoded again.
    const std::string sPath = "/e/tolvo.KXTQL?meetid=" + UrlEncoded(szId) + "&version=3";
    char* pBody = nullptr;
    int nBody = 0;
    if (HttpGetAnswer(host.sHost.c_str(), sPath.c_str(), host.nPort, pAnswer, &pBody, &nBody, pbCut) != 0)
        return nullptr;
    if (pnBody != nullptr) *pnBody = nBody;
    return pBody;
}

int DownloadSiteMeet(CDatabase* pMeet, const char* szId, CMessageList& aMessages, SImportCounts* pCounts) {
    CWebBuffer answer;
    int nBody = 0;
    bool bCut = false;
    char* pBody = RequestSiteMeetExport(&answer, szId, &nBody, &bCut);
    if (pBody == nullptr) return kSiteNoAnswer;
    // The cut flag is turned round into the argument that says whether the export is whole. Only a
    // negative result counts as failure here; trouble with single lines reaches the caller through
    // aMessages.
    if (ImportDownloadedExport(pMeet, pBody, static_cast<size_t>(nBody), !bCut, aMessages, pCounts) < 0)
        return kSiteNoAnswer;
    return 0;
}

const char* OnGetMeetsList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* /*pMeet*/) {
    // No meet data is read: the page takes no meet lock, so a slow site
    // holds up nothing else.
    const std::string sUser = CutArgAsSent(pArgs, "username", kMaxLoginText);
    const std::string sPassword = CutArgAsSent(pArgs, "pass", kMaxLoginText);
    if (sUser.empty() || sPassword.empty()) return kInvalidLogin;
    char szUser[kSiteUserSize];
    CopyFixedText(szUser, sUser.c_str(), sizeof szUser);
    CSiteMeetList aMeets;
    // The list holds no meet data: it is freed without the meet lock its
    // own destructor would take.
    struct SFreeList {
        CSiteMeetList& aList;
        // freeList is declared after aMeets and so destroyed before it, on each return path. The
        // list is already empty when its own destructor runs.
        ~SFreeList() { aList.Init(); }
    } freeList{aMeets};
    switch (SiteLogin(szUser, sPassword.c_str(), aMeets, nullptr)) {
        case kSiteLoginRefused:
            return kInvalidLogin;
        case kSiteNoAnswer:
            return kNoConnection;
        case kSiteNoMeets:
            return kNoMeets;
        default:
            break;
    }
    // Writing starts only after the login has succeeded, since the returns above are redirects and
    // leave the page empty.
    WritePageHead(pPage);
    pPage->Printf("</head>\n<body>\n<table>\n");
    pPage->Printf("<tr><td align=\"right\">%s</td></tr>\n", HtmlEscape(szUser).c_str());
    pPage->Printf("<tr><td><hr></td></tr>\n");
    for (int i = 0; i < aMeets.GetSize(); ++i) {
        const SSiteMeet* pSite = aMeets.GetAt(i);
        // The list is sorted, so a group that differs from the row before starts a new block with
        // a gap above it. One account's meets have an empty group and get a single gap at the top.
        if (i == 0 || strcmp(pSite->szGroup, aMeets.GetAt(i - 1)->szGroup) != 0)
            pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
        pPage->Printf("<tr><td><a href=\"DownloadMeet.html?meetid=%s&userid=%s\">%s</a></td></tr>\n",
                      UrlAttributeEscape(UrlEncoded(pSite->szId)).c_str(),
                      UrlAttributeEscape(UrlEncoded(pSite->szGroup)).c_str(), HtmlEscape(pSite->szName).c_str());
    }
    pPage->Printf("<tr><td>&nbsp;</td></tr>\n");
    pPage->Printf("<tr><td><a href=\"BlankMeet.html\">Back</a></td></tr>\n");
    pPage->Printf("</table>\n</body>\n</html>\n");
    return nullptr;
}

const char* OnGetDownloadMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const std::string sId = CutArgAsSent(pArgs, "meetid", kMaxMeetIdText);
    if (sId.empty()) return "Error.html?error=meet+id+is+missing.";
    CMessageList aMessages;
    SImportCounts counts;
    if (DownloadSiteMeet(pMeet, sId.c_str(), aMessages, &counts) != 0) return kNoConnection;
    // Without messages the browser goes on to the events. With any, the page lists them beside the
    // counts, even if most of the meet came in.
    if (aMessages.GetSize() == 0) return "Events.html";
    WriteImportMessagesPage(pPage, aMessages, counts);
    return nullptr;
}

const char* OnGetUpdateMeet(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* pMeet) {
    std::string sNumber;
    {
        // The number is copied in a short hold of its own, so the lock is free again while the
        // site is asked for the export.
        CLock lock;
        lock.DeclareReadOnly();
        if (pMeet->IsOpen()) sNumber = pMeet->m_szMeetNumber;
    }
    CWebBuffer answer;
    int nBody = 0;
    bool bCut = false;
    // A closed meet or one without a number makes no request and gets the same line as a site that
    // does not answer.
    char* pBody = sNumber.empty() ? nullptr : RequestSiteMeetExport(&answer, sNumber.c_str(), &nBody, &bCut);
    if (pBody == nullptr) {
        pPage->Printf("%s", kNoConnectionLine);
        return nullptr;
    }
    // The message list is this page's own.
    COwnDataLock own;
    CMessageList aMessages;
    const SUpdate update = UpdateFromExport(pMeet, pBody, static_cast<size_t>(nBody), !bCut, aMessages);
    if (!update.sFailure.empty()) {
        pPage->Printf("%s", HtmlEscape(update.sFailure).c_str());
        return nullptr;
    }
    const int nMessages = aMessages.GetSize();
    if (nMessages == 0)
        pPage->Printf("Meet Updated successfully");
    else
        pPage->Printf("Meet updated with %d Error%s<br>", nMessages, nMessages == 1 ? "" : "s");
    for (int i = 0; i < nMessages; ++i)
        pPage->Printf("%s<br>", HtmlEscape(aMessages.GetAt(i)->GetText(&own)).c_str());
    // Shown only after the export was applied; before that the counts are still at their starting
    // values.
    if (update.bApplied && nMessages > 0) pPage->Printf("%s<br>", ImportSummary(update.counts).c_str());
    // The messages and the summary above each end in a line break, so this line needs one in front
    // only when there were none.
    if (update.bApplied)
        pPage->Printf("%s%d entr%s removed, %d added; the meet as it was before the update is kept in %s",
                      nMessages == 0 ? "<br>" : "", update.nRemoved, update.nRemoved == 1 ? "y" : "ies",
                      update.nAdded, HtmlEscape(update.sCopy).c_str());
    return nullptr;
}
