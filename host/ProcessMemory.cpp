#include "host/ProcessMemory.h"

#include <climits>  // also defines __GLIBC__ under the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kvhost {

void SetUpProcessMemory(MemoryUse use) {
#if defined(__GLIBC__)
    // Large blocks from the heap rather than from mappings of their own (which are handed back when
    // freed), and no trimming of the heap's free top.
    mallopt(M_MMAP_THRESHOLD, INT_MAX);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // Threads started afresh by each parallel loop would otherwise take whichever heap is free, so
    // storage freed in one heap is not the storage the next evaluation's threads allocate from.
    if (use == MemoryUse::Editing) mallopt(M_ARENA_MAX, 1);
#else
    (void)use;
#endif
}

}  // namespace kvhost
