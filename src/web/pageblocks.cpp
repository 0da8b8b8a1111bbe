// Large blocks of page text, used again; see pageblocks.h.
#include "web/pageblocks.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace {

struct SKeptBlocks {
    std::mutex mutex;
    std::vector<std::pair<char*, int>> aBlocks;
    size_t nBytes = 0;
};

// Never destroyed: a buffer freed while the process ends may still give a
// block back.
SKeptBlocks& Kept() {
    static SKeptBlocks* const pKept = new SKeptBlocks;
    return *pKept;
}

// The smallest kept block of at least nAtLeast bytes, or the count of blocks
// when none is; under the mutex.
size_t SmallestFitting(const SKeptBlocks& kept, int nAtLeast) {
    size_t nBest = kept.aBlocks.size();
    for (size_t i = 0; i < kept.aBlocks.size(); ++i) {
        const int nBytes = kept.aBlocks[i].second;
        if (nBytes >= nAtLeast && (nBest == kept.aBlocks.size() || nBytes < kept.aBlocks[nBest].second)) nBest = i;
    }
    return nBest;
}

}  // namespace

char* TakePageBlock(int nAtLeast, int* pnBytes) {
    SKeptBlocks& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.mutex);
    const size_t nBest = SmallestFitting(kept, nAtLeast);
    if (nBest == kept.aBlocks.size()) return nullptr;
    const auto block = kept.aBlocks[nBest];
    kept.aBlocks[nBest] = kept.aBlocks.back();
    kept.aBlocks.pop_back();
    kept.nBytes -= static_cast<size_t>(block.second);
    *pnBytes = block.second;
    return block.first;
}

bool HavePageBlock(int nAtLeast) {
    SKeptBlocks& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.mutex);
    return SmallestFitting(kept, nAtLeast) != kept.aBlocks.size();
}

void GiveBackPageBlock(char* pBlock, int nBytes) {
    if (pBlock == nullptr) return;
    if (nBytes >= kLeastKeptPageBlock) {
        // The returner frees the kept blocks first whenever it runs.
        static const bool bHooked = (BeforeFreeMemoryReturns(&FreeKeptPageBlocks), true);
        (void)bHooked;
        SKeptBlocks& kept = Kept();
        bool bKept = false;
        {
            const std::lock_guard<std::mutex> guard(kept.mutex);
            if (kept.nBytes + static_cast<size_t>(nBytes) <= kMostKeptPageBlockBytes) {
                try {
                    kept.aBlocks.emplace_back(pBlock, nBytes);
                    kept.nBytes += static_cast<size_t>(nBytes);
                    bKept = true;
                } catch (const std::bad_alloc&) {
                    // No room to note it: it is freed instead.
                }
            }
        }
        if (bKept) {
            // Kept only while pages that need them come: once they stop, the
            // blocks go back to the system with the heap's free memory.
            ReturnFreeMemorySoon();
            return;
        }
    }
    free(pBlock);
}

void FreeKeptPageBlocks() {
    std::vector<std::pair<char*, int>> aBlocks;
    {
        SKeptBlocks& kept = Kept();
        const std::lock_guard<std::mutex> guard(kept.mutex);
        aBlocks.swap(kept.aBlocks);
        kept.nBytes = 0;
    }
    for (const auto& block : aBlocks) free(block.first);
}

size_t KeptPageBlockBytes() {
    SKeptBlocks& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.mutex);
    return kept.nBytes;
}
