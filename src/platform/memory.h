// Bounds on the heap memory the allocator keeps, handing freed heap memory
// back to the system, and the memory of the records of a meet file loading.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets the allocator up for a server whose many threads write pages of up to
// some tens of megabytes side by side: a few arenas (one per CPU the process
// may run on, 2 to 8) instead of one per thread, each keeping its own freed
// blocks; and a fixed size from which a block gets a mapping of its own,
// handed back to the system when it is freed; and the free memory an
// arena's top keeps between requests (kArenaKeptTopBytes) rather than
// giving it back at each free.  Call it once, first thing, before any other
// thread starts.
void BoundHeapRetention();
constexpr long kArenaKeptTopBytes = 4L << 20;

// Blocks from this size on get mappings of their own: the largest the
// allocator takes.  A page buffer growing to a few megabytes, or a kept
// answer, comes from the arena's freed blocks instead of a fresh mapping
// whose every page faults in on each request; what the arenas keep is
// handed back by ReturnFreeMemorySoon when the page cache drops its answers.
constexpr long kOwnMappingBytes = 32L << 20;

// Asks the system to back a block of its own mapping (kOwnMappingBytes and
// more) with huge pages where it may: the first touch of each 4 KB page of a
// fresh mapping of tens of megabytes costs more than writing the page that
// fills it.  Smaller blocks, which lie in the arenas among others, are left
// alone.  Only advice: where the system has no huge pages nothing changes.
void AdviseLargeBlock(void* pBlock, size_t nBytes);

// Returns the heap's free pages to the system (every allocator arena), so a
// burst of large short-lived buffers does not stay in the resident size.
// Takes a few milliseconds on a large heap: call it outside any lock.
void ReturnFreeMemory();

// Has ReturnFreeMemory run on a thread of its own once the asks have
// stopped for kFreeMemoryQuietMs, or kFreeMemoryLongestWaitMs after the
// first unmet ask while they go on; the asks meanwhile are met by that one
// return.  A return hands every arena's free pages back, and the pages the
// next requests write then fault in anew, on every core: under a flood of
// distinct pages, which empties the page cache several times a second, a
// return each time cost more than writing the pages, while the memory it
// handed back was taken again at once.  Cheap; callable under any lock.
void ReturnFreeMemorySoon();
constexpr int kFreeMemoryQuietMs = 500;
constexpr int kFreeMemoryLongestWaitMs = 10000;

// Has every return that ReturnFreeMemorySoon runs call pfn first (memory
// kept for use again goes back with the rest).  Call it before the first ask
// that should see it.
void BeforeFreeMemoryReturns(void (*pfn)());

// How many returns ReturnFreeMemorySoon has run.
uint64_t FreeMemoryReturns();

// ---- Memory for the records of a meet file being loaded.
//
// A loader that grows the heap one record at a time pays for it twice: the
// allocator extends its arena a page at a time (one system call each), and
// every new page faults in on first touch.  A record region is one mapping
// sized from the file, handed out front to back to the records made on the
// loading thread while its scope lives, whose pages a helper thread faults
// in ahead of the loader.  A record made elsewhere, or once the region is
// full, comes from the heap as usual.  A record freed from a region only
// counts down: the mapping goes back to the system when its last record is
// freed (a meet's records all go when it is closed), so it never holds more
// than the load put in it.

// Memory for one record: from the region of this thread's CRecordRegionScope
// when there is one with room, else from operator new.  Aligned for any
// type whose alignment is at most that of operator new.
void* AllocateRecord(size_t nBytes);
// Frees what AllocateRecord gave for nBytes, from whatever thread.
void FreeRecord(void* p, size_t nBytes) noexcept;

class CRecordRegionScope {
public:
    // A region for the records of a file of nFileBytes: room for
    // nFileBytes * 3 / 2 plus a margin, the first nFileBytes * 9 / 8 faulted
    // in by a helper thread when the file is large.  Without room for a
    // region (too many live), or when the mapping fails, records come from
    // the heap.
    explicit CRecordRegionScope(size_t nFileBytes);
    // Stops the helper, gives back the pages the load did not use and ends
    // the thread's use of the region.
    ~CRecordRegionScope();
    CRecordRegionScope(const CRecordRegionScope&) = delete;
    CRecordRegionScope& operator=(const CRecordRegionScope&) = delete;

    // Whether records made on this thread now come from a region.
    bool HasRegion() const { return m_nSlot >= 0; }

private:
    int m_nSlot = -1;
    struct SPrefault;
    SPrefault* m_pPrefault = nullptr;
};

// Bytes of live regions' mappings (for tests and figures).
size_t RecordRegionBytes();
