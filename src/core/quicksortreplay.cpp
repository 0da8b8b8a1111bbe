// QuickSort's partitioning replayed on ranks.
#include "core/quicksortreplay.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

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

SQuickSortReplay ReplayQuickSort(const std::vector<int>& anRanks) {
    const int nCount = static_cast<int>(anRanks.size());
    SQuickSortReplay replay;
    replay.m_anOrder.resize(anRanks.size());
    for (int i = 0; i < nCount; ++i) replay.m_anOrder[static_cast<size_t>(i)] = i;
    replay.m_abMetItself.assign(anRanks.size(), false);
    CRankTree tree(anRanks);
    auto swap = [&](int a, int b) {
        tree.Swap(a, b);
        std::swap(replay.m_anOrder[static_cast<size_t>(a)], replay.m_anOrder[static_cast<size_t>(b)]);
    };
    // The ranges still to partition; they are disjoint, so the order they
    // are taken in changes nothing.
    std::vector<std::pair<int, int>> aRanges;
    if (nCount >= 2) aRanges.emplace_back(0, nCount - 1);
    while (!aRanges.empty()) {
        const auto [nFirst, nLast] = aRanges.back();
        aRanges.pop_back();
        // As QuickSort: the pivot is the range's first element.  The high
        // scan runs down from hi while the element is not before the pivot
        // and stops on the pivot itself at lo, having compared it; the low
        // scan runs up from lo while the element is not after the pivot and
        // stops on the pivot itself at hi.  Each swap moves the pivot.
        int lo = nFirst;
        int hi = nLast;
        const int nPivot = replay.m_anOrder[static_cast<size_t>(lo)];
        const int nRank = tree.At(lo);
        bool bMetItself = false;
        while (lo < hi) {
            const int nBelow = tree.LastBelow(lo + 1, hi, nRank);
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
            const int nAbove = tree.FirstAbove(lo, hi - 1, nRank);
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
        if (bMetItself) replay.m_abMetItself[static_cast<size_t>(nPivot)] = true;
        if (nFirst < lo - 1) aRanges.emplace_back(nFirst, lo - 1);
        if (lo + 1 < nLast) aRanges.emplace_back(lo + 1, nLast);
    }
    return replay;
}
