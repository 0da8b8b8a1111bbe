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

// The rank of each of nCount elements in the order compare gives (0 for
// the first; equivalent elements share a rank), with n log n comparisons
// whatever the input.  compare(a, b) compares the elements at indexes a and
// b (negative: a goes first; 0: equivalent) and must be a strict weak order.
// Its comparisons: each element with the one before it, until one goes
// before it; then, unless that found them all in order, those of a merge
// sort and of each element with the one before it in the sorted order;
// never an element with itself.  So every pair of equivalent elements that
// stand next to each other in the sorted order is compared.
template <class Compare>
std::vector<int> QuickSortRanks(int nCount, Compare&& compare) {
    std::vector<int> anRanks(static_cast<size_t>(std::max(nCount, 0)));
    int nInOrder = 1;
    for (; nInOrder < nCount; ++nInOrder) {
        const int n = compare(nInOrder, nInOrder - 1);
        if (n < 0) break;
        anRanks[static_cast<size_t>(nInOrder)] = anRanks[static_cast<size_t>(nInOrder - 1)] + (n > 0 ? 1 : 0);
    }
    if (nInOrder >= nCount) return anRanks;
    std::vector<int> anOrder(static_cast<size_t>(nCount));
    std::vector<int> anMerged(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) anOrder[static_cast<size_t>(i)] = i;
    for (int nRun = 1; nRun < nCount; nRun *= 2) {
        for (int nLeft = 0; nLeft < nCount; nLeft += 2 * nRun) {
            const int nMid = std::min(nLeft + nRun, nCount);
            const int nEnd = std::min(nLeft + 2 * nRun, nCount);
            int a = nLeft, b = nMid, k = nLeft;
            while (a < nMid && b < nEnd) {
                const bool bRight = compare(anOrder[static_cast<size_t>(b)], anOrder[static_cast<size_t>(a)]) < 0;
                anMerged[static_cast<size_t>(k++)] = anOrder[static_cast<size_t>(bRight ? b++ : a++)];
            }
            while (a < nMid) anMerged[static_cast<size_t>(k++)] = anOrder[static_cast<size_t>(a++)];
            while (b < nEnd) anMerged[static_cast<size_t>(k++)] = anOrder[static_cast<size_t>(b++)];
        }
        anOrder.swap(anMerged);
    }
    int nRank = 0;
    for (int k = 0; k < nCount; ++k) {
        const int nIndex = anOrder[static_cast<size_t>(k)];
        if (k > 0 && compare(nIndex, anOrder[static_cast<size_t>(k - 1)]) != 0) ++nRank;
        anRanks[static_cast<size_t>(nIndex)] = nRank;
    }
    return anRanks;
}

// The order CDataArray::QuickSort leaves elements of these ranks in (by
// starting index; a lower rank goes first, equal ranks are equivalent), ties
// included, in n log² n steps at most.  fnMetItself(i) is called for each
// element that the partitioning, as the pivot of its range, would have
// compared with itself.  Returns the starting index of the element at each
// position, or nothing when the elements are in order already (each but
// the last then met itself).
template <class MetItself>
std::vector<int> QuickSortOrderOfRanks(const std::vector<int>& anRanks, MetItself&& fnMetItself) {
    const int nCount = static_cast<int>(anRanks.size());
    if (nCount < 2) return {};
    // Elements already in order stay as they are, and the partitioning
    // would make each one but the last the pivot of the rest, meeting
    // itself.
    if (std::is_sorted(anRanks.begin(), anRanks.end())) {
        for (int i = 0; i + 1 < nCount; ++i) fnMetItself(i);
        return {};
    }
    SQuickSortReplay replay = ReplayQuickSort(anRanks);
    for (int i = 0; i < nCount; ++i)
        if (replay.m_abMetItself[static_cast<size_t>(i)]) fnMetItself(i);
    return std::move(replay.m_anOrder);
}

// The order CDataArray::QuickSort leaves nCount elements in, equivalent
// elements included, with n log n comparisons whatever the input: the
// ranks of QuickSortRanks, which makes its comparisons and needs what it
// needs of compare, in the order of QuickSortOrderOfRanks.
template <class Compare, class MetItself>
std::vector<int> QuickSortOrder(int nCount, Compare&& compare, MetItself&& fnMetItself) {
    return QuickSortOrderOfRanks(QuickSortRanks(nCount, compare), fnMetItself);
}
