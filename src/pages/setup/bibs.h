// The bib numbers page: the bib ranges of the meet, handing out free
// numbers to athletes without one, and clearing every athlete's number.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/Bibs.html": the form, with the message of `error` (when given) in
// red.  Holds the meet lock.
const char* OnGetBibs(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// POST "/Bibs.html", under the meet lock:
// - `deletebibs` = "true" (any case): every athlete's bib is emptied and
//   the table rebuilt; answers "All bib numbers have been reset.";
// - else `bibrange` (when posted) replaces the range text and the table is
//   rebuilt; a bad text stays stored, leaves no table and redirects to
//   "bibs.html?error=Invalid+bib+number+range.";
// - then `assign` = "yes" hands out free numbers (with `assignall` = "yes"
//   to athletes without entries too) and answers an alert page that goes
//   on to "events.html"; otherwise the answer is the redirect
//   "events.html".
// Marks the meet modified; has the timing files rewritten when numbers
// changed.
const char* OnPostBibs(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
