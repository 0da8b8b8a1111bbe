// The results of one event round as an HTML table, and the results pages
// built on it: "/Results.html" (a print frame that the page script fills
// from the event data answers, or the team scores), "/ViewNormalResults.html"
// with its twin "/ViewResultsold.html", and "/AllResults.html" (every
// running, relay and field round with results, then the team tables; the
// results file is this page).
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// Scores the round `roundid` (an index) of the event `eventid` and writes
// its results as "<head>...</head><body>...</body>" (the caller writes
// "<html>").  Writes nothing for an unknown event or round.  Takes the meet
// lock.  Returns 0.
int WriteEventResultsHtml(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);

// GET "/Results.html": `eventid` (an event id, or "teamresults" in any case
// for the team scores) and `roundid`.
const char* OnGetResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
// GET "/ViewNormalResults.html" and "/ViewResultsold.html" (the same page):
// the round's results and the team table of its gender and division.
const char* OnGetViewNormalResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetViewResultsold(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
// GET "/AllResults.html": overwrites `pArgs` while it runs.
const char* OnGetAllResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
