// The owning record array: growth by index, removal, copies, QuickSort and
// the file form with its damaged-input checks.
#include "core/array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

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

}  // namespace

TEST(DataArray, QuickSortMatchesTheRecursiveOrderOnAnyInput) {
    std::mt19937 rng(12345);
    struct SCase {
        const char* szName;
        int nSize;
        int nKeys;
        bool bScrambled;
    } cases[] = {
        {"many ties", 300, 4, false},   {"distinct", 500, 1000000, false}, {"ascending", 400, 0, false},
        {"descending", 400, -1, false}, {"inconsistent", 300, 0, true},
    };
    for (const SCase& c : cases) {
        CDataArray<SItem> a;
        for (int i = 0; i < c.nSize; ++i) {
            int key = c.nKeys > 0 ? static_cast<int>(rng() % c.nKeys) : (c.nKeys == 0 ? i : c.nSize - i);
            a.Add(SItem(key, i), nullptr);
        }
        std::vector<SItem*> ref;
        for (int i = 0; i < a.GetSize(); ++i) ref.push_back(a.GetAt(i));
        auto cmp = c.bScrambled ? CompareScrambled : CompareKey;
        ReferenceQuickSort(ref, 0, static_cast<int>(ref.size()) - 1,
                           [&](const SItem* x, const SItem* y) { return cmp(x, y, nullptr, nullptr); });
        a.Sort(cmp, nullptr, nullptr);
        for (int i = 0; i < a.GetSize(); ++i)
            ASSERT_EQ(a.GetAt(i), ref[static_cast<size_t>(i)]) << c.szName << " " << i;
    }
}

TEST(DataArray, QuickSortDepthStaysSmallOnSortedInput) {
    // Already sorted and reverse-sorted lists are the usual case; with the
    // larger part looped the recursion is shallow, so a 4000-element list
    // sorts on a small stack.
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
