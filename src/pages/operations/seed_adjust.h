// The seeding adjustment editor: a seeded round's heats and lanes as a grid
// of boxes that officials rearrange by hand (drag to swap, double-click to
// remove or to add from a pop-up list), and the save that applies the grid
// to the round's rows.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// Applies a posted grid ("eventid", "roundid", "qualtype", "heatlanes" and
// the bracketed lists "id", "heat", "lane") to the round: moves rows, adds
// rows for new competitors (a negative id -T first makes a new relay team
// of team T), removes and scratches unlisted competitors, unscratches the
// listed ones.  The answer ("OK" or a message) is written into the page.
// The caller holds the meet lock.  Returns 0.
int ApplyAdjustedSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock);

// GET/POST "/AdjustSeeding.html" and the pick-a-competitor pop-up
// "/AthleteSeedList.html".
const char* OnGetAdjustSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnPostAdjustSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetAthleteSeedList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
