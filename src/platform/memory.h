// Handing freed heap memory back to the system.
#pragma once

// Returns the heap's free pages to the system (every allocator arena), so a
// burst of large short-lived buffers does not stay in the resident size.
// Takes a few milliseconds on a large heap: call it outside any lock.
void ReturnFreeMemory();
