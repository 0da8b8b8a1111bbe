// The scoring tables editor: the team scoring type, the division type, the
// gender words, the scorer limits per team and the two tables of points per
// place (individual events and relays).
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/EditScoring.html": the form of the meet's scoring settings.  Holds
// the meet lock; changes nothing.
const char* OnGetEditScoring(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// POST "/EditScoring.html": stores the posted settings under the meet lock
// (the types and limits only when posted; the point tables up to their
// first 0, every later place 0; the relay-table flag from "userelayscores"),
// marks the meet modified and redirects to "/SetupMeet.html".
const char* OnPostEditScoring(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
