// The classic results entry page: one block per competitor of an event
// round with heat and lane, attempts and their winds, final mark, DQ box
// and a note button.  The round's data travels inside the page's script;
// the script keeps each value with its unit letter, shows marks through
// /MarkConvert.html, fills best marks through /FinalMarkCalc.html and posts
// the whole round to POST /enterresults.html.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET /EnterResults.html?eventid=&roundid=: the page, or a redirect to the
// error page when the event or the round index is missing.
const char* OnGetEnterResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
