// The owning record array: growth by index, removal, copies, QuickSort and
// the file form with its damaged-input checks.
#include "core/array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/quicksortreplay.h"

namespace {

// A small saved element: a 16-byte image.
struct SItem {
    int32_t nKey = 0;
    int32_t nId = 0;
    int32_t aPad[2] = {0, 0};
    static int s_nCopies;

    SItem() = default;
    SItem(int32_t key, int32_t id) : nKey(key), nId(id) {}
    SItem(const SItem& o) : nKey(o.nKey), nId(o.nId) { ++s_nCopies; }
    SItem& operator=(const SItem& o) = default;

    static int GetRecordSize() { return 16; }
    int Serialize(CFileStream* pFile, bool, CLock*) { return pFile->Transfer(this, 16) ? 1 : 0; }
};
int SItem::s_nCopies = 0;

// An element whose tag depends on the file version, as heats and rounds do.
struct SVersioned {
    int32_t n = 0;
    static int GetRecordSize(int nVersion) { return nVersion <= 8 ? 4 : 8; }
    int Serialize(CFileStream* pFile, bool, CLock*) {
        int32_t nPad = 0;
        return pFile->TransferInt32(n) && (pFile->GetVersion() <= 8 || pFile->TransferInt32(nPad)) ? 1 : 0;
    }
};

int g_nComparisons = 0;
int CompareKey(const SItem* a, const SItem* b, void*, CLock*) {
    ++g_nComparisons;
    return a->nKey - b->nKey;
}

std::vector<int> Ids(CDataArray<SItem>& a) {
    std::vector<int> v;
    for (int i = 0; i < a.GetSize(); ++i) v.push_back(a.GetAt(i)->nId);
    return v;
}

std::string Save(CDataArray<SItem>& a, int nVersion = 12) {
    CTempFile file;
    CFileStream out(file.Get(), false);
    out.SetVersion(nVersion);
    EXPECT_EQ(a.Serialize(&out, false, nullptr), 1);
    return file.Bytes();
}

template <class T>
int Load(CDataArray<T>& a, const std::string& bytes, int nVersion = 12) {
    CTempFile file(bytes);
    CFileStream in(file.Get(), true);
    in.SetVersion(nVersion);
    return a.Serialize(&in, true, nullptr);
}

std::string Int32s(std::initializer_list<int32_t> values) {
    std::string s;
    for (int32_t v : values) s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}

}  // namespace

TEST(DataArray, ElementAtGrowsWithDefaultElements) {
    CDataArray<SItem> a;
    SItem* p5 = a.ElementAt(5, nullptr);
    ASSERT_NE(p5, nullptr);
    EXPECT_EQ(a.GetSize(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.GetAt(i)->nKey, 0);
    p5->nKey = 9;
    SItem* p2 = a.GetAt(2);
    EXPECT_EQ(a.ElementAt(2, nullptr), p2);  // below the size: no change
    EXPECT_EQ(a.GetSize(), 6);
    a.ElementAt(100, nullptr);
    EXPECT_EQ(a.GetAt(5), p5);  // elements never move while the array grows
    EXPECT_EQ(p5->nKey, 9);
    EXPECT_EQ(a.ElementAt(-1, nullptr), nullptr);
    EXPECT_EQ(a.GetSize(), 101);
    EXPECT_EQ(a.GetAt(101), nullptr);
}

TEST(DataArray, AddRemoveAtAndRemoveAll) {
    CDataArray<SItem> a;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.Add(SItem(i, 10 + i), nullptr)->nId, 10 + i);
    a.RemoveAt(4, nullptr);
    a.RemoveAt(-1, nullptr);
    EXPECT_EQ(a.GetSize(), 4);
    a.RemoveAt(1, nullptr);
    EXPECT_EQ(Ids(a), (std::vector<int>{10, 12, 13}));
    a.RemoveAll(nullptr);
    EXPECT_EQ(a.GetSize(), 0);
    a.RemoveAll(nullptr);
    EXPECT_EQ(a.GetSize(), 0);

    CDataArray<int> ints;  // plain values
    *ints.Add(7, nullptr) += 1;
    EXPECT_EQ(*ints.GetAt(0), 8);
}

