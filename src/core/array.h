// CDataArray<T>: the owning array of the meet data model.  Every element is
// a separate object (on the heap, or in the record region of the meet file
// load that made it), so a pointer to an element stays valid while the
// array grows or is sorted; reading by index past the end creates default
// elements; and a saved array writes itself as a record-size tag, a count
// and its elements.
//
// Elements need a default constructor, copy construction and assignment;
// saved arrays also need
//     static int GetRecordSize()            (or GetRecordSize(int nVersion))
//     int Serialize(CFileStream*, bool bLoad, CLock*)   // 1 ok, 0 failed
// An element whose file form can be shorter than its tag (a nested array, a
// note) also declares static GetLeastFileSize(); it bounds the count a load
// accepts against the bytes left in the file.
//
// Sort only with the array's own QuickSort (or in the order it gives,
// core/quicksortreplay.h), never std::sort: some of the program's
// comparators are not strict weak orders, and the order of tied elements on
// pages follows from this exact partitioning.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/lock.h"
#include "platform/filestream.h"
#include "platform/memory.h"

// Deletes an element made by MakeRecord.
template <class T>
struct SRecordDelete {
    void operator()(T* p) const noexcept {
        p->~T();
        FreeRecord(p, sizeof(T));
    }
};

template <class T>
using RecordPtr = std::unique_ptr<T, SRecordDelete<T>>;

// The allocator of an array's list of elements: while a meet file loads, the
// lists too come from the load's record region.
template <class T>
struct SRecordAllocator {
    using value_type = T;
    SRecordAllocator() = default;
    template <class U>
    SRecordAllocator(const SRecordAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateRecord(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeRecord(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SRecordAllocator<U>&) const noexcept {
        return true;
    }
};

// Makes an element in memory from AllocateRecord: while a meet file loads,
// from the load's record region (see platform/memory.h).
template <class T, class... Args>
RecordPtr<T> MakeRecord(Args&&... args) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* pMemory = AllocateRecord(sizeof(T));
    try {
        return RecordPtr<T>(new (pMemory) T(std::forward<Args>(args)...));
    } catch (...) {
        FreeRecord(pMemory, sizeof(T));
        throw;
    }
}

// The record-size tag of an element type in a file of the given version.
template <class T>
int ElementRecordSize(int nVersion) {
    if constexpr (requires { T::GetRecordSize(nVersion); })
        return T::GetRecordSize(nVersion);
    else
        return T::GetRecordSize();
}

// The fewest bytes one element of the type takes in a file.
template <class T>
int ElementLeastFileSize(int nVersion) {
    if constexpr (requires { T::GetLeastFileSize(nVersion); })
        return T::GetLeastFileSize(nVersion);
    else if constexpr (requires { T::GetLeastFileSize(); })
        return T::GetLeastFileSize();
    else
        return ElementRecordSize<T>(nVersion);
}

template <class T>
class CDataArray {
public:
    // Returns negative when a goes before b, 0 when equivalent, positive when
    // a goes after b.  Gets pointers to the elements (for an array of
    // pointers, pointers to the slots), the caller's context and lock.
    using Comparator = int (*)(const T* a, const T* b, void* pContext, CLock* pLock);

    CDataArray() = default;
    ~CDataArray() { RemoveAll(nullptr); }

    CDataArray(const CDataArray& other) {
        CListLock lock(nullptr);
        CopyFrom(other);
    }

    CDataArray& operator=(const CDataArray& other) {
        CListLock lock(nullptr);
        if (this != &other) {
            RemoveAll(&lock);
            CopyFrom(other);
        }
        return *this;
    }

    // A move hands the elements over as they are (pointers to them stay
    // valid) and leaves the source empty: an array returned by value costs
    // no copy of its elements.
    CDataArray(CDataArray&& other) noexcept {
        CListLock lock(nullptr);
        m_aData.swap(other.m_aData);
    }

    CDataArray& operator=(CDataArray&& other) noexcept {
        CListLock lock(nullptr);
        if (this != &other) {
            RemoveAll(&lock);
            m_aData.swap(other.m_aData);
        }
        return *this;
    }

    void Init() { m_aData.clear(); }

    int GetSize() const { return static_cast<int>(m_aData.size()); }

