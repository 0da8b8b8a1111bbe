// Bounds on what the heap keeps; see memory.h.
#include "platform/memory.h"

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LORVANE_ASAN 1
#endif
#endif
#if defined(LORVANE_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

void BoundHeapRetention() {
#if defined(__GLIBC__)
    // By default glibc gives each thread that meets a locked arena a new one,
    // up to eight per core, and moves the size from which blocks are mapped
    // up to whatever block was last freed: after a flood of distinct pages
    // every worker's arena held megabytes of freed page texts.  A fixed
    // size keeps that from moving.
    cpu_set_t cpus;
    const int nCpus = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 4;
    mallopt(M_ARENA_MAX, std::clamp(nCpus, 2, 8));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
    // Setting the mapping size also fixes the size of free memory at an
    // arena's top from which the arena hands pages back at each free, at
    // 128 KiB: a request that builds a megabyte or two (placing and scoring
    // a round of a thousand rows) then had the system take those pages back
    // and fault them in anew on every run.  Up to kArenaKeptTopBytes now
    // stays with each arena until ReturnFreeMemory hands it back.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kArenaKeptTopBytes));
#endif
}

void AdviseLargeBlock(void* pBlock, size_t nBytes) {
#if defined(MADV_HUGEPAGE)
    if (pBlock == nullptr || nBytes < static_cast<size_t>(kOwnMappingBytes)) return;
    // Only the whole huge pages inside the block: the advice covers pages,
    // and the block's ends may share theirs with the allocator's own data.
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const uintptr_t nStart = (reinterpret_cast<uintptr_t>(pBlock) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t nEnd = (reinterpret_cast<uintptr_t>(pBlock) + nBytes) & ~(kHuge - 1);
    if (nEnd > nStart) madvise(reinterpret_cast<void*>(nStart), nEnd - nStart, MADV_HUGEPAGE);
#else
    (void)pBlock;
    (void)nBytes;
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {

// The thread that runs the returns asked for.
struct SFreeMemoryReturner {
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::condition_variable asked;
    bool bAsked = false;
    Clock::time_point lastAsk;
    bool bRunning = false;
    std::vector<void (*)()> apfnBefore;  // under the mutex
    std::atomic<uint64_t> nReturns{0};

    void Return() {
        std::vector<void (*)()> apfn;
        {
            const std::lock_guard<std::mutex> guard(mutex);
            apfn = apfnBefore;
        }
        for (void (*pfn)() : apfn) pfn();
        ReturnFreeMemory();
        nReturns.fetch_add(1, std::memory_order_release);
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            asked.wait(lock, [this] { return bAsked; });
            const Clock::time_point firstAsk = Clock::now();
            for (;;) {
                const Clock::time_point due =
                    std::min(lastAsk + std::chrono::milliseconds(kFreeMemoryQuietMs),
                             firstAsk + std::chrono::milliseconds(kFreeMemoryLongestWaitMs));
                if (Clock::now() >= due) break;
                lock.unlock();
                std::this_thread::sleep_until(due);
                lock.lock();
            }
            bAsked = false;
            lock.unlock();
            Return();
            lock.lock();
        }
    }
};

// Made on first use and never destroyed: a page dropped while the process
// ends may still ask, and the thread only ever waits or returns memory.
SFreeMemoryReturner& Returner() {
    static SFreeMemoryReturner* const pReturner = [] {
        auto* p = new SFreeMemoryReturner;
        try {
            std::thread([p] { p->Run(); }).detach();
            p->bRunning = true;
        } catch (const std::system_error&) {
            // No thread to be had: each ask returns at once instead.
        }
        return p;
    }();
    return *pReturner;
}

}  // namespace

void ReturnFreeMemorySoon() {
    SFreeMemoryReturner& returner = Returner();
    if (!returner.bRunning) {
        returner.Return();
        return;
    }
    const std::lock_guard<std::mutex> guard(returner.mutex);
    returner.lastAsk = SFreeMemoryReturner::Clock::now();
    if (!returner.bAsked) {
        returner.bAsked = true;
        returner.asked.notify_one();
    }
}

void BeforeFreeMemoryReturns(void (*pfn)()) {
    SFreeMemoryReturner& returner = Returner();
    const std::lock_guard<std::mutex> guard(returner.mutex);
    returner.apfnBefore.push_back(pfn);
}

uint64_t FreeMemoryReturns() { return Returner().nReturns.load(std::memory_order_acquire); }

// ---- Record regions.

namespace {

constexpr size_t kPage = 4096;
constexpr int kPageShift = 12;
// A region's range in one word, so a free reads it whole: the first page's
// number above the count of pages.
constexpr int kPagesBits = 29;
constexpr uint64_t kPagesMask = (uint64_t{1} << kPagesBits) - 1;
constexpr int kSlots = 16;
// What the loading scope holds of a region's count while it hands out
// records: far above any count of records, so frees during the load never
// bring it to zero.
constexpr int64_t kScopeHold = int64_t{1} << 40;
// Records are handed out at this alignment (that of operator new).
constexpr size_t kRecordAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// Files below this size are loaded without a helper thread.
constexpr size_t kPrefaultLeast = 1 << 20;
// How far ahead of the record it hands out a region asks for cache lines.
constexpr size_t kPrefetchAhead = 8192;
constexpr size_t kCacheLine = 64;
// The helper faults in this much at a time, so a stop waits for little.
constexpr size_t kPrefaultPiece = 1 << 20;

#if defined(LORVANE_ASAN)
// Freed records and the gaps between records stay poisoned, so a stray
// access into a region is caught as it would be on the heap.
constexpr size_t kRedZone = kRecordAlign;
void Poison(const void* p, size_t n) { __asan_poison_memory_region(p, n); }
void Unpoison(const void* p, size_t n) { __asan_unpoison_memory_region(p, n); }
// The leak checker looks for pointers to heap blocks in a region's records.
void WatchForPointers(const void* p, size_t n) { __lsan_register_root_region(p, n); }
void StopWatching(const void* p, size_t n) { __lsan_unregister_root_region(p, n); }
#else
constexpr size_t kRedZone = 0;
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
void WatchForPointers(const void*, size_t) {}
void StopWatching(const void*, size_t) {}
#endif

struct SRegionSlot {
    std::atomic<uint64_t> nRange{0};  // 0: free
    std::atomic<int64_t> nLive{0};
};

SRegionSlot g_aSlots[kSlots];
std::atomic<int> g_nRegions{0};
// One more than the highest slot ever claimed: a free looks at no slot
// above it (slots are claimed lowest first, so it is mostly 1).
std::atomic<int> g_nSlotsSeen{0};
// Taken to claim a slot and to release one (rare): frees only read.
std::mutex g_regionsMutex;

struct SActiveRegion {
    char* pNext = nullptr;
    char* pEnd = nullptr;
    int nSlot = -1;
    int64_t nMade = 0;
};
thread_local SActiveRegion t_region;

uint64_t PackRange(const char* pBegin, size_t nBytes) {
    return (reinterpret_cast<uintptr_t>(pBegin) >> kPageShift) << kPagesBits | (nBytes >> kPageShift);
}
char* RangeBegin(uint64_t nRange) { return reinterpret_cast<char*>((nRange >> kPagesBits) << kPageShift); }
size_t RangeBytes(uint64_t nRange) { return static_cast<size_t>(nRange & kPagesMask) << kPageShift; }

void ReleaseSlot(int nSlot) {
    const std::lock_guard<std::mutex> guard(g_regionsMutex);
    const uint64_t nRange = g_aSlots[nSlot].nRange.load();
    g_aSlots[nSlot].nRange.store(0);
    g_nRegions.fetch_sub(1);
    StopWatching(RangeBegin(nRange), RangeBytes(nRange));
    Unpoison(RangeBegin(nRange), RangeBytes(nRange));
    munmap(RangeBegin(nRange), RangeBytes(nRange));
}

void DropRecords(int nSlot, int64_t nCount) {
    if (g_aSlots[nSlot].nLive.fetch_sub(nCount, std::memory_order_acq_rel) == nCount) ReleaseSlot(nSlot);
}

size_t RoundUpToPage(size_t n) { return (n + kPage - 1) & ~(kPage - 1); }

}  // namespace

struct CRecordRegionScope::SPrefault {
    std::atomic<bool> bStop{false};
    std::thread thread;
};

void* AllocateRecord(size_t nBytes) {
    SActiveRegion& region = t_region;
    // Even an empty record gets bytes of its own, as from operator new.
    const size_t nTake = ((std::max<size_t>(nBytes, 1) + kRecordAlign - 1) & ~(kRecordAlign - 1)) + kRedZone;
    if (region.nSlot >= 0 && nTake <= static_cast<size_t>(region.pEnd - region.pNext)) {
        char* p = region.pNext;
        region.pNext += nTake;
        // The records a load makes are written front to back: asking for
        // the lines a few pages on now spares the loader the wait for them
        // (the helper has faulted them in, but not into this core's cache).
        const size_t nRoom = static_cast<size_t>(region.pEnd - p);
        if (nRoom > kPrefetchAhead) {
            const size_t nAhead = std::min(nTake, nRoom - kPrefetchAhead);
            for (size_t i = 0; i < nAhead; i += kCacheLine) __builtin_prefetch(p + kPrefetchAhead + i, 1, 3);
        }
        ++region.nMade;
        Unpoison(p, nBytes);
        return p;
    }
    return ::operator new(nBytes);
}

void FreeRecord(void* p, size_t nBytes) noexcept {
    if (p == nullptr) return;
    if (g_nRegions.load(std::memory_order_acquire) > 0) {
        const uintptr_t nAt = reinterpret_cast<uintptr_t>(p);
        const int nSlots = g_nSlotsSeen.load(std::memory_order_acquire);
        for (int i = 0; i < nSlots; ++i) {
            const uint64_t nRange = g_aSlots[i].nRange.load(std::memory_order_acquire);
            const uintptr_t nBegin = reinterpret_cast<uintptr_t>(RangeBegin(nRange));
            if (nRange == 0 || nAt < nBegin || nAt - nBegin >= RangeBytes(nRange)) continue;
            // A live record keeps its region mapped, so the range read is
            // the one it was made in.
            Poison(p, nBytes);
            DropRecords(i, 1);
            return;
        }
    }
    ::operator delete(p);  // from operator new(nBytes): the unsized form is valid for it
}

CRecordRegionScope::CRecordRegionScope(size_t nFileBytes) {
    if (t_region.nSlot >= 0 || nFileBytes == 0) return;
    const size_t nBytes = RoundUpToPage(nFileBytes + nFileBytes / 2 + (64 << 10));
    if ((nBytes >> kPageShift) > kPagesMask) return;
    void* pMap = mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pMap == MAP_FAILED) return;
    char* pBase = static_cast<char*>(pMap);
    if (RangeBegin(PackRange(pBase, nBytes)) != pBase) {
        munmap(pMap, nBytes);
        return;
    }
    {
        const std::lock_guard<std::mutex> guard(g_regionsMutex);
        for (int i = 0; i < kSlots && m_nSlot < 0; ++i) {
            if (g_aSlots[i].nRange.load() != 0) continue;
            g_aSlots[i].nLive.store(kScopeHold);
            if (g_nSlotsSeen.load() <= i) g_nSlotsSeen.store(i + 1, std::memory_order_release);
            g_aSlots[i].nRange.store(PackRange(pBase, nBytes), std::memory_order_release);
            g_nRegions.fetch_add(1);
            m_nSlot = i;
        }
    }
    if (m_nSlot < 0) {
        munmap(pMap, nBytes);
        return;
    }
    Poison(pBase, nBytes);
    WatchForPointers(pBase, nBytes);
    t_region = {pBase, pBase + nBytes, m_nSlot, 0};
    if (nFileBytes < kPrefaultLeast) return;
    // Faulting pages in does not write to them, so the helper and the
    // loader never race on the records' bytes.
    m_pPrefault = new SPrefault;
    const size_t nPrefault = std::min(nBytes, RoundUpToPage(nFileBytes + nFileBytes / 8));
    SPrefault* pPrefault = m_pPrefault;
    try {
        m_pPrefault->thread = std::thread([pPrefault, pBase, nPrefault] {
            for (size_t nAt = 0; nAt < nPrefault && !pPrefault->bStop.load(std::memory_order_relaxed);
                 nAt += kPrefaultPiece)
                if (madvise(pBase + nAt, std::min(kPrefaultPiece, nPrefault - nAt), MADV_POPULATE_WRITE) != 0)
                    break;
        });
    } catch (const std::system_error&) {
        delete m_pPrefault;
        m_pPrefault = nullptr;
    }
}

