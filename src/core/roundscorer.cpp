// The core's call into round scoring.
#include "core/roundscorer.h"

#include <atomic>
#include <cstdio>

namespace {

// Keeps the scoring function in one atomic pointer, which SetRoundScorer stores and
// ScoreRoundThroughHook calls.
std::atomic<PFNScoreRound> g_pfnScoreRound{nullptr};

}  // namespace

void SetRoundScorer(PFNScoreRound pfnScoreRound) { g_pfnScoreRound.store(pfnScoreRound); }

CDataArray<CResult*> ScoreRoundThroughHook(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    // One load, so the pointer tested is the pointer called even if it is replaced meanwhile.
    if (PFNScoreRound pfn = g_pfnScoreRound.load()) return pfn(pDb, nEventId, nRound, pLock);
    fprintf(stderr, "ScoreRound: round scoring is not installed\n");
    return CDataArray<CResult*>();
}
