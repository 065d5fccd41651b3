/*
 * Lays out the faces of a grouping pass's groups as slots and does their per-face projection work
 * on threads. BoxGroupSlots must run first, once slots.start and slots.frame are set: it fills
 * face, group, slotOfFace, box and corners, which FoldGroupBox and MapGroupSlots then read.
 * MapGroupSlots first hands out map vertex numbers serially, then writes them per face. Each
 * thread writes only the entries of its own slots or faces.
 */
#include "engine/GroupSlots.h"

#include "engine/MeshFlags.h"
#include "engine/ParallelFor.h"

#include <algorithm>
#include <limits>

namespace {

// The group of slot s.
int GroupOf(const GroupSlots& slots, int s) {
    // upper_bound finds the first start above s, so one less is the last group starting at or
    // before s; with start {0,3,3,5} and s 3 that is group 2, past the empty group 1.
    return static_cast<int>(std::upper_bound(slots.start.begin(), slots.start.end(), s) - slots.start.begin()) - 1;
}

}  // namespace

void BoxGroupSlots(const MNMesh& mesh, const std::vector<FaceFrame>& frames, GroupSlots& slots, int minPerThread) {
    const int n = static_cast<int>(slots.frame.size());
    slots.box.resize(static_cast<size_t>(n));
    slots.corners.resize(static_cast<size_t>(n));
    slots.face.resize(static_cast<size_t>(n));
    slots.group.resize(static_cast<size_t>(n));
    slots.slotOfFace.assign(static_cast<size_t>(mesh.FNum()), -1);
    constexpr float inf = std::numeric_limits<float>::infinity();
    ParallelFor(
        n,
        [&](int begin, int end) {
            // The chunk's first group comes from a binary search; after that the loop below walks
            // forward as s crosses group ends, and its while skips empty groups.
            int g = GroupOf(slots, begin);
            for (int s = begin; s < end; ++s) {
                while (slots.start[g + 1] <= s) ++g;
                // The group's first slot is its leader, so every face of a group is boxed in the
                // leader's frame.
                const Matrix3& tm = frames[slots.frame[slots.start[g]]].frameInv;
                const int face = frames[slots.frame[s]].face;
                slots.face[s] = face;
                slots.group[s] = g;
                slots.slotOfFace[face] = s;
                const MNFace& fc = mesh.f[face];
                // An inverted, infinite box: a face with no corners leaves it unchanged, so
                // folding it widens nothing. The strict compares keep the first of equal extremes
                // and never take a NaN coordinate, since any compare with NaN is false.
                Point3 min(inf, inf, 0.0f), max(-inf, -inf, 0.0f);
                for (int v : fc.vtx) {
                    const Point3 p = mesh.P(v) * tm;
                    if (min.x > p.x) min.x = p.x;
                    if (min.y > p.y) min.y = p.y;
                    if (p.x > max.x) max.x = p.x;
                    if (p.y > max.y) max.y = p.y;
                }
                slots.box[s] = {min.x, min.y, max.x, max.y};
                // The -1 for a dead face keeps MapGroupSlots from giving it map vertices.
                slots.corners[s] = fc.GetFlag(MN_DEAD) ? -1 : fc.deg;
            }
        },
        minPerThread);
}

void FoldGroupBox(const GroupSlots& slots, int g, Point3& min, Point3& max) {
    // Boxes are folded in slot order with the same strict compares as BoxGroupSlots, so an empty
    // box adds nothing.
    for (int s = slots.start[g]; s < slots.start[g + 1]; ++s) {
        const GroupSlots::Box& b = slots.box[s];
        if (min.x > b.minX) min.x = b.minX;
        if (min.y > b.minY) min.y = b.minY;
        if (b.maxX > max.x) max.x = b.maxX;
        if (b.maxY > max.y) max.y = b.maxY;
    }
}

void MapGroupSlots(MNMesh& mesh, MNMap& map, GroupSlots& slots,
                   const std::vector<UVWMapper>& mappers, const std::vector<char>& mapped, int minPerThread) {
    const int groups = static_cast<int>(mapped.size()), n = static_cast<int>(slots.frame.size());
    slots.firstVert.assign(static_cast<size_t>(n), -1);
    // New vertices go after the map's existing ones. With 10 vertices and mapped slots of 4 and 3
    // corners, firstVert becomes 10 and 14, and total 17.
    size_t total = map.v.size();
    for (int g = 0; g < groups; ++g) {
        if (!mapped[g]) continue;
        for (int s = slots.start[g]; s < slots.start[g + 1]; ++s) {
            if (slots.corners[s] < 0) continue;
            slots.firstVert[s] = static_cast<int>(total);
            total += static_cast<size_t>(slots.corners[s]);
        }
    }
    // The map is sized once, before the threads start, so no thread reallocates it while others
    // write into it.
    map.v.resize(total);
    // The faces are visited in mesh order, which reads the mesh and the map faces in order; each
    // writes the vertices of its own slot.
    ParallelFor(
        mesh.FNum(),
        [&](int begin, int end) {
            for (int face = begin; face < end; ++face) {
                const int s = slots.slotOfFace[face];
                if (s < 0) continue;
                MNFace& fc = mesh.f[face];
                // Every slot has a face of its own, so each thread marks only its own faces.
                fc.SetFlag(MESH_DONE);
                const int first = slots.firstVert[s];
                if (first < 0) continue;
                MNMapFace& mf = map.f[face];
                // This trusts that fc.deg still equals the corners count taken when the slot was
                // boxed.
                mf.deg = fc.deg;
                mf.tv.resize(static_cast<size_t>(fc.deg));
                const UVWMapper& mapper = mappers[slots.group[s]];
                for (int c = 0; c < fc.deg; ++c) {
                    mf.tv[c] = first + c;
                    map.v[static_cast<size_t>(first + c)] = mapper.MapPoint(mesh.P(fc.vtx[c]));
                }
            }
        },
        minPerThread);
}
