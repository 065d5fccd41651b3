// How the host's process uses memory, set once at start-up, before the first large allocation.
#pragma once

namespace kvhost {

// Keeps the memory the process frees in its heap, for the next allocations, instead of handing
// large blocks back to the system: an editing session evaluates a mesh of the same size again and
// again, and storage handed back comes back as fresh pages, each faulted in at its first write.
void SetUpProcessMemory();

}  // namespace kvhost
