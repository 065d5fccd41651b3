#include "host/ProcessMemory.h"

#include <climits>  // also defines __GLIBC__ under the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kvhost {

void SetUpProcessMemory() {
#if defined(__GLIBC__)
    // Large blocks from the heap rather than from mappings of their own (which are handed back when
    // freed), and no trimming of the heap's free top.
    mallopt(M_MMAP_THRESHOLD, INT_MAX);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

}  // namespace kvhost