    // Makes index nIndex exist, appending default elements; a negative index
    // changes nothing.  Takes no lock: the caller holds it.
    void GrowTo(int nIndex, CLock* /*pLock*/) {
        if (nIndex < 0) return;
        size_t nWant = static_cast<size_t>(nIndex) + 1;
        if (nWant <= m_aData.size()) return;
        // Room grows by doubling, so a list built one Add at a time is not
        // copied again on every element.
        if (nWant > m_aData.capacity()) m_aData.reserve(std::max(nWant, 2 * m_aData.capacity()));
        while (m_aData.size() < nWant) m_aData.push_back(MakeRecord<T>());
    }

    // The element at nIndex, growing the array to it first; null for a
    // negative index.
    T* ElementAt(int nIndex, CLock* pLock) {
        if (nIndex < 0) return nullptr;
        GrowTo(nIndex, pLock);
        return m_aData[static_cast<size_t>(nIndex)].get();
    }

    // The element at nIndex without growing: null when out of range.
    T* GetAt(int nIndex) {
        return nIndex >= 0 && nIndex < GetSize() ? m_aData[static_cast<size_t>(nIndex)].get() : nullptr;
    }
    const T* GetAt(int nIndex) const {
        return nIndex >= 0 && nIndex < GetSize() ? m_aData[static_cast<size_t>(nIndex)].get() : nullptr;
    }

    // Appends a new element, assigns the value to it and returns it.
    T* Add(const T& value, CLock* pLock) {
        T* p = ElementAt(GetSize(), pLock);
        *p = value;
        return p;
    }

    // Inserts a new element before index nIndex (appends when nIndex is
    // out of range), assigns the value to it and returns it.
    T* InsertAt(int nIndex, const T& value, CLock* pLock) {
        if (nIndex < 0 || nIndex >= GetSize()) return Add(value, pLock);
        T* p = m_aData.insert(m_aData.begin() + nIndex, MakeRecord<T>())->get();
        *p = value;
        return p;
    }

    // Appends an element made by MakeRecord, taking it over without a copy;
    // returns it.  Takes no lock: the caller holds it.
    T* Adopt(RecordPtr<T> pElement, CLock* /*pLock*/) {
        if (m_aData.size() == m_aData.capacity())
            m_aData.reserve(std::max<size_t>(4, 2 * m_aData.capacity()));
        m_aData.push_back(std::move(pElement));
        return m_aData.back().get();
    }

    // Removes and frees one element; an index out of range changes nothing.
    void RemoveAt(int nIndex, CLock* pLock) {
        CListLock lock(pLock);
        if (nIndex < 0 || nIndex >= GetSize()) return;
        m_aData.erase(m_aData.begin() + nIndex);
    }

    // Frees every element.
    void RemoveAll(CLock* pLock) {
        if (!m_aData.empty()) {
            CListLock lock(pLock);
            m_aData.clear();
        }
        m_aData.shrink_to_fit();
    }

    // Sorts the whole array with QuickSort; returns 0.
    int Sort(Comparator pCompare, void* pContext, CLock* pLock) {
        if (GetSize() >= 2) QuickSort(0, GetSize() - 1, pCompare, pContext, pLock);
        return 0;
    }

