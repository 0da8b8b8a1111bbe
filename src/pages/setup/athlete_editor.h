// The athlete editor: one athlete's names, gender, year, division, birthday
// and age, e-mail, team, special fields, city, state and bib, and its
// entries with seed marks into the individual events; the save; the bib
// check the page calls while the bib is typed; and the older edit form.
#pragma once

#include <string>
#include <vector>

class CAthlete;
class CDatabase;
class CEntry;
class CEvent;
class CResult;
class CLock;
class CWebBuffer;
class CWebParams;

// GET "/EditAthlete.html?id=&fg=&fd=&ft=": the editor page (id below 1 or
// absent: a new athlete).
const char* OnGetEditAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST "/EditAthlete.html": stores the posted fields and entries, then back
// to the athlete list with the filters and the athlete selected.  Only the
// events that the form showed with a checkbox are touched (with `listed`,
// only the events it names).
const char* OnPostEditAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/VerifyBib.html?bib=&athleteid=": a coloured note on the bib, or
// nothing for an empty bib.
const char* OnGetVerifyBib(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/OldEditAthlete.html?id=": the older form, for existing athletes.
const char* OnGetOldEditAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// The form body for the athlete: its fields and one line per event of the
// meet's registration sections.  A new athlete when nAthleteId is below 1;
// nothing when no athlete has that id.
void WriteEditAthleteForm(CDatabase* pMeet, CWebBuffer* pPage, int nAthleteId, CLock* pLock);

// The events whose line on the editor carries a checkbox (every listed
// event but the relays), in ascending id order.
std::vector<int> GetCheckboxEvents(CDatabase* pMeet, CLock* pLock);

// The info cell of the athlete's line for the event: its seeding state,
// heat and lane or flight and position, or relay leg, coloured.  pEntry is
// the athlete's entry and pRow its row in round 0, either may be null.
std::string EditorInfoText(CDatabase* pMeet, CEvent& event, const CAthlete& athlete, const CEntry* pEntry,
                           const CResult* pRow, CLock* pLock);
