// The partitioning of CDataArray::QuickSort, replayed on ranks: the order it
// leaves and the pivots it compares with themselves, in n log² n steps
// whatever the input, where the partitioning itself takes n² comparisons on
// rows already in order or nearly so.
#pragma once

#include <algorithm>
#include <vector>

struct SQuickSortReplay {
    // The starting index of the element at each position after the sort.
    std::vector<int> m_anOrder;
    // By starting index: whether a scan compared the element, as the pivot
    // of its range, with itself.
    std::vector<bool> m_abMetItself;
};

// Partitions exactly as CDataArray::QuickSort does without its shortcut for
// ranges already in order, where comparing two elements gives the sign of
// their ranks' difference (anRanks by starting index; equal ranks are
// equivalent elements).  So the order, equivalent elements included, is the
// one QuickSort gives with any comparator that agrees with the ranks.
SQuickSortReplay ReplayQuickSort(const std::vector<int>& anRanks);

// What QuickSortOrder keeps of one sort for the next sort of as many
// elements: their ranks by starting index and what the replay of those ranks
// gave.  The replay depends on nothing else, so when the elements compare
// as they did, neighbour by neighbour in the kept order, the kept answer is
// the answer.
struct SQuickSortMemo {
    std::vector<int> m_anRanks;
    SQuickSortReplay m_replay;
};

// The order CDataArray::QuickSort leaves nCount elements in, equivalent
// elements included, with n log n comparisons whatever the input.
// compare(a, b) compares the elements that stand at indexes a and b before
// the sort (negative: a goes first; 0: equivalent) and must be a strict weak
// order.  Its comparisons: each element with the one before it; then,
// unless that found them in order, those of a merge sort and of each
// element with the one before it in the sorted order; never an element with
// itself.  With a memo of an earlier sort of as many elements, the merge
// sort starts from the order kept there, comparing each element with the one
// before it in that order first: when they all compare as they did there,
// the kept answer is handed back without a sort, else the runs found in
// order are merged; the memo then keeps this sort.  A comparison that finds
// two elements equal finds them of one rank whichever sort makes it, and
// every sort compares each element with its neighbour in the sorted order:
// so a comparator whose effects fall only on elements it finds equal leaves
// the same effects whichever pairs were compared.
// fnMetItself(i) is called for each element that the partitioning, as the
// pivot of its range, would have compared with itself.  Returns the
// starting index of the element at each position, or nothing when the
// elements are in order already (each but the last then met itself).
template <class Compare, class MetItself>
std::vector<int> QuickSortOrder(int nCount, Compare&& compare, MetItself&& fnMetItself,
                                SQuickSortMemo* pMemo = nullptr) {
    if (nCount < 2) return {};
    // Elements already in order stay as they are, and the partitioning
    // would make each one but the last the pivot of the rest, meeting
    // itself.
    bool bInOrder = true;
    for (int i = 1; i < nCount && bInOrder; ++i) bInOrder = compare(i, i - 1) >= 0;
    if (bInOrder) {
        for (int i = 0; i + 1 < nCount; ++i) fnMetItself(i);
        return {};
    }
    const size_t nSize = static_cast<size_t>(nCount);
    std::vector<int> anOrder;
    // Where each run in order starts, and the end.
    std::vector<int> anRuns;
    if (pMemo && pMemo->m_anRanks.size() == nSize) {
        const std::vector<int>& anKept = pMemo->m_replay.m_anOrder;
        const std::vector<int>& anKeptRanks = pMemo->m_anRanks;
        bool bAsKept = true;
        anRuns.push_back(0);
        for (int k = 1; k < nCount; ++k) {
            const int nThis = anKept[static_cast<size_t>(k)];
            const int nBefore = anKept[static_cast<size_t>(k - 1)];
            const int nSign = compare(nThis, nBefore);
            if (nSign < 0) {
                anRuns.push_back(k);
                bAsKept = false;
            } else if ((nSign > 0) !=
                       (anKeptRanks[static_cast<size_t>(nThis)] != anKeptRanks[static_cast<size_t>(nBefore)])) {
                bAsKept = false;
            }
        }
        if (bAsKept) {
            for (int i = 0; i < nCount; ++i)
                if (pMemo->m_replay.m_abMetItself[static_cast<size_t>(i)]) fnMetItself(i);
            return anKept;
        }
        anOrder = anKept;
    } else {
        anOrder.resize(nSize);
        anRuns.resize(nSize);
        for (int i = 0; i < nCount; ++i) anOrder[static_cast<size_t>(i)] = anRuns[static_cast<size_t>(i)] = i;
    }
    anRuns.push_back(nCount);
    // Neighbouring runs merged, pass by pass, until one is left.
    std::vector<int> anMerged(nSize);
    std::vector<int> anMergedRuns;
    while (anRuns.size() > 2) {
        anMergedRuns.clear();
        for (size_t r = 0; r + 1 < anRuns.size(); r += 2) {
            const int nLeft = anRuns[r];
            const int nMid = anRuns[r + 1];
            const int nEnd = r + 2 < anRuns.size() ? anRuns[r + 2] : nMid;
            anMergedRuns.push_back(nLeft);
            int a = nLeft, b = nMid, k = nLeft;
            while (a < nMid && b < nEnd) {
                const bool bRight = compare(anOrder[static_cast<size_t>(b)], anOrder[static_cast<size_t>(a)]) < 0;
                anMerged[static_cast<size_t>(k++)] = anOrder[static_cast<size_t>(bRight ? b++ : a++)];
            }
            while (a < nMid) anMerged[static_cast<size_t>(k++)] = anOrder[static_cast<size_t>(a++)];
            while (b < nEnd) anMerged[static_cast<size_t>(k++)] = anOrder[static_cast<size_t>(b++)];
        }
        anMergedRuns.push_back(nCount);
        anOrder.swap(anMerged);
        anRuns.swap(anMergedRuns);
    }
    std::vector<int> anRanks(nSize);
    int nRank = 0;
    for (int k = 0; k < nCount; ++k) {
        const int nIndex = anOrder[static_cast<size_t>(k)];
        if (k > 0 && compare(nIndex, anOrder[static_cast<size_t>(k - 1)]) != 0) ++nRank;
        anRanks[static_cast<size_t>(nIndex)] = nRank;
    }
    SQuickSortReplay replay = ReplayQuickSort(anRanks);
    for (int i = 0; i < nCount; ++i)
        if (replay.m_abMetItself[static_cast<size_t>(i)]) fnMetItself(i);
    if (!pMemo) return std::move(replay.m_anOrder);
    pMemo->m_anRanks = std::move(anRanks);
    pMemo->m_replay = std::move(replay);
    return pMemo->m_replay.m_anOrder;
}
