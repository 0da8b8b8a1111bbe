// Rows of rounds looked up by competitor in one pass over the round,
// instead of a walk over the round for each competitor.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

class CDatabase;
class CLock;
class CResult;

// A round's rows by competitor id (athlete or relay team), each id's row
// the one CDatabase::FindRoundEntry finds: for a posted list of ids, which
// may hold a million of them, one pass over the round instead of one a
// posted id.  Valid while the round's rows stay where they are.
class CRoundEntryIndex {
public:
    CRoundEntryIndex(CDatabase* pDb, int nEventId, int nRound, CLock* pLock);
    // The row of that id; null for none, or an id below 1.
    CResult* Find(int nCompetitorId) const;

private:
    std::unordered_map<int, CResult*> m_rows;
};

// CDatabase::FindRoundEntry over many rounds: each round's index is made
// the first time one of its rows is asked for.  Valid while the rows of
// the rounds asked for stay where they are.
class CRoundEntryIndexes {
public:
    explicit CRoundEntryIndexes(CDatabase* pDb) : m_pDb(pDb) {}
    CResult* Find(int nEventId, int nRound, int nCompetitorId, CLock* pLock);

private:
    CDatabase* m_pDb;
    std::unordered_map<uint64_t, std::unique_ptr<CRoundEntryIndex>> m_mapRounds;
};
