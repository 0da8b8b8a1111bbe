// Round scoring.
#include "pages/operations/score.h"

#include <cstdio>

#include "core/roundscorer.h"

CDataArray<CResult*> ScoreRound(CDatabase* /*pDb*/, int /*nEventId*/, int /*nRound*/, CLock* /*pLock*/) {
    // Placeholder until round scoring is built: nobody is placed, nothing
    // in the meet changes, and so a later round lists nobody.
    fprintf(stderr, "ScoreRound: round scoring is not built yet\n");
    return CDataArray<CResult*>();
}

void InstallRoundScoring() { SetRoundScorer(&ScoreRound); }

namespace {

[[maybe_unused]] const bool g_bRoundScoringInstalled = (InstallRoundScoring(), true);

}  // namespace
