// Bounds on what the heap keeps; see memory.h.
#include "platform/memory.h"

#include <malloc.h>
#include <sched.h>

#include <algorithm>

void BoundHeapRetention() {
#if defined(__GLIBC__)
    // By default glibc gives each thread that meets a locked arena a new one,
    // up to eight per core, and moves the size from which blocks are mapped
    // up to whatever block was last freed: after a flood of distinct pages
    // every worker's arena held megabytes of freed page texts.
    cpu_set_t cpus;
    const int nCpus = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 4;
    mallopt(M_ARENA_MAX, std::clamp(nCpus, 2, 8));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
