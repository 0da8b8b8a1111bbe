// Cross-country and road-race results entry: finishes typed bib by bib in
// finish order into round 0 of the event, and the answer that page's script
// reads back after every change: every finish line recomputed with its
// runner, place, team-scoring place and status flags.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// Stores one finish line (when szRowId is present and not empty) and writes
// every line, recomputed, as a script array into the page.  Null, or a
// redirect path: "error.html?error=Event+not+found" when no cross-country or
// road-race event has the id, "error.html?error=Invalid+row+id" for a row
// outside 0 .. the row count (the count itself is the blank line).
const char* WriteCCResultsData(CWebBuffer* pPage, CDatabase* pMeet, const char* szEventId, const char* szRowId,
                               const char* szBib, const char* szTime, CLock* pLock);

// GET "/ccEnterResults.html" (the entry page) and "/UpdateCCResults.html"
// (the store-and-answer of one changed cell).
const char* OnGetCcEnterResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetUpdateCCResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
