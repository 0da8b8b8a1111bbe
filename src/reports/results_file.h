// The results file and the results-posting commands of the reports menu:
// the all-results page written as one HTML file into the meet folder's
// "Results" folder, and the publish step that prepares that folder for an
// upload.
#pragma once

#include <string>

#include "core/lock.h"

class CDatabase;
class CWebBuffer;

// "<meet folder>/Results", or the empty text when no meet is open or the
// meet has no folder.
std::string ResultsFolderPath(CDatabase* pMeet, CLock* pLock);
// "<results folder>/<safe meet name>.html" (every character other than a
// letter, a digit or a blank turned into "_"); empty as above.
std::string ResultsFilePath(CDatabase* pMeet, CLock* pLock);

// Writes the "/AllResults.html" page into the results file (made in a
// temporary file and renamed over the old one; each LF of the page becomes
// CR LF), making the results folder when needed.  Holds the meet lock
// throughout.  0 written; 1 when no meet is open, the meet has no folder,
// the page is empty, or the folder or the file cannot be made (the old file
// then stays as it was).  pMessages takes no lines.
int WriteResultsHtmlFile(CDatabase* pMeet, CWebBuffer* pMessages);

// The publish step: builds the results folder and file paths and has the
// progress lines of an upload appended to pMessages while it runs (only
// when no other receiver is listening); sends nothing.  Returns 0.
int PostResults(CDatabase* pMeet, CWebBuffer* pMessages);

// A progress receiver: kind 1 appends "<text><br>\n" to the CWebBuffer
// given as the context (the text HTML-escaped: the menu shows it as HTML);
// other kinds are ignored.
void AppendLogLineCallback(int nKind, int nValue, const char* szText, void* pContext);