TEST(DataArray, CopyAndAssignAreDeepAndSelfSafe) {
    CDataArray<SItem> a;
    a.Add(SItem(1, 1), nullptr);
    a.Add(SItem(2, 2), nullptr);
    CDataArray<SItem> b(a);
    EXPECT_NE(b.GetAt(0), a.GetAt(0));
    b.GetAt(0)->nId = 99;
    EXPECT_EQ(a.GetAt(0)->nId, 1);
    b = a;
    EXPECT_EQ(Ids(b), (std::vector<int>{1, 2}));
    CDataArray<SItem>& self = b;
    b = self;
    EXPECT_EQ(Ids(b), (std::vector<int>{1, 2}));

    CDataArray<const char*> ptrs;  // a pointer instantiation copies slots only
    const char* sz = "x";
    ptrs.Add(sz, nullptr);
    CDataArray<const char*> ptrs2(ptrs);
    EXPECT_EQ(*ptrs2.GetAt(0), sz);
}

TEST(DataArray, SortLeavesTiesInTheOrderOfThePartition) {
    // B1, B2, A with B1 and B2 equivalent: A, B2, B1.
    CDataArray<SItem> a;
    a.Add(SItem(2, 1), nullptr);
    a.Add(SItem(2, 2), nullptr);
    a.Add(SItem(1, 3), nullptr);
    SItem* pB1 = a.GetAt(0);
    EXPECT_EQ(a.Sort(CompareKey, nullptr, nullptr), 0);
    EXPECT_EQ(Ids(a), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(a.GetAt(2), pB1);  // elements never move, only their slots

    CDataArray<SItem> same;
    for (int i = 0; i < 7; ++i) same.Add(SItem(5, i), nullptr);
    same.Sort(CompareKey, nullptr, nullptr);
    EXPECT_EQ(Ids(same), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    CDataArray<SItem> one;
    one.Add(SItem(1, 1), nullptr);
    g_nComparisons = 0;
    EXPECT_EQ(one.Sort(CompareKey, nullptr, nullptr), 0);
    EXPECT_EQ(g_nComparisons, 0);
}

namespace {

// The partitioning written out as plain recursion on both parts, the way it
// has always been: the array's QuickSort must give exactly this order.
template <class Cmp>
void ReferenceQuickSort(std::vector<SItem*>& v, int lo, int hi, Cmp cmp) {
    int first = lo, last = hi;
    SItem* p = v[lo];
    while (lo < hi) {
        while (cmp(v[hi], p) >= 0 && lo < hi) --hi;
        if (lo != hi) std::swap(v[lo++], v[hi]);
        while (cmp(v[lo], p) <= 0 && lo < hi) ++lo;
        if (lo != hi) std::swap(v[lo], v[hi--]);
    }
    if (first < lo) ReferenceQuickSort(v, first, lo - 1, cmp);
    if (last > lo) ReferenceQuickSort(v, lo + 1, last, cmp);
}

// Not a strict weak order: a pure but inconsistent function of the pair.
int CompareScrambled(const SItem* a, const SItem* b, void*, CLock*) {
    uint32_t h = static_cast<uint32_t>(a->nId * 2654435761u) ^ static_cast<uint32_t>(b->nId * 40503u);
    return static_cast<int>(h % 3) - 1;
}

// Orders by key, returning a fixed sign for ties (including an element
// against itself), as comparators with no final tie-break do.
int CompareKeyTiesAfter(const SItem* a, const SItem* b, void*, CLock*) {
    return a->nKey < b->nKey ? -1 : 1;
}
int CompareKeyTiesBefore(const SItem* a, const SItem* b, void*, CLock*) {
    return a->nKey > b->nKey ? 1 : -1;
}

// Keys for one input shape; ids are the starting positions.
std::vector<int> ShapeKeys(const std::string& shape, int n, std::mt19937& rng) {
    std::vector<int> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int& k = keys[static_cast<size_t>(i)];
        if (shape == "ascending") k = i;
        else if (shape == "descending") k = n - i;
        else if (shape == "ascending ties") k = i / 3;
        else if (shape == "descending ties") k = (n - i) / 4;
        else if (shape == "all equal") k = 7;
        else if (shape == "few keys") k = static_cast<int>(rng() % 4);
        else if (shape == "distinct") k = static_cast<int>(rng() % 1000000);
        else if (shape == "organ pipe") k = i < n / 2 ? i : n - i;
        else if (shape == "sorted then one small") k = i + 1 == n ? n / 2 : i;
        else if (shape == "sorted with a swap") k = i;
    }
    if (shape == "sorted with a swap" && n >= 4) std::swap(keys[1], keys[static_cast<size_t>(n) - 2]);
    return keys;
}

}  // namespace

TEST(DataArray, QuickSortMatchesTheRecursiveOrderOnAnyInput) {
    // Every shape, size and order-keeping comparator must leave the
    // elements in exactly the order the plain partitioning gives, tied
    // elements included.
    std::mt19937 rng(12345);
    const char* shapes[] = {"ascending", "descending",  "ascending ties",        "descending ties",
                            "all equal", "few keys",    "distinct",              "organ pipe",
                            "sorted then one small",    "sorted with a swap"};
    struct SCmp {
        const char* szName;
        CDataArray<SItem>::Comparator pCompare;
    } comparators[] = {{"ties 0", CompareKey},
                       {"ties after", CompareKeyTiesAfter},
                       {"ties before", CompareKeyTiesBefore},
                       {"inconsistent", CompareScrambled}};
    std::vector<int> sizes;
    for (int n = 0; n <= 40; ++n) sizes.push_back(n);
    for (int n : {63, 64, 65, 257, 1000}) sizes.push_back(n);
    for (const char* shape : shapes)
        for (int n : sizes)
            for (const SCmp& c : comparators) {
                std::vector<int> keys = ShapeKeys(shape, n, rng);
                CDataArray<SItem> a;
                for (int i = 0; i < n; ++i) a.Add(SItem(keys[static_cast<size_t>(i)], i), nullptr);
                std::vector<SItem*> ref;
                for (int i = 0; i < a.GetSize(); ++i) ref.push_back(a.GetAt(i));
                if (n > 0)
                    ReferenceQuickSort(ref, 0, n - 1, [&](const SItem* x, const SItem* y) {
                        return c.pCompare(x, y, nullptr, nullptr);
                    });
                a.Sort(c.pCompare, nullptr, nullptr);
                if (c.pCompare == CompareScrambled) {
                    // With no order to keep, an inconsistent comparator may
                    // find a range in order that the partitioning would
                    // still shuffle; it must lose and duplicate nothing.
                    std::vector<SItem*> got;
                    for (int i = 0; i < n; ++i) got.push_back(a.GetAt(i));
                    std::sort(got.begin(), got.end());
                    std::sort(ref.begin(), ref.end());
                    ASSERT_EQ(got, ref) << shape << ", " << n << " elements";
                    continue;
                }
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(a.GetAt(i), ref[static_cast<size_t>(i)])
                        << shape << ", " << n << " elements, " << c.szName << ", position " << i;
            }
}

TEST(DataArray, QuickSortOfRowsAlreadyInOrderIsNearLinear) {
    // Rows in heat and lane order are the usual input; the plain partitioning
    // takes n²/2 comparisons on them.  Ties included, the cost must stay
    // within c·n·log n.
    const int n = 2000;
    const double nBound = 4.0 * n * std::log2(static_cast<double>(n));
    for (int nTieRun : {1, 8}) {
        CDataArray<SItem> a;
        for (int i = 0; i < n; ++i) a.Add(SItem(i / nTieRun, i), nullptr);
        g_nComparisons = 0;
        a.Sort(CompareKey, nullptr, nullptr);
        EXPECT_LE(g_nComparisons, nBound) << "tie runs of " << nTieRun;
        EXPECT_EQ(a.GetAt(0)->nId, 0);
        EXPECT_EQ(a.GetAt(n - 1)->nId, n - 1);
        // A sub-range sorts the same way.
        g_nComparisons = 0;
        a.QuickSort(100, n - 1, CompareKey, nullptr, nullptr);
        EXPECT_LE(g_nComparisons, nBound);
    }
}

// The replay of the partitioning (QuickSortOrder) against the plain
// partitioning on every shape: the same order, ties included; the same
// pivots met with themselves; and never more than c·n·log n comparisons,
// where the partitioning makes n²/2 on rows in order but for one at the
// end.
TEST(DataArray, TheReplayGivesThePartitioningsOrderAndPivots) {
    std::mt19937 rng(59);
    const char* shapes[] = {
        "ascending", "descending", "ascending ties", "descending ties",       "all equal",
        "few keys",  "distinct",   "organ pipe",     "sorted then one small", "sorted with a swap"};
    std::vector<int> sizes;
    for (int n = 0; n <= 40; ++n) sizes.push_back(n);
    for (int n : {63, 64, 65, 257, 1000, 3000}) sizes.push_back(n);
    for (const char* shape : shapes)
        for (int n : sizes) {
            SCOPED_TRACE(std::string(shape) + ", " + std::to_string(n) + " elements");
            std::vector<int> keys = ShapeKeys(shape, n, rng);
            CDataArray<SItem> a;
            for (int i = 0; i < n; ++i) a.Add(SItem(keys[static_cast<size_t>(i)], i), nullptr);
            std::vector<SItem*> ref;
            for (int i = 0; i < n; ++i) ref.push_back(a.GetAt(i));
            std::vector<int> metRef;
            if (n > 0)
                ReferenceQuickSort(ref, 0, n - 1, [&](const SItem* x, const SItem* y) {
                    if (x == y) metRef.push_back(x->nId);
                    return x->nKey - y->nKey;
                });
            std::sort(metRef.begin(), metRef.end());
            metRef.erase(std::unique(metRef.begin(), metRef.end()), metRef.end());

            std::vector<int> met;
            g_nComparisons = 0;
            std::vector<int> anOrder = QuickSortOrder(
                n, [&](int x, int y) { return CompareKey(a.GetAt(x), a.GetAt(y), nullptr, nullptr); },
                [&](int i) { met.push_back(a.GetAt(i)->nId); });
            if (anOrder.empty())
                for (int i = 0; i < n; ++i) anOrder.push_back(i);
            std::sort(met.begin(), met.end());
            EXPECT_EQ(met, metRef);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(a.GetAt(anOrder[static_cast<size_t>(i)]), ref[static_cast<size_t>(i)]) << "position " << i;
            const double nBound = 2.0 * n * std::log2(std::max(n, 2));
            EXPECT_LE(g_nComparisons, nBound);
        }
}

// Every order of up to seven keys with ties (each pattern of ranks once),
// sorted by the replay (QuickSortOrder) and by the array's own QuickSort,
// against the partitioning written out as plainly as
// the algorithm reads: first = lo, last = hi, pivot P = the element at lo;
// while lo < hi: while the element at hi compares with P as 0 or more and
// lo < hi, hi minus one (the comparison made first, so P may meet itself);
// if lo and hi differ, exchange them and lo plus one; while the element at
// lo compares with P as 0 or less and lo < hi, lo plus one; if they differ,
// exchange them and hi minus one; then first to lo - 1 and lo + 1 to last
// the same way.  A comparison that finds two elements of one standing
// reaches their tie-break, which fills in slots they lack; standing is the
// rank itself, or the rank halved (rows of one mark told apart by their
// tie-break).  Each sort must leave the same order, ties included, and
// reach the same elements (for the replays: those they compare at one
// standing and the pivots they say met themselves).
TEST(DataArray, EveryOrderOfFewKeysSortsAsThePartitioningWrittenOut) {
    struct SKeyed {
        int nRank;
        int nId;
    };
    int nPatterns = 0;
    for (int n = 0; n <= 7; ++n) {
        std::vector<int> anRanks(static_cast<size_t>(n), 0);
        for (;;) {
            // Each pattern once: the ranks used are 0 to the highest.
            std::vector<bool> abUsed(static_cast<size_t>(n) + 1, false);
            int nHighest = -1;
            for (int r : anRanks) {
                abUsed[static_cast<size_t>(r)] = true;
                nHighest = std::max(nHighest, r);
            }
            bool bPattern = true;
            for (int r = 0; r <= nHighest; ++r) bPattern = bPattern && abUsed[static_cast<size_t>(r)];
            for (int nShift : {0, 1}) {
                if (!bPattern) break;
                auto where = [&] {
                    return ::testing::PrintToString(anRanks) + (nShift ? ", standing halved" : "");
                };
                auto standing = [&](int nRank) { return nRank >> nShift; };
                // The written-out partitioning on the elements themselves.
                std::vector<SKeyed> aItems;
                for (int i = 0; i < n; ++i) aItems.push_back({anRanks[static_cast<size_t>(i)], i});
                std::vector<SKeyed*> v;
                for (SKeyed& item : aItems) v.push_back(&item);
                std::set<int> setReached;
                auto compare = [&](const SKeyed* a, const SKeyed* b) {
                    if (standing(a->nRank) == standing(b->nRank)) setReached.insert({a->nId, b->nId});
                    return a->nRank - b->nRank;
                };
                std::function<void(int, int)> partition = [&](int lo, int hi) {
                    const int first = lo, last = hi;
                    SKeyed* pPivot = v[static_cast<size_t>(lo)];
                    while (lo < hi) {
                        while (compare(v[static_cast<size_t>(hi)], pPivot) >= 0 && lo < hi) --hi;
                        if (lo != hi) std::swap(v[static_cast<size_t>(lo++)], v[static_cast<size_t>(hi)]);
                        while (compare(v[static_cast<size_t>(lo)], pPivot) <= 0 && lo < hi) ++lo;
                        if (lo != hi) std::swap(v[static_cast<size_t>(lo)], v[static_cast<size_t>(hi--)]);
                    }
                    if (first < lo) partition(first, lo - 1);
                    if (last > lo) partition(lo + 1, last);
                };
                if (n > 0) partition(0, n - 1);
                std::vector<int> anWritten;
                for (const SKeyed* p : v) anWritten.push_back(p->nId);
                const std::set<int> setWritten = setReached;

                // The replay on indexes.
                setReached.clear();
                std::vector<int> anReplayed = QuickSortOrder(
                    n,
                    [&](int a, int b) {
                        return compare(&aItems[static_cast<size_t>(a)], &aItems[static_cast<size_t>(b)]);
                    },
                    [&](int i) { setReached.insert(i); });
                if (anReplayed.empty())
                    for (int i = 0; i < n; ++i) anReplayed.push_back(i);
                EXPECT_EQ(anReplayed, anWritten) << where();
                EXPECT_EQ(setReached, setWritten) << where();

                // The array's sort, on elements of its own.
                CDataArray<SItem> a;
                for (int i = 0; i < n; ++i) a.Add(SItem(anRanks[static_cast<size_t>(i)], i), nullptr);
                a.Sort(CompareKey, nullptr, nullptr);
                std::vector<int> anSorted;
                for (int i = 0; i < n; ++i) anSorted.push_back(a.GetAt(i)->nId);
                EXPECT_EQ(anSorted, anWritten) << "Sort, " << where();
                ++nPatterns;
            }
            // The next array of ranks 0 .. n - 1.
            int i = 0;
            while (i < n && ++anRanks[static_cast<size_t>(i)] == n) anRanks[static_cast<size_t>(i++)] = 0;
            if (i == n) break;
        }
    }
    EXPECT_EQ(nPatterns, 2 * (1 + 1 + 3 + 13 + 75 + 541 + 4683 + 47293));  // ordered set partitions
}

TEST(DataArray, QuickSortDepthStaysSmallOnSortedInput) {
    // Reverse-sorted lists still partition; with the larger part looped the
    // recursion is shallow, so a 4000-element list sorts on a small stack.
    CDataArray<SItem> a;
    for (int i = 0; i < 4000; ++i) a.Add(SItem(4000 - i, i), nullptr);
    a.Sort(CompareKey, nullptr, nullptr);
    for (int i = 1; i < a.GetSize(); ++i) ASSERT_LE(a.GetAt(i - 1)->nKey, a.GetAt(i)->nKey);
}

TEST(DataArray, SavedFormIsTagCountElements) {
    CDataArray<SItem> empty;
    EXPECT_EQ(Save(empty), Int32s({16, 0}));
    CDataArray<SItem> loaded;
    loaded.Add(SItem(1, 1), nullptr);
    EXPECT_EQ(Load(loaded, Int32s({16, 0})), 1);
    EXPECT_EQ(loaded.GetSize(), 0);

    CDataArray<SItem> a;
    a.Add(SItem(7, 8), nullptr);
    a.Add(SItem(-1, 2), nullptr);
    std::string bytes = Save(a);
    EXPECT_EQ(bytes, Int32s({16, 2, 7, 8, 0, 0, -1, 2, 0, 0}));
    EXPECT_EQ(Load(loaded, bytes), 1);
    EXPECT_EQ(Ids(loaded), (std::vector<int>{8, 2}));
    EXPECT_EQ(Save(loaded), bytes);
}

TEST(DataArray, TagFollowsTheFileVersion) {
    CDataArray<SVersioned> a;
    EXPECT_EQ(Load(a, Int32s({4, 2, 5, 6}), 8), 1);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(Load(a, Int32s({4, 1, 5}), 9), 0);  // a v8 tag in a v9 file
    EXPECT_EQ(Load(a, Int32s({8, 1, 5, 0}), 9), 1);
}

TEST(DataArray, NestedArraysWriteInnerTagsAndCounts) {
    CDataArray<CDataArray<SItem>> lists;
    lists.ElementAt(1, nullptr)->Add(SItem(3, 4), nullptr);
    CTempFile file;
    CFileStream out(file.Get(), false);
    ASSERT_EQ(lists.Serialize(&out, false, nullptr), 1);
    std::string bytes = file.Bytes();
    EXPECT_EQ(bytes, Int32s({12, 2, 16, 0, 16, 1, 3, 4, 0, 0}));
    CDataArray<CDataArray<SItem>> back;
    EXPECT_EQ(Load(back, bytes), 1);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetAt(0)->GetSize(), 0);
    EXPECT_EQ(back.GetAt(1)->GetAt(0)->nId, 4);
}

