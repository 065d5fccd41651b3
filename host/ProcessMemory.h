// How the host's process uses memory, set once at start-up, before the first large allocation.
#pragma once

namespace kvhost {

// What the process is about to do: one evaluation (`kelvane map`) or an editing session that
// evaluates a mesh of the same size again and again.
enum class MemoryUse { OneRun, Editing };

// Keeps the memory the process frees in its heap, for the next allocations, instead of handing
// large blocks back to the system: storage handed back comes back as fresh pages, each faulted in
// at its first write. For editing the worker threads also share one heap, so that what one
// evaluation's threads freed is what the next evaluation's threads take. Call it before any thread
// is started.
void SetUpProcessMemory(MemoryUse use);

}  // namespace kvhost
