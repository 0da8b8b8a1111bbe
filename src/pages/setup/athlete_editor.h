// The athlete editor: one athlete's names, gender, year, division, birthday
// and age, e-mail, team, special fields, city, state and bib, and its
// entries with seed marks into the individual events; and the older edit
// form.  The save and the bib check are in athlete_save.h.
#pragma once

#include <string>
#include <vector>

class CAthlete;
class CDatabase;
class CEntry;
class CEvent;
class CResult;
class CLock;
class CMark;
class CMeet;
class CWebBuffer;
class CWebParams;

// GET "/EditAthlete.html?id=&fg=&fd=&ft=": the editor page (id below 1 or
// absent: a new athlete).
const char* OnGetEditAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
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

// Reads a typed seed mark for the event (digits alone as the meet's time
// entry mode says).  A field event's bare number with
// a decimal point ("1.55", "5.20") is metres, as officials type them;
// "5-03" and 17'1" stay English.  False when the text holds a mark that
// cannot be read (an empty box, or zero, is no seed and reads).
bool ReadSeedMark(const CMeet& meet, const CEvent& event, const char* szText, CMark* pMark);

// "?fg=..&fd=..&ft=..&fa=<id>" when all three athlete-list filters were
// given, else "".
std::string FilterQuery(const CWebParams* pArgs, int nAthleteId);
