// Who a race's finish lines name, and which of them count.
#include "core/finishlines.h"

#include <unordered_set>

#include "core/database.h"

// Judges each result row by its time, its bib's runner and that runner's entry, giving one status
// line per row at the same index.
std::vector<SFinishLine> ReadFinishLines(CDatabase* pDb, const CEvent& event, const CRound& round,
                                         CLock* pLock) {
    CLock lock(pLock, -1);
    std::vector<SFinishLine> aLines(static_cast<size_t>(round.m_aResults.GetSize()));
    int nPrev = 0;
    std::unordered_set<int> setFound;  // the runners of the lines before
    for (int i = 0; i < round.m_aResults.GetSize(); ++i) {
        const CResult& row = *round.m_aResults.GetAt(i);
        SFinishLine& line = aLines[static_cast<size_t>(i)];
        line.nStatus = kAthleteSeedOk;
        const int nTime = row.m_markResult.m_nValue;
        // Compares with the row just before, not the highest so far: 500, 480, 490 flags only 480.
        // A zero is not flagged, nor is the row after it.
        if (nTime != 0 && nTime < nPrev) line.nStatus |= kAthleteSeedBadTime;
        nPrev = nTime;
        line.pAthlete = pDb->GetAthleteByBib(row.m_nBib, &lock);
        if (!line.pAthlete) {
            line.nStatus = (line.nStatus & ~kAthleteSeedOk) | kAthleteSeedNotRegistered;
            // Without a runner the checks below cannot run, so unknown bibs are not duplicates of
            // each other.
            continue;
        }
        if (!setFound.insert(line.pAthlete->m_nId).second)
            line.nStatus = (line.nStatus & ~kAthleteSeedOk) | kAthleteSeedDuplicate;
        if (!line.pAthlete->HasEntry(event.m_nId, &lock, true))
            line.nStatus = (line.nStatus & ~kAthleteSeedOk) | kAthleteSeedWrongRace;
    }
    return aLines;
}
