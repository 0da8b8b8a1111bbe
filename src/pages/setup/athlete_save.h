// The athlete editor's save, and the bib check the editor calls while the
// bib is typed.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// POST "/EditAthlete.html": stores the posted fields and entries, then back
// to the athlete list with the filters and the athlete selected.  Only the
// events that the form showed with a checkbox are touched (with `listed`,
// only the events it names).
const char* OnPostEditAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/VerifyBib.html?bib=&athleteid=": a coloured note on the bib, or
// nothing for an empty bib.
const char* OnGetVerifyBib(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