CRecordRegionScope::~CRecordRegionScope() {
    if (m_pPrefault) {
        m_pPrefault->bStop.store(true);
        m_pPrefault->thread.join();
        delete m_pPrefault;
    }
    if (m_nSlot < 0) return;
    SActiveRegion region = t_region;
    t_region = {};
    // The pages past the last record go back at once.
    SRegionSlot& slot = g_aSlots[m_nSlot];
    const uint64_t nRange = slot.nRange.load();
    char* pBase = RangeBegin(nRange);
    const size_t nUsed = RoundUpToPage(static_cast<size_t>(region.pNext - pBase));
    if (nUsed > 0 && nUsed < RangeBytes(nRange)) {
        slot.nRange.store(PackRange(pBase, nUsed), std::memory_order_release);
        StopWatching(pBase, RangeBytes(nRange));
        WatchForPointers(pBase, nUsed);
        Unpoison(pBase + nUsed, RangeBytes(nRange) - nUsed);
        munmap(pBase + nUsed, RangeBytes(nRange) - nUsed);
    }
    DropRecords(m_nSlot, kScopeHold - region.nMade);
}

size_t RecordRegionBytes() {
    size_t nBytes = 0;
    for (const SRegionSlot& slot : g_aSlots) nBytes += RangeBytes(slot.nRange.load());
    return nBytes;
}