    // Sorts indexes nLow to nHigh.  Each pass partitions exactly as the
    // program always has (the high scan compares before it tests the index,
    // so the pivot may meet itself), which fixes the order of equivalent
    // elements.  The smaller part is sorted by recursion and the larger by
    // the loop, so the depth stays logarithmic; the two parts are disjoint,
    // so the comparisons made and the resulting order are those of sorting
    // the low part first.
    //
    // A range already in order is left as it is without partitioning: with
    // every later element not before the pivot, the high scan walks down to
    // the pivot without a swap and the pass only peels the pivot off, so
    // the plain algorithm would make n²/2 comparisons to change nothing.
    // That holds for every comparator whose "not before" is transitive
    // (any order built from keys, ties returning 0 or not); the check asks
    // each neighbour pair both ways, so a comparator that puts two elements
    // each after the other falls back to the partitioning.
    void QuickSort(int nLow, int nHigh, Comparator pCompare, void* pContext, CLock* pLock) {
        if (nLow < 0 || nHigh >= GetSize()) return;
        while (nLow < nHigh) {
            if (IsInOrder(nLow, nHigh, pCompare, pContext, pLock)) return;
            int nFirst = nLow;
            int nLast = nHigh;
            int lo = nLow;
            int hi = nHigh;
            const T* pPivot = m_aData[static_cast<size_t>(lo)].get();
            while (lo < hi) {
                while (pCompare(At(hi), pPivot, pContext, pLock) >= 0 && lo < hi) --hi;
                if (lo != hi) {
                    Swap(lo, hi);
                    ++lo;
                }
                while (pCompare(At(lo), pPivot, pContext, pLock) <= 0 && lo < hi) ++lo;
                if (lo != hi) {
                    Swap(lo, hi);
                    --hi;
                }
            }
            // The pivot now sits at lo.
            if (lo - nFirst <= nLast - lo) {
                if (nFirst < lo) QuickSort(nFirst, lo - 1, pCompare, pContext, pLock);
                nLow = lo + 1;
                nHigh = nLast;
            } else {
                if (nLast > lo) QuickSort(lo + 1, nLast, pCompare, pContext, pLock);
                nLow = nFirst;
                nHigh = lo - 1;
            }
        }
    }

    // The record-size tag of an array nested in a saved record.
    static int GetRecordSize() { return 12; }
    // A nested array's least file form: its tag and a count of 0.
    static int GetLeastFileSize() { return 8; }

    // Saves or loads the array: tag, count, then each element.  A load
    // refuses a tag other than the element's size for the file's version, a
    // negative count, and a count whose elements cannot fit in the bytes
    // left.  Returns 1 on success, 0 on failure.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
        CLock lock(pLock, -1);
        if (!pFile) return 0;
        const int nVersion = pFile->GetVersion();
        const int nTag = ElementRecordSize<T>(nVersion);
        if (!bLoad) {
            if (!pFile->WriteInt32(nTag) || !pFile->WriteInt32(GetSize())) return 0;
            for (auto& p : m_aData)
                if (!p->Serialize(pFile, false, &lock)) return 0;
            return pFile->IsOk() ? 1 : 0;
        }
        RemoveAll(&lock);
        int32_t nFileTag = 0;
        int32_t nCount = 0;
        if (!pFile->ReadInt32(nFileTag) || nFileTag != nTag) return 0;
        if (!pFile->ReadInt32(nCount) || nCount < 0) return 0;
        const int nLeast = ElementLeastFileSize<T>(nVersion);
        if (static_cast<uint64_t>(nCount) * static_cast<uint64_t>(nLeast > 0 ? nLeast : 0) >
            pFile->BytesLeft())
            return 0;
        if (nCount > 0) GrowTo(nCount - 1, &lock);
        for (auto& p : m_aData)
            if (!p->Serialize(pFile, true, &lock)) return 0;
        return pFile->IsOk() ? 1 : 0;
    }

private:
    // True when each element of nLow..nHigh is not before its predecessor
    // and its predecessor not after it; stops at the first pair out of order.
    bool IsInOrder(int nLow, int nHigh, Comparator pCompare, void* pContext, CLock* pLock) {
        for (int i = nLow; i < nHigh; ++i) {
            if (pCompare(At(i + 1), At(i), pContext, pLock) < 0) return false;
            if (pCompare(At(i), At(i + 1), pContext, pLock) > 0) return false;
        }
        return true;
    }

    T* At(int nIndex) { return m_aData[static_cast<size_t>(nIndex)].get(); }
    void Swap(int a, int b) { std::swap(m_aData[static_cast<size_t>(a)], m_aData[static_cast<size_t>(b)]); }

    void CopyFrom(const CDataArray& other) {
        m_aData.reserve(other.m_aData.size());
        for (const auto& p : other.m_aData) m_aData.push_back(MakeRecord<T>(*p));
    }

    std::vector<RecordPtr<T>, SRecordAllocator<RecordPtr<T>>> m_aData;
};

// An array of the list's values, in order.
template <class T>
CDataArray<T> ToDataArray(const std::vector<T>& aValues, CLock* pLock) {
    CDataArray<T> aArray;
    for (const T& value : aValues) aArray.Add(value, pLock);
    return aArray;
}
