// "/GetEvent.json": one round's results for a page script to show, placed
// and scored on every request; for a combined event, one round index past
// its last part answers the combined standings.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// Arguments `eventid` and `roundid` (counted from 1).  Without either, or
// when the event or (outside the standings) the round is missing, the
// answer is the error redirect "Error.html?error=Unable+to+find+event.".
const char* OnGetGetEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
