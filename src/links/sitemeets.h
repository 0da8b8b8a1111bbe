// The maker's site as a source of meets: logging in on the director's
// behalf, the list of meets the account may download, and downloading one
// of them (or the open meet again, to refresh its entries) through the
// meet-export import.  Every exchange runs without the meet lock; the lock
// is taken only to import what arrived.  Without a maker host nothing
// connects and every exchange answers "no answer".
#pragma once

#include <cstddef>

#include "core/array.h"
#include "core/notearray.h"
#include "links/meetimport.h"

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// One meet of the site's list.
struct SSiteMeet {
    char szId[32];     // the site's meet id
    char szName[128];  // the meet's name
    char szGroup[32];  // the group of the all-meets list; empty otherwise
};
using CSiteMeetList = CDataArray<SSiteMeet>;

// The user text the account name replaces.
constexpr size_t kSiteUserSize = 64;

// SiteLogin's answers.
constexpr int kSiteLoginRefused = -1;
constexpr int kSiteNoAnswer = -2;
constexpr int kSiteNoMeets = -3;

// Logs in (or, with the all-meets code, fetches the list of every meet)
// and fills the list, sorted.  szUser (kSiteUserSize bytes) gets the
// account name.  0, kSiteLoginRefused, kSiteNoAnswer (also without a maker
// host, or an answer without the account's marks) or kSiteNoMeets.
int SiteLogin(char* szUser, const char* szPassword, CSiteMeetList& aMeets, CLock* pLock);

// Reads the site's answer to a login: kSiteLoginRefused, kSiteNoAnswer
// without the account name or number, else 0 with the account name in
// szUser and the meets linked for that account appended (unsorted).
int ReadSiteLoginAnswer(const char* szPage, char* szUser, CSiteMeetList& aMeets, CLock* pLock);
// Reads the all-meets list ("id|group|name" lines) into aMeets (unsorted).
void ReadAllMeetsList(const char* szText, CSiteMeetList& aMeets, CLock* pLock);

// Order of the list: by name without regard to case; in the all-meets list
// by id within a group, else by the name up to its first ':' and then by
// the group's number.
int CompareSiteMeets(const SSiteMeet* pA, const SSiteMeet* pB, bool bAllMeets);

// GETs the export of the site meet szId into pAnswer: the body, or null.
// With pbCut given, a body that ended early is given too, and *pbCut set.
char* RequestSiteMeetExport(CWebBuffer* pAnswer, const char* szId, int* pnBody = nullptr,
                            bool* pbCut = nullptr);

// Fetches the site meet's export and imports it into the meet, saving it at
// once (see ImportDownloadedExport); messages are appended to aMessages and
// what was done with the records goes to pCounts when given.  0 done
// (messages may be present), or kSiteNoAnswer (nothing changed).
int DownloadSiteMeet(CDatabase* pMeet, const char* szId, CMessageList& aMessages, SImportCounts* pCounts = nullptr);

// GET /MeetsList.html (username, pass): the meets the account may download.
const char* OnGetMeetsList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /DownloadMeet.html (meetid): downloads and imports one site meet.
const char* OnGetDownloadMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /UpdateMeet.html: fetches the open meet again and replaces every
// athlete's entries with the site's, once a copy of the meet as it was is
// kept beside it.  Answers a few lines of text: the export's messages, how
// many entries were removed and added and where the copy is, or why
// nothing was changed.
const char* OnGetUpdateMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
