// The partitioning of CDataArray::QuickSort, replayed on ranks: the order it
// leaves and the pivots it compares with themselves, in n log² n steps
// whatever the input, where the partitioning itself takes n² comparisons on
// rows already in order or nearly so.
#pragma once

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
