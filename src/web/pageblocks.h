// Large blocks of page text, used again.  A page kept by the page cache takes
// its buffer's block with it, so the worker's next page needs a new one; and
// a block fresh from the system costs a fault for every 4 KB of it, which on
// a page of megabytes costs more than writing the page.  So a kept answer
// that lets a large block go leaves it here, and the next page buffer that
// grows to that size takes it, already in memory.  What lies here is bounded
// and goes back to the system with the heap's other free memory
// (ReturnFreeMemorySoon).
#pragma once

#include <cstddef>

// Blocks from this size on are kept for use again, up to the bound in all.
constexpr int kLeastKeptPageBlock = 1 << 20;
constexpr size_t kMostKeptPageBlockBytes = size_t{64} << 20;

// A kept block of at least nAtLeast bytes (the smallest there is) and its size
// in *pnBytes, or null when none is.  Its bytes are what it last held.
char* TakePageBlock(int nAtLeast, int* pnBytes);
// Whether a kept block of at least nAtLeast bytes waits to be taken.
bool HavePageBlock(int nAtLeast);
// Keeps pBlock (from malloc, nBytes long) for use again, or frees it when it
// is small or the bound is reached.
void GiveBackPageBlock(char* pBlock, int nBytes);
// Frees every kept block.
void FreeKeptPageBlocks();
// The bytes of the blocks kept.
size_t KeptPageBlockBytes();
