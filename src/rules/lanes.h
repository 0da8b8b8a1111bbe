// Lanes: which lane a competitor of a lane race runs in, by the position it
// was seeded into its heat (0 the best seed).
#pragma once

class CDatabase;
class CLock;

// The 0-based lane of a 0-based seed position in the event, by the meet's
// lane order for the event's lane count; outside the lane tables the
// position itself; 0 when the event is missing.
int GetLaneForSeed(CDatabase* pMeet, int nPosition, int nEventId, CLock* pLock);
