// The heat and flight sheets of several rounds printed as one job, each
// round then counted as printed.
#pragma once

#include <vector>

#include "core/comparators.h"

class CDatabase;
class CDocBase;
class CLock;
struct SPrintJob;

// Each round's sheet in list order.  No page of its own.
void PrintHeatSheets(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock);
// PrintHeatSheets drawn as one print job titled "Heat Sheets".
SPrintJob PrintHeatSheetsJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock);
