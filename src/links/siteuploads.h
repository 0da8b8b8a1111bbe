// Uploads of files to the maker's site: the meet archive (the meet folder and
// both timing folders in one zip, from the setup menu's upload button) and
// a results folder (every file posted to the site's uploader, then its index
// page linked to the meet).  Progress goes to this thread's progress
// receiver (web/httpclient.h).
#pragma once

#include <string>

#include "web/makerhost.h"

class CDatabase;
class CWebBuffer;
class CWebParams;

// Writes the archive: the meet folder's files at its root, the field-events
// folder's under "Lynx\Field Events\", the running-events folder's under
// "Lynx\Running Events\"; files only, never the archive itself.  0 or the
// zip writer's result code; -1 when a folder cannot be listed.
int ZipLynxFolders(const std::string& sArchive, const std::string& sMeetFolder, const std::string& sFieldFolder,
                   const std::string& sRunningFolder);

// Packs and posts the open meet to the upload host as "<safe meet name>.zip".
// 0 sent; 1 no archive made; -3 the archive cannot be opened; -2 no
// connection; -1 a send failed.  The archive is deleted after a send.
int UploadMeetZip(CDatabase* pMeet, const SMakerHost& host);

// GET /UploadMeet.html: uploads the meet when an upload host is set, then
// goes to "/events.html" whatever happened.
const char* OnGetUploadMeet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// The content type of a file sent to the site, by the first of ".htm",
// ".css" found anywhere in its path; everything else "image/gif".
const char* SiteContentType(const std::string& sPath);

// The folder upload's site is pHost; null means no site is configured:
// nothing connects, and every file and the link report "no connection".
//
// Posts one file to the site's uploader.  0 sent; 1 no such file; -3 it
// cannot be opened; -2 no connection; -1 a send failed.
int UploadFileToSite(const SMakerHost* pHost, const std::string& sPath, const char* szContentType, int nUserId,
                     int nMeetId);
// Links the index page on the site.  0 linked or linked already; 2 the site
// does not offer the file; -2 no site; -1 no connection or no answer.
int LinkResultsOnSite(const SMakerHost* pHost, const char* szIndexName, int nUserId, int nMeetId);
// Posts every file of the folder, then links the index page when the folder
// holds it.  Errors and remarks go to the progress receiver as kind-1
// messages.  Returns 0.
int UploadResultsFolder(const SMakerHost* pHost, const std::string& sFolder, const char* szIndexName, int nUserId,
                        int nMeetId);
