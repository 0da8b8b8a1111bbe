// The round sheets officials take to the track or the field: heat sheets
// for running and relay events (heats, lanes, competitors) and flight
// sheets for field events (competitors in order with boxes for every
// attempt, best and place, and lines for the officials).  They draw on any
// page document, so the same sheet prints on paper and comes out as PDF.
#pragma once

class CDatabase;
class CDocBase;
class CLock;
struct SPrintJob;

// The round's sheet, chosen by the event's type bits in the order running,
// relay, vertical, horizontal, combined; nothing (no page) for a missing
// event or a round index outside its rounds.
void PrintRoundSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);

// The sheets themselves; each starts its pages and ends its last one.
void PrintTrackHeatSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);
void PrintRelayHeatSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);
void PrintVerticalFlightSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);
void PrintHorizontalFlightSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);
// A combined event: the sheet its round's part-type bits choose.
void PrintMultiEventSheet(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);

// The round's sheet drawn as one print job titled "Field Sheet: " and the
// event round name.
SPrintJob PrintRoundSheetJob(CDatabase* pMeet, int nEventId, int nRound, CLock* pLock);
