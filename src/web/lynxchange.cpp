// What a change altered of the timing files.
#include "web/lynxchange.h"

#include "core/database.h"

// Builds records of what a change altered, which callers merge with Add before the timing files
// are built. Each factory sets the file bits together with the ids or flags that narrow the work,
// and Whole names files without narrowing. Bits outside kLynxAllFiles are masked off, so 0x1F
// becomes 0xF.
SLynxChange SLynxChange::Whole(unsigned nFiles) {
    SLynxChange change;
    change.nFiles = change.nWhole = nFiles & kLynxAllFiles;
    return change;
}

SLynxChange SLynxChange::Entrants(std::vector<int> aIds) {
    SLynxChange change;
    change.nFiles = kLynxNameFiles;
    change.aEntrants = std::move(aIds);
    return change;
}

SLynxChange SLynxChange::Team(int nTeamId) {
    SLynxChange change;
    change.nFiles = kLynxNameFiles;
    change.aTeams.push_back(nTeamId);
    return change;
}

SLynxChange SLynxChange::Event(int nEventId) {
    // Starting from RoundList sets the event file bits and bRoundList, so the list of rounds is
    // taken again too.
    SLynxChange change = RoundList();
    change.aEvents.push_back(nEventId);
    return change;
}

SLynxChange SLynxChange::Round(int nEventId, int nRound) {
    SLynxChange change;
    change.nFiles = kLynxEventFiles;
    change.aRounds.emplace_back(nEventId, nRound);
    return change;
}

SLynxChange SLynxChange::RoundList() {
    SLynxChange change;
    change.nFiles = kLynxEventFiles;
    change.bRoundList = true;
    return change;
}

// Flags are united and lists appended without removing duplicates: adding Team(3) to Team(3)
// leaves 3 twice in aTeams.
SLynxChange& SLynxChange::Add(const SLynxChange& other) {
    nFiles |= other.nFiles;
    nWhole |= other.nWhole;
    bRoundList = bRoundList || other.bRoundList;
    aEntrants.insert(aEntrants.end(), other.aEntrants.begin(), other.aEntrants.end());
    aTeams.insert(aTeams.end(), other.aTeams.begin(), other.aTeams.end());
    aEvents.insert(aEvents.end(), other.aEvents.begin(), other.aEvents.end());
    aRounds.insert(aRounds.end(), other.aRounds.begin(), other.aRounds.end());
    return *this;
}

bool SLynxChange::IsEmpty() const {
    return nFiles == 0 && nWhole == 0 && !bRoundList && aEntrants.empty() && aTeams.empty() &&
           aEvents.empty() && aRounds.empty();
}

// When no relay team matches, the id list is empty but the name file bits are still set, so
// IsEmpty is false for the result.
SLynxChange RelayTeamsChange(CDatabase* pMeet, int nEventId, int nTeamId, CLock* pLock) {
    CLock lock(pLock, -1);
    std::vector<int> aIds;
    int nCursor = -1;
    for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, &lock); p;
         p = pMeet->GetNextRelayTeam(&nCursor, &lock))
        if (p->m_nEventId == nEventId && (nTeamId < 0 || p->m_nTeamId == nTeamId)) aIds.push_back(p->m_nId);
    return SLynxChange::Entrants(std::move(aIds));
}
