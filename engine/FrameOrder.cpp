#include "engine/FrameOrder.h"

#include "engine/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

namespace {
bool EdgeSelected(const MNMesh& mesh, const FaceFrame& f) {
    return f.edge >= 0 && f.edge < mesh.ENum() && mesh.e[f.edge].GetFlag(MN_SEL);
}

// Below this many positions a comparison sort is as quick as counting.
constexpr std::ptrdiff_t kRadixMin = 4096;

// Whether pred(i) holds for any i in begin .. end - 1: the range split over a few threads.
template <class Pred>
bool AnyOf(std::ptrdiff_t begin, std::ptrdiff_t end, Pred pred) {
    std::atomic<bool> found{false};
    ParallelFor(static_cast<int>(end - begin), [&](int b, int e) {
        for (int i = b; i < e && !found.load(std::memory_order_relaxed); ++i)
            if (pred(begin + i)) {
                found = true;
                break;
            }
    }, 131072);
    return found;
}

// Stable sort of positions by an unsigned key, ascending: the key and the position are packed in
// one word and counted 11 bits at a time from the lowest; a digit every word shares is skipped,
// and positions already in order are left as they are.
template <class KeyOf>
void StableRadixSort(std::vector<int>::iterator first, std::vector<int>::iterator last, KeyOf keyOf) {
    if (!AnyOf(1, last - first, [&](std::ptrdiff_t i) { return keyOf(first[i]) < keyOf(first[i - 1]); })) return;
    const size_t n = static_cast<size_t>(last - first);
    std::vector<std::uint64_t> a(n), b;
    for (size_t i = 0; i < n; ++i)
        a[i] = (std::uint64_t{keyOf(first[i])} << 32) | static_cast<std::uint32_t>(first[i]);
    for (int shift = 32; shift < 64; shift += 11) {
        std::vector<size_t> count(2048, 0);
        for (std::uint64_t v : a) ++count[(v >> shift) & 2047];
        if (count[(a[0] >> shift) & 2047] == n) continue;
        b.resize(n);
        size_t sum = 0;
        for (size_t& c : count) sum += std::exchange(c, sum);
        for (std::uint64_t v : a) b[count[(v >> shift) & 2047]++] = v;
        a.swap(b);
    }
    for (size_t i = 0; i < n; ++i) first[i] = static_cast<int>(static_cast<std::uint32_t>(a[i]));
}

// An unsigned key in the order of the lengths (-0 and +0 alike); lengths must not be NaN.
std::uint32_t AscendingLengthKey(float f) {
    if (f == 0.0f) f = 0.0f;
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// Stable sort of positions by edge length, longer first for lengthRule 1: counting on the
// lengths' bits when there are many and none is NaN (NaN orders nothing), else comparing.
void SortByLength(const FrameSortKey* k, std::vector<int>::iterator first, std::vector<int>::iterator last,
                  int lengthRule) {
    const bool anyNaN = AnyOf(0, last - first, [&](std::ptrdiff_t i) { return std::isnan(k[first[i]].edgeLength); });
    if (last - first >= kRadixMin && !anyNaN) {
        if (lengthRule == 1)
            StableRadixSort(first, last, [k](int i) { return ~AscendingLengthKey(k[i].edgeLength); });
        else
            StableRadixSort(first, last, [k](int i) { return AscendingLengthKey(k[i].edgeLength); });
    } else if (lengthRule == 1) {
        std::stable_sort(first, last, [k](int a, int b) { return k[a].edgeLength > k[b].edgeLength; });
    } else {
        std::stable_sort(first, last, [k](int a, int b) { return k[a].edgeLength < k[b].edgeLength; });
    }
}
}  // namespace

bool SelectedEdgeFirst(const MNMesh& mesh, const FaceFrame& a, const FaceFrame& b) {
    return EdgeSelected(mesh, a) && !EdgeSelected(mesh, b);
}

bool LoopOrderFirst(const FaceFrame& a, const FaceFrame& b) {
    return a.orderKey >= 0 && (b.orderKey == -1 || b.orderKey > a.orderKey);
}

bool LongerEdgeFirst(const FaceFrame& a, const FaceFrame& b) { return a.edgeLength > b.edgeLength; }
bool ShorterEdgeFirst(const FaceFrame& a, const FaceFrame& b) { return a.edgeLength < b.edgeLength; }

bool TouchesSelectedVertex(const MNMesh& mesh, const FaceFrame& f) {
    if (f.edge < 0 || f.edge >= mesh.ENum()) return false;
    const MNEdge& e = mesh.e[f.edge];
    return mesh.v[e.v1].GetFlag(MN_SEL) || mesh.v[e.v2].GetFlag(MN_SEL);
}

void OrderFrames(const MNMesh& mesh, std::vector<FaceFrame>& frames, bool haveLoopEdges, bool loop, int lengthRule) {
    // The records are large: sort their positions, then move each record once.
    std::vector<int> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    auto by = [&](bool (*before)(const FaceFrame&, const FaceFrame&)) {
        return [&frames, before](int a, int b) { return before(frames[a], frames[b]); };
    };
    if (haveLoopEdges)
        std::stable_sort(order.begin(), order.end(), by(LoopOrderFirst));
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return SelectedEdgeFirst(mesh, frames[a], frames[b]); });
    if (!loop) {
        const auto blockEnd =
            std::find_if(order.begin(), order.end(), [&](int i) { return !EdgeSelected(mesh, frames[i]); });
        auto byLength = by(lengthRule == 1 ? LongerEdgeFirst : ShorterEdgeFirst);
        std::stable_sort(order.begin(), blockEnd, byLength);
        std::stable_sort(blockEnd, order.end(), byLength);
    }
    std::vector<FaceFrame> sorted;
    sorted.reserve(frames.size());
    for (int i : order) sorted.push_back(std::move(frames[i]));
    frames.swap(sorted);
}

