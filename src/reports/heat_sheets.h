// The heat and flight sheets of several rounds printed as one job, each
// round then counted as printed.
#pragma once

#include <vector>

#include "core/comparators.h"

class CDatabase;
class CDocBase;
class CLock;

// Each round's sheet in list order; a round whose event and round exist
// gets the status request "heat sheet printed".  No page of its own.
void PrintHeatSheets(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock);
// PrintHeatSheets as one print job titled "Heat Sheets".
void PrintHeatSheetsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, const char* szPrinter,
                        CLock* pLock, int nCopies = 1);
