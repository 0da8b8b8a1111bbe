// Handing freed heap memory back to the system; see memory.h.
#include "platform/memory.h"

#include <malloc.h>

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
