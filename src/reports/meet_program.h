// The meet program: for each event round its title and either its seeded
// heats, flights or sections with lanes, or before seeding its entry list
// with bibs, grades, teams and seed marks; three columns a page.
#pragma once

#include <vector>

#include "core/comparators.h"

class CDatabase;
class CDocBase;
class CLock;
struct SPrintJob;

// One round: the heat form when it is seeded, else the entry list; nothing
// for a missing event or a round index outside its rounds.
void PrintProgramRound(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);
// Every seeded round: running and relay events first, then field events.
void PrintFullMeetProgram(CDatabase* pMeet, CDocBase& doc, CLock* pLock);
// The chosen rounds in list order, unseeded ones as entry lists.
void PrintMeetProgram(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock);
// The two drawn as print jobs titled "Full Meet Program" and "Meet Program".
SPrintJob PrintFullMeetProgramJob(CDatabase* pMeet, CLock* pLock);
SPrintJob PrintMeetProgramJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock);
