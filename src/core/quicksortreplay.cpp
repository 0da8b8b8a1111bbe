// QuickSort's partitioning replayed on ranks.
#include "core/quicksortreplay.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// What a scan answers when it gave up (CDirectScans): neither a position
// nor -1, "none".
constexpr int kScansGaveUp = -2;

// The ranks by position, in a tree that finds where a partitioning scan
// stops: the last position of a span holding a rank below the pivot's (the
// high scan), the first holding one above it (the low scan).
class CRankTree {
public:
    explicit CRankTree(const std::vector<int>& anRanks) {
        const int nCount = static_cast<int>(anRanks.size());
        while (m_nLeaves < nCount) m_nLeaves *= 2;
        m_anMin.assign(2 * static_cast<size_t>(m_nLeaves), INT_MAX);
        m_anMax.assign(2 * static_cast<size_t>(m_nLeaves), INT_MIN);
        for (int i = 0; i < nCount; ++i) {
            m_anMin[Leaf(i)] = m_anMax[Leaf(i)] = anRanks[static_cast<size_t>(i)];
        }
        for (size_t n = static_cast<size_t>(m_nLeaves) - 1; n >= 1; --n) Pull(n);
    }

    int At(int nPosition) const { return m_anMin[Leaf(nPosition)]; }

    void Swap(int a, int b) {
        const int nA = At(a);
        Set(a, At(b));
        Set(b, nA);
    }

    // The last position in [nLow, nHigh] whose rank is below nRank; -1 when
    // none is.
    int LastBelow(int nLow, int nHigh, int nRank) const {
        return LastBelow(1, 0, m_nLeaves - 1, nLow, nHigh, nRank);
    }
    // The first position in [nLow, nHigh] whose rank is above nRank; -1 when
    // none is.
    int FirstAbove(int nLow, int nHigh, int nRank) const {
        return FirstAbove(1, 0, m_nLeaves - 1, nLow, nHigh, nRank);
    }

private:
    size_t Leaf(int nPosition) const { return static_cast<size_t>(m_nLeaves + nPosition); }

    void Pull(size_t n) {
        m_anMin[n] = std::min(m_anMin[2 * n], m_anMin[2 * n + 1]);
        m_anMax[n] = std::max(m_anMax[2 * n], m_anMax[2 * n + 1]);
    }

    void Set(int nPosition, int nRank) {
        size_t n = Leaf(nPosition);
        m_anMin[n] = m_anMax[n] = nRank;
        for (n /= 2; n >= 1; n /= 2) Pull(n);
    }

    int LastBelow(size_t n, int nFrom, int nTo, int nLow, int nHigh, int nRank) const {
        if (nTo < nLow || nFrom > nHigh || m_anMin[n] >= nRank) return -1;
        if (nFrom == nTo) return nFrom;
        const int nMid = nFrom + (nTo - nFrom) / 2;
        const int nFound = LastBelow(2 * n + 1, nMid + 1, nTo, nLow, nHigh, nRank);
        return nFound >= 0 ? nFound : LastBelow(2 * n, nFrom, nMid, nLow, nHigh, nRank);
    }

    int FirstAbove(size_t n, int nFrom, int nTo, int nLow, int nHigh, int nRank) const {
        if (nTo < nLow || nFrom > nHigh || m_anMax[n] <= nRank) return -1;
        if (nFrom == nTo) return nFrom;
        const int nMid = nFrom + (nTo - nFrom) / 2;
        const int nFound = FirstAbove(2 * n, nFrom, nMid, nLow, nHigh, nRank);
        return nFound >= 0 ? nFound : FirstAbove(2 * n + 1, nMid + 1, nTo, nLow, nHigh, nRank);
    }

    int m_nLeaves = 1;
    std::vector<int> m_anMin;
    std::vector<int> m_anMax;
};

}  // namespace