void FramePassOrder(const std::vector<FrameSortKey>& keys, bool haveLoopEdges, bool loop, int lengthRule,
                    std::vector<int>& order) {
    // The order of OrderFrames, on the keys: the same stable sorts, or for many keys a stable
    // partition and stable counting sorts that give the same order.
    order.resize(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const FrameSortKey* k = keys.data();
    const bool many = static_cast<std::ptrdiff_t>(order.size()) >= kRadixMin;
    if (haveLoopEdges) {
        // Loop positions ascending, frames without one (key -1) last.
        const bool plainKeys = std::all_of(keys.begin(), keys.end(), [](const FrameSortKey& x) { return x.orderKey >= -1; });
        if (many && plainKeys)
            StableRadixSort(order.begin(), order.end(),
                            [k](int i) { return static_cast<std::uint32_t>(k[i].orderKey); });
        else
            std::stable_sort(order.begin(), order.end(), [k](int a, int b) {
                return k[a].orderKey >= 0 && (k[b].orderKey == -1 || k[b].orderKey > k[a].orderKey);
            });
    } else {
        // Already partitioned (often: no orienting edge selected), the partition leaves it as it is.
        const auto selected = [k](int i) { return k[i].edgeSelected; };
        const int* o = order.data();
        if (AnyOf(1, static_cast<std::ptrdiff_t>(order.size()),
                  [&](std::ptrdiff_t i) { return k[o[i]].edgeSelected && !k[o[i - 1]].edgeSelected; }))
            std::stable_partition(order.begin(), order.end(), selected);
    }
    if (loop) return;
    const auto blockEnd = std::find_if(order.begin(), order.end(), [k](int i) { return !k[i].edgeSelected; });
    SortByLength(k, order.begin(), blockEnd, lengthRule);
    SortByLength(k, blockEnd, order.end(), lengthRule);
}

void MoveGlobalFrameFirst(const MNMesh& mesh, std::vector<FaceFrame>& frames) {
    const auto it =
        std::find_if(frames.begin(), frames.end(), [&](const FaceFrame& f) { return TouchesSelectedVertex(mesh, f); });
    if (it != frames.end()) std::rotate(frames.begin(), it, it + 1);
}
