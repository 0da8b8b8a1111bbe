// The printed meet results: each chosen round's scored result list (place,
// name, team, mark, qualifier), three columns a page, then the team score
// tables the meet's scoring type asks for.  The print page records the
// rounds as printed once the job was sent.
#pragma once

#include <string>
#include <vector>

#include "core/comparators.h"

class CDatabase;
class CDocBase;
class CEvent;
class CLock;
class CRound;
struct SPrintJob;

// The place and mark texts of a result row of the event's round, the mark
// (as the round reads it, RowResult) in the event's unit; false when the row
// is not printed (an invalid mark or the "nwi" status).
bool GetResultTexts(const CEvent& event, const CRound& round, const CResult& row, std::string& sPlace,
                    std::string& sMark);
// Team points as a whole number and the decimals printed after it: the
// points rounded to hundredths, ".5" for 12.5, ".25" for 10.25, "" for 7.
void SplitTeamPoints(float fPoints, int& nWhole, std::string& sDecimals);

// One round's results.
void PrintRoundResults(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock);
// Starts the page and prints each chosen round.
void PrintMeetResults(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock);
// The team score tables, continuing on the current page and columns.
void PrintTeamScores(CDatabase* pMeet, CDocBase& doc, CLock* pLock);
// The results and team scores drawn as one print job titled "Meet Results".
SPrintJob PrintMeetResultsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock);
