// Runs a loop whose iterations are independent on a few threads, in contiguous blocks; small
// loops run on the calling thread. Each iteration must write only what belongs to it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// The number of processors, asked once per process: each ask reads a system file.
inline int ProcessorCount() {
    static const int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return count;
}

template <class Fn>
void ParallelFor(int n, Fn fn, int minPerThread = 16384) {
    const int threads = std::min({ProcessorCount(), 8, std::max(1, n / minPerThread)});
    if (threads <= 1) {
        fn(0, n);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    const int block = (n + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int begin = std::min(n, t * block), end = std::min(n, begin + block);
        pool.emplace_back([&fn, begin, end] { fn(begin, end); });
    }
    fn(0, std::min(n, block));
    for (std::thread& th : pool) th.join();
}

// Writes a byte on each page of new storage, on several threads for large storage, so that the
// page faults of a large first write are not all taken on one thread.
inline void TouchPages(void* storage, size_t size) {
    constexpr size_t kPage = 4096;
    auto* bytes = static_cast<unsigned char*>(storage);
    ParallelFor(static_cast<int>(size / kPage), [bytes](int begin, int end) {
        for (int k = begin; k < end; ++k) *static_cast<volatile unsigned char*>(bytes + static_cast<size_t>(k) * kPage) = 0;
    }, 256);
}