namespace {

// The element positions and ranks as the partitioning moves them.
struct SReplayState {
    explicit SReplayState(const std::vector<int>& anRanks) {
        const size_t nCount = anRanks.size();
        replay.m_anOrder.resize(nCount);
        for (size_t i = 0; i < nCount; ++i) replay.m_anOrder[i] = static_cast<int>(i);
        replay.m_abMetItself.assign(nCount, false);
    }
    SQuickSortReplay replay;
    // The ranges still to partition; they are disjoint, so the order they
    // are taken in changes nothing.
    std::vector<std::pair<int, int>> aRanges;
};

// Partitions range [nFirst, nLast] as QuickSort does, with the scans asked
// of scans (see ReplayQuickSort): scans.At(p) is the rank at position p,
// scans.LastBelow / FirstAbove find where the high and low scans stop, and
// scans.Swap moves two positions' ranks.  False when the scans gave up.
template <class Scans>
bool Partition(SReplayState& state, Scans& scans, int nFirst, int nLast) {
    auto swap = [&](int a, int b) {
        scans.Swap(a, b);
        std::swap(state.replay.m_anOrder[static_cast<size_t>(a)], state.replay.m_anOrder[static_cast<size_t>(b)]);
    };
    // As QuickSort: the pivot is the range's first element.  The high scan
    // runs down from hi while the element is not before the pivot and stops
    // on the pivot itself at lo, having compared it; the low scan runs up
    // from lo while the element is not after the pivot and stops on the
    // pivot itself at hi.  Each swap moves the pivot.
    int lo = nFirst;
    int hi = nLast;
    const int nPivot = state.replay.m_anOrder[static_cast<size_t>(lo)];
    const int nRank = scans.At(lo);
    bool bMetItself = false;
    while (lo < hi) {
        const int nBelow = scans.LastBelow(lo + 1, hi, nRank);
        if (nBelow == kScansGaveUp) return false;
        if (nBelow < 0) {
            hi = lo;
            bMetItself = true;
        } else {
            hi = nBelow;
        }
        if (lo != hi) {
            swap(lo, hi);
            ++lo;
        }
        const int nAbove = scans.FirstAbove(lo, hi - 1, nRank);
        if (nAbove == kScansGaveUp) return false;
        if (nAbove < 0) {
            lo = hi;
            bMetItself = true;
        } else {
            lo = nAbove;
        }
        if (lo != hi) {
            swap(lo, hi);
            --hi;
        }
    }
    if (bMetItself) state.replay.m_abMetItself[static_cast<size_t>(nPivot)] = true;
    if (nFirst < lo - 1) state.aRanges.emplace_back(nFirst, lo - 1);
    if (lo + 1 < nLast) state.aRanges.emplace_back(lo + 1, nLast);
    return true;
}

// The scans one element at a time on a copy of the ranks, as the
// partitioning itself makes them: few steps on ranks in no particular
// order, n² on ranges nearly in order, so they give up after a budget of
// steps.
class CDirectScans {
public:
    CDirectScans(const std::vector<int>& anRanks, long long nBudget) : m_anRanks(anRanks), m_nBudget(nBudget) {}

    int At(int nPosition) const { return m_anRanks[static_cast<size_t>(nPosition)]; }
    void Swap(int a, int b) { std::swap(m_anRanks[static_cast<size_t>(a)], m_anRanks[static_cast<size_t>(b)]); }

    int LastBelow(int nLow, int nHigh, int nRank) {
        int p = nHigh;
        while (p >= nLow && At(p) >= nRank) --p;
        if ((m_nBudget -= nHigh - p + 1) < 0) return kScansGaveUp;
        return p >= nLow ? p : -1;
    }
    int FirstAbove(int nLow, int nHigh, int nRank) {
        int p = nLow;
        while (p <= nHigh && At(p) <= nRank) ++p;
        if ((m_nBudget -= p - nLow + 1) < 0) return kScansGaveUp;
        return p <= nHigh ? p : -1;
    }

private:
    std::vector<int> m_anRanks;
    long long m_nBudget;
};

// Replays every range with the given scans; false when they gave up.
template <class Scans>
bool Replay(SReplayState& state, Scans& scans, int nCount) {
    state.aRanges.clear();
    if (nCount >= 2) state.aRanges.emplace_back(0, nCount - 1);
    while (!state.aRanges.empty()) {
        const auto [nFirst, nLast] = state.aRanges.back();
        state.aRanges.pop_back();
        if (!Partition(state, scans, nFirst, nLast)) return false;
    }
    return true;
}

}  // namespace

SQuickSortReplay ReplayQuickSort(const std::vector<int>& anRanks) {
    const int nCount = static_cast<int>(anRanks.size());
    // Element by element first, as long as that takes no more than a few
    // times n log n steps; then the rank tree, whose every scan takes
    // log n steps.
    long long nBudget = 64;
    for (int n = 1; n < nCount; n *= 2) nBudget += 8LL * nCount;
    {
        SReplayState state(anRanks);
        CDirectScans direct(anRanks, nBudget);
        if (Replay(state, direct, nCount)) return std::move(state.replay);
    }
    SReplayState state(anRanks);
    CRankTree tree(anRanks);
    Replay(state, tree, nCount);
    return std::move(state.replay);
}
