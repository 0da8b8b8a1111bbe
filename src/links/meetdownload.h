// Meet download from another computer on the venue network: the other
// computer serves its meet export at "/mwexport.exp"; it is fetched over
// HTTP and read without the meet lock, then imported into the open meet in
// one short hold of the lock and saved at once.  The maker-site download
// uses the same fetch-then-import shape (ImportDownloadedExport).
#pragma once

#include <cstddef>
#include <string>

#include "core/notearray.h"
#include "links/meetimport.h"

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// Longest address and port text the start page's form gives that are kept.
constexpr size_t kMaxComputerName = 127;
constexpr size_t kMaxPortText = 31;

// True for a host text that may stand in a request's "Host" line: not
// empty, no blank, no control byte.
bool IsUsableHostName(const char* szHost);

// Reads and checks the export text without the meet lock (an export cut
// short, bWhole false, is refused whole; a whole one loses only the lines
// that cannot be read), then, under one hold of the lock, applies it to the
// meet, marks an already open meet modified and has its timing files
// rewritten (a new meet gets both with its first save); once the hold has
// ended the meet is saved.  A stop asked for while the export is read
// (IsShutdownRequested) ends it with nothing applied.  Every message goes to
// aMessages and to standard error; pCounts, when given, gets what was done
// with the records (all 0 when nothing was applied).  The number of
// messages, or -1 when the stop ended it.
int ImportDownloadedExport(CDatabase* pMeet, const char* pText, size_t nLength, bool bWhole,
                           CMessageList& aMessages, SImportCounts* pCounts = nullptr);

// The page that lists an import's messages: "There are N errors", one row
// per message, what was done with the records (when anything was applied),
// and the link "Continue" to "/events.html".
void WriteImportMessagesPage(CWebBuffer* pPage, const CMessageList& aMessages, const SImportCounts& counts);

// Fetches "/mwexport.exp" from host:port and imports it.  The number of
// import messages (0 or more; they go to pMessages when given, and what was
// done with the records to pCounts), or -1 when the host or port is
// unusable (nothing is sent) or the other computer could not be reached or
// did not answer in time (nothing is imported).
int DownloadMeetFromComputer(const char* szHost, int nPort, CDatabase* pMeet, CMessageList* pMessages = nullptr,
                             SImportCounts* pCounts = nullptr);

// GET /ImportLVCC.html (computer, port): downloads the meet and goes to
// "/Events.html", or lists the import's messages when there are any (an
// export cut short, lines that could not be read, records not taken or
// texts cut; with what was done with the records), or on failure goes back
// to the start page with its message.
const char* OnGetImportLVCC(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
