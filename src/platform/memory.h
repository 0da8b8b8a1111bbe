// Bounds on the heap memory the allocator keeps, and handing freed heap
// memory back to the system.
#pragma once

// Sets the allocator up for a server whose many threads write pages of up to
// a few megabytes side by side: a few arenas (one per CPU the process may
// run on, 2 to 8) instead of one per thread, each keeping its own freed
// blocks; and every block of kOwnMappingBytes or more in a mapping of its
// own, handed back to the system when it is freed.  Call it once, first
// thing, before any other thread starts.
void BoundHeapRetention();

// Blocks from this size on get mappings of their own.
constexpr long kOwnMappingBytes = 256L << 10;

// Returns the heap's free pages to the system (every allocator arena), so a
// burst of large short-lived buffers does not stay in the resident size.
// Takes a few milliseconds on a large heap: call it outside any lock.
void ReturnFreeMemory();
