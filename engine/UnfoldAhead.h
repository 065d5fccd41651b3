// Many unfolds made in order, with what each needs from the moved face alone worked out ahead on
// several threads: the links of a flood, and blocks prepared beside the unfolds of the block before.
#pragma once
#include "engine/FaceFrame.h"
#include "engine/ParallelFor.h"
#include "engine/Unfold.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

// One unfold of a flood: face moved next to from, across their shared edge.
struct UnfoldLink {
    int from, face, edge;
};
// What the unfold of a link needs from the moved face alone, worked out ahead on several threads.
struct UnfoldPrep {
    UVFrameCorners from, face;
    Point3 a, b, t;      // the moved face's coordinates its frame was taken from
    Matrix3 inverseS;    // inverse of that frame times the mirror
    bool degenerate = false;
};
// The part of a link's unfold taken ahead, and the rest made in turn: together the same as
// UnfoldFaceAcross. The preparation reads the map's faces and the given coordinates (the map's
// own, or a copy of them) and writes nothing else, so that many may run at once.
void PrepareUnfold(const MNMesh& mesh, const MNMap& map, const UVVert* coords, const UnfoldLink& l, UnfoldPrep& p);
void FinishUnfold(MNMap& map, int face, UnfoldPrep& p);
// Links prepared at a time, and the fewest a thread takes.
constexpr size_t kUnfoldBlock = 65536;
constexpr int kUnfoldPerThread = 4096;

// Works through items in blocks of `block` items: prepare(buffer, first, count) for a block, then
// finish(buffer, first, count) in order, while the next block is prepared beside it on another
// thread into the other buffer (0 or 1). available(n) waits until n items can be read, or fewer
// when there are no more, and answers how many (at most n). A preparation must not read what
// finish writes, nor allocate (its buffers are sized before). A block shorter than `block` is the
// last: it is finished on the calling thread alone, so short work starts no thread.
template <class Available, class Prepare, class Finish>
void InBlocksPreparedAhead(Available available, Prepare prepare, Finish finish, size_t block = kUnfoldBlock) {
    size_t first = 0, end = available(block);
    if (end == 0) return;
    prepare(0, first, end);
    for (int buffer = 0; end > first; buffer ^= 1) {
        if (end - first < block) {
            finish(buffer, first, end - first);
            return;
        }
        size_t nextEnd = end;
        std::thread ahead([&available, &prepare, &nextEnd, end, buffer, block] {
            nextEnd = available(end + block);
            if (nextEnd > end) prepare(buffer ^ 1, end, nextEnd - end);
        });
        finish(buffer, first, end - first);
        ahead.join();
        first = end;
        end = nextEnd;
    }
}

// Room for items that need no construction, each written before it is read, kept across uses.
// New room gets its pages on several threads instead of being filled on one.
template <class T>
class UnfilledRoom {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // Room for at least n items.
    T* Get(size_t n) {
        if (n > capacity_) {
            bytes_.reset();
            capacity_ = 0;
            bytes_.reset(new std::byte[n * sizeof(T)]);
            capacity_ = n;
            TouchPages(bytes_.get(), n * sizeof(T));
        }
        return reinterpret_cast<T*>(bytes_.get());
    }

private:
    std::unique_ptr<std::byte[]> bytes_;
    size_t capacity_ = 0;
};
// Buffers UnfoldInOrder reuses: two blocks of preparations and the copy of the coordinates the
// preparations read while earlier unfolds move them.
struct UnfoldScratch {
    UnfilledRoom<UnfoldPrep> prep[2];
    UnfilledRoom<UVVert> coords;
};
// A copy of the map's coordinates, made on several threads; answers where it is.
const UVVert* CopyCoords(const MNMap& map, UnfilledRoom<UVVert>& out);
// UnfoldFaceAcross for each link in order, with the same result. A face's own frame is taken
// ahead; when its coordinates have moved since (a map vertex it shares with a face moved before
// it), it is taken again.
void UnfoldInOrder(MNMesh& mesh, int channel, const std::vector<UnfoldLink>& links, UnfoldScratch& scratch);
// The same while the links are still being listed on another thread: available as above, most
// the most links there can be (with more than one block's worth, the preparations read a copy of
// the coordinates).
void UnfoldInOrder(MNMesh& mesh, int channel, const UnfoldLink* links, const std::function<size_t(size_t)>& available,
                   size_t most, UnfoldScratch& scratch, size_t block = kUnfoldBlock);
