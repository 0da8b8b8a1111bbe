// Check-in sheets: for each chosen round, its entered athletes or relay
// teams (scratched ones left out) in alphabetical order, three columns a
// page, each with a line for the clerk to tick.
#pragma once

#include <vector>

#include "core/comparators.h"

class CDatabase;
class CDocBase;
class CLock;
struct SPrintJob;

// The heading over a round's list (the event round name over "Check in"),
// repeated at the top of every column the list runs into.  Together it is
// 50 wider than its column: it runs into the margin of the next one.  A
// heading too long for its box keeps what follows the event's name in it
// (the round's name) when it is cut.
void PrintCheckInHeading(CDocBase& doc, const char* szHeading, const char* szEventName = nullptr);
// One round's list; nothing for a missing event or round or no entries.
void PrintCheckInRound(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);
// One page per chosen round (the meet header, "Check in Sheets", the list).
void PrintCheckInSheets(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock);
// PrintCheckInSheets drawn as one print job titled "Check in Sheets".
SPrintJob PrintCheckInSheetsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock);
