// Record regions: records made while a meet file loads share one mapping,
// which goes back to the system with the last of them.  Returns of free
// memory asked for in a flood: one per gap, and one after the last ask.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "hang.h"

namespace {

bool Inside(const void* p, const void* pFirst, size_t nBytes) {
    const auto n = reinterpret_cast<uintptr_t>(p);
    const auto nFirst = reinterpret_cast<uintptr_t>(pFirst);
    return n >= nFirst && n - nFirst < nBytes;
}

void FreeAll(std::vector<void*>& ap, size_t nBytes) {
    for (void* p : ap) FreeRecord(p, nBytes);
    ap.clear();
}

}  // namespace

TEST(RecordRegion, HandsOutRecordsInOrderAndUnmapsWithTheLastOne) {
    const size_t nBefore = RecordRegionBytes();
    constexpr size_t kRecord = 100;
    std::vector<void*> ap;
    {
        const CRecordRegionScope scope(64 << 10);
        ASSERT_TRUE(scope.HasRegion());
        EXPECT_GT(RecordRegionBytes(), nBefore);
        for (int i = 0; i < 300; ++i) {
            void* p = AllocateRecord(kRecord);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
            memset(p, i, kRecord);
            if (!ap.empty()) {
                EXPECT_GT(p, ap.back());
            }
            ap.push_back(p);
        }
        // Nothing written past a record's end reaches the next one.
        for (int i = 0; i < 300; ++i) EXPECT_EQ(static_cast<unsigned char*>(ap[i])[kRecord - 1], i & 0xff);
    }
    // The pages past the last record went back when the load ended.
    EXPECT_LE(RecordRegionBytes() - nBefore, (300 * 128 + 4095) / 4096 * 4096);
    for (size_t i = 1; i < ap.size(); ++i) FreeRecord(ap[i], kRecord);
    EXPECT_GT(RecordRegionBytes(), nBefore) << "a live record keeps its region";
    FreeRecord(ap[0], kRecord);
    EXPECT_EQ(RecordRegionBytes(), nBefore);
}

TEST(RecordRegion, FallsBackToTheHeapWhenFullOnOtherThreadsAndWithoutAFile) {
    const size_t nBefore = RecordRegionBytes();
    std::vector<void*> ap;
    void* pFirst = nullptr;
    void* pOther = nullptr;
    {
        const CRecordRegionScope scope(4096);
        ASSERT_TRUE(scope.HasRegion());
        pFirst = AllocateRecord(64);
        ap.push_back(pFirst);
        // Empty records are distinct, as from operator new.
        void* pEmpty = AllocateRecord(0);
        void* pEmptyToo = AllocateRecord(0);
        EXPECT_NE(pEmpty, pEmptyToo);
        FreeRecord(pEmpty, 0);
        FreeRecord(pEmptyToo, 0);
        // Room for about 70 KB: past it records come from the heap.
        for (int i = 0; i < 2000; ++i) ap.push_back(AllocateRecord(64));
        EXPECT_FALSE(Inside(ap.back(), pFirst, 256 << 10));
        // Another thread's records are its own, from the heap.
        std::thread([&] { pOther = AllocateRecord(64); }).join();
        EXPECT_FALSE(Inside(pOther, pFirst, 256 << 10));
        // A scope inside a scope adds no region: the first one goes on.
        const CRecordRegionScope inner(1 << 20);
        EXPECT_FALSE(inner.HasRegion());
    }
    FreeRecord(pOther, 64);
    FreeAll(ap, 64);
    EXPECT_EQ(RecordRegionBytes(), nBefore);
    const CRecordRegionScope none(0);
    EXPECT_FALSE(none.HasRegion());
    void* p = AllocateRecord(64);
    FreeRecord(p, 64);
    EXPECT_EQ(RecordRegionBytes(), nBefore);
}

TEST(RecordRegion, RecordsFreedOnOtherThreadsAndDuringTheLoadCountDown) {
    const size_t nBefore = RecordRegionBytes();
    std::vector<void*> ap;
    {
        // Large enough for the helper that faults pages in ahead.
        const CRecordRegionScope scope(4 << 20);
        ASSERT_TRUE(scope.HasRegion());
        for (int i = 0; i < 4000; ++i) {
            void* p = AllocateRecord(1000);
            memset(p, 0x5a, 1000);
            ap.push_back(p);
        }
        // A record freed while the load goes on does not end the region.
        FreeRecord(ap.back(), 1000);
        ap.pop_back();
        EXPECT_GT(RecordRegionBytes(), nBefore);
    }
    // A scope that made nothing gives its region back at once.
    {
        const CRecordRegionScope empty(1 << 20);
        EXPECT_TRUE(empty.HasRegion());
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ap, t] {
            for (size_t i = static_cast<size_t>(t); i < ap.size(); i += 4) FreeRecord(ap[i], 1000);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(RecordRegionBytes(), nBefore);
}

// Two loads at once (a meet opened while the one before is still freed)
// each have a region; a record of either, freed in any order, counts down
// its own, and each region goes back with its last record.
TEST(RecordRegion, RegionsOfLoadsSideBySideEachGoBackWithTheirLastRecord) {
    const size_t nBefore = RecordRegionBytes();
    auto load = [](std::vector<void*>* pRecords) {
        const CRecordRegionScope scope(64 << 10);
        ASSERT_TRUE(scope.HasRegion());
        for (int i = 0; i < 3; ++i) pRecords->push_back(AllocateRecord(64));
    };
    std::vector<void*> apFirst, apSecond;
    std::thread(load, &apFirst).join();
    const size_t nOne = RecordRegionBytes();
    std::thread(load, &apSecond).join();
    ASSERT_GT(RecordRegionBytes(), nOne);
    FreeAll(apSecond, 64);
    EXPECT_EQ(RecordRegionBytes(), nOne);
    FreeAll(apFirst, 64);
    EXPECT_EQ(RecordRegionBytes(), nBefore);
    // The slots are free again: a third load takes one of them.
    std::thread(load, &apFirst).join();
    EXPECT_EQ(RecordRegionBytes(), nOne);
    FreeAll(apFirst, 64);
    EXPECT_EQ(RecordRegionBytes(), nBefore);
}

TEST(FreeMemoryReturn, AFloodOfAsksIsMetByOneReturnOnceItStops) {
    const uint64_t nBefore = FreeMemoryReturns();
    ReturnFreeMemorySoon();
    ASSERT_TRUE(WaitUntil([&] { return FreeMemoryReturns() > nBefore; }));

    // Four threads ask as fast as they can, as workers emptying the page
    // cache do, for a few quiet spells.  While they go on, a return runs
    // only when the longest wait is over, however slow or fast the machine
    // (one more when this thread was held up past a quiet spell after them).
    const uint64_t nFirst = FreeMemoryReturns();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(3 * kFreeMemoryQuietMs);
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i)
        askers.emplace_back([end] {
            while (std::chrono::steady_clock::now() < end) ReturnFreeMemorySoon();
        });
    for (std::thread& asker : askers) asker.join();
    const uint64_t nAtEnd = FreeMemoryReturns();
    const auto nElapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(nAtEnd - nFirst, static_cast<uint64_t>(nElapsedMs / kFreeMemoryLongestWaitMs + 1));

    // Once they stop, the asks are met.
    EXPECT_TRUE(WaitUntil([&] { return FreeMemoryReturns() > nFirst; }));
}
