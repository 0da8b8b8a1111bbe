// The events hub: the officials' home page during the meet, one row per
// event round grouped by kind of event, with buttons into the round's next
// step coloured by how far it has come; and the competitor overview of the
// running and field events.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// The body of the events page: the bib warning, then one section per kind
// of event that has rounds.
void WriteEventsOverview(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);
// One event round's row; nothing when the event or round is missing.
void WriteEventRoundRow(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock);

// The buttons of a row (each a WriteButton in its own table).
void WriteSeedingButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock);
void WriteHeatSheetButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock);
void WriteLabelsButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock);
void WriteEnterResultsButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock);
void WritePrintResultsButton(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, CLock* pLock);

// GET "/events.html", "/events2.html" (without the shared style sheet,
// recounting first) and "/EventsOverview.html".
const char* OnGetEvents(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetEvents2(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetEventsOverview(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
