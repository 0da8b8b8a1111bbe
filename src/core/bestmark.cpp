// The best mark of a field event's series.
#include "core/bestmark.h"

#include "core/event.h"
#include "core/markformat.h"
#include "core/result.h"
#include "core/round.h"
#include "core/shownmarks.h"

namespace {

// Whether trial a is better than trial b: any distance above any status,
// distances by length, statuses by their codes (a foul above a pass).
bool IsBetterTrial(const CMark& a, const CMark& b) {
    // Status codes are stored as negative values, so the sign alone tells a status from a
    // distance. An empty mark has value 0 and would pass for a distance here, so invalid trials
    // must be dropped before the call, as BestTrial does.
    const bool bStatusA = a.m_nValue < 0;
    const bool bStatusB = b.m_nValue < 0;
    if (bStatusA != bStatusB) return bStatusB;
    if (bStatusA) return a.m_nValue > b.m_nValue;
    // CMark orders the better mark as the lesser one, so a longer distance compares as less.
    // BestHeight relies on the same direction for its bars.
    return a < b;
}

}  // namespace

SBestTrial BestTrial(const std::vector<CMark>& aTrials) {
    SBestTrial best;
    for (size_t i = 0; i < aTrials.size(); ++i) {
        const CMark trial = AttemptOfRound(ET_HORIZONTAL, aTrials[i]);
        if (!trial.IsValid()) continue;
        // The index test lets the first counted trial in, even a foul, which would otherwise lose
        // to the still empty best of value 0. Being strictly better is required after that, so
        // trials of 6.10, foul, 6.10 give trial 0.
        if (best.m_nTrial < 0 || IsBetterTrial(trial, best.m_mark)) {
            best.m_mark = trial;
            best.m_nTrial = static_cast<int>(i);
        }
    }
    if (best.m_nTrial >= 0 && best.m_mark.m_nValue == kMarkPass) {
        best.m_mark.m_nValue = kMarkNoMark;
        best.m_nTrial = -1;
    }
    return best;
}

CMark BestHeight(const std::vector<std::string>& aAttempts, const std::vector<CMark>& aBars,
                 int nStatusUnit) {
    CMark best;
    bool bTurn = false;
    for (size_t i = 0; i < aAttempts.size(); ++i) {
        const char* szAttempts = aAttempts[i].c_str();
        if (!HasTurnAtHeight(szAttempts)) continue;
        bTurn = true;
        // The turn is already noted at this point, so a clearance at a bar missing from the list
        // still leads to NH and not to an empty mark.
        if (!HasClearance(szAttempts) || i >= aBars.size()) continue;
        const CMark bar = ResultOfRound(ET_VERTICAL, aBars[i]);
        if (bar.m_nValue > 0 && (best.m_nValue <= 0 || bar < best)) best = bar;
    }
    if (best.m_nValue <= 0 && bTurn) return CMark(kMarkNoHeight, nStatusUnit);
    return best;
}

namespace {

// The best mark of the row's series; false in a round that is no field
// event.
bool SeriesBest(int nTypeBits, const CRound& round, const CResult& row, CMark* pBest) {
    const int nAttempts = row.m_aAttempts.GetSize();
    if (nTypeBits & ET_HORIZONTAL) {
        std::vector<CMark> aTrials;
        for (int i = 0; i < nAttempts; ++i) aTrials.push_back(*row.m_aAttempts.GetAt(i));
        *pBest = BestTrial(aTrials).m_mark;
        return true;
    }
    if (nTypeBits & ET_VERTICAL) {
        const CDataArray<CMark>* pBars = round.m_aMarkLists.GetAt(0);
        std::vector<std::string> aAttempts;
        std::vector<CMark> aBars;
        for (int i = 0; i < nAttempts; ++i) {
            aAttempts.push_back(MarkTextIn(AttemptOfRound(nTypeBits, *row.m_aAttempts.GetAt(i)), kMarkHeight, 0));
            aBars.push_back(MarkAt(pBars, i));
        }
        *pBest = BestHeight(aAttempts, aBars, kMarkNone);
        return true;
    }
    return false;
}

}  // namespace

bool FollowSeries(int nTypeBits, const CRound& round, CResult* pRow) {
    CMark best;
    if (!SeriesBest(nTypeBits, round, *pRow, &best)) return false;
    // A best of value 0 means that no trial or turn counted, and only then may a DNS stand. One
    // foul or one cleared bar replaces it.
    if (best.m_nValue == 0 && pRow->m_markResult.m_nValue == kMarkDidNotStart) return false;
    if (pRow->m_markResult.IsSameAs(best)) return false;
    pRow->m_markResult = best;  // keeps the source word
    return true;
}