TEST(DataArray, DamagedFilesFailTheLoad) {
    struct SCase {
        const char* szName;
        std::string bytes;
    } cases[] = {
        {"wrong tag", Int32s({15, 1, 1, 2, 0, 0})},
        {"negative count", Int32s({16, -1})},
        {"count beyond the file", Int32s({16, 2, 1, 2, 0, 0})},
        {"huge count", Int32s({16, 0x7fffffff})},
        {"no count", Int32s({16})},
        {"nothing", ""},
        {"element cut short", Int32s({16, 1, 1, 2}) + std::string(7, '\0')},
    };
    for (const SCase& c : cases) {
        CDataArray<SItem> a;
        EXPECT_EQ(Load(a, c.bytes), 0) << c.szName;
        EXPECT_LE(a.GetSize(), 1) << c.szName;
    }
    CDataArray<CDataArray<SItem>> nested;  // inner counts are bounded too
    EXPECT_EQ(Load(nested, Int32s({12, 1, 16, 1000})), 0);
    EXPECT_EQ(Load(nested, Int32s({12, 100000000})), 0);
}

TEST(DataArray, CopiesEveryElementOnceWithoutCopyingOnGrowth) {
    CDataArray<SItem> a;
    a.Add(SItem(1, 1), nullptr);
    SItem::s_nCopies = 0;
    for (int i = 0; i < 50; ++i) a.Add(SItem(1, 1), nullptr);  // assignment, not copies
    EXPECT_EQ(SItem::s_nCopies, 0);
    CDataArray<SItem> b(a);
    EXPECT_EQ(SItem::s_nCopies, 51);
}
