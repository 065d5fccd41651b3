#include "engine/UnfoldAhead.h"

#include "engine/FaceFrame.h"
#include "engine/Geometry.h"
#include "engine/ParallelFor.h"

#include <cmath>
#include <cstring>

namespace {

bool SameBits(const Point3& p, const Point3& q) { return std::memcmp(&p, &q, sizeof(Point3)) == 0; }

}  // namespace

namespace {

// The moved face's frame, its inverse times the mirror, and the coordinates it was read from.
void TakeFaceFrame(const UVVert* coords, UnfoldPrep& p) {
    const Matrix3 MG = UVFrameAt(coords, p.face);
    if (p.face.a >= 0) {
        p.a = coords[p.face.a];
        p.b = coords[p.face.b];
        p.t = coords[p.face.t];
    }
    p.degenerate = IsDegenerateFrame(MG);
    if (!p.degenerate) p.inverseS = Inverse(MG) * EdgeMirror();
}

}  // namespace

void PrepareUnfold(const MNMesh& mesh, const MNMap& map, const UVVert* coords, const UnfoldLink& l, UnfoldPrep& p) {
    const int start = mesh.e[l.edge].v1;
    p.from = FindUVFrameCorners(mesh, map, l.from, l.edge, start);
    p.face = FindUVFrameCorners(mesh, map, l.face, l.edge, start);
    TakeFaceFrame(coords, p);
}

void FinishUnfold(MNMap& map, int face, UnfoldPrep& p) {
    const UVVert* v = map.v.data();
    if (p.face.a >= 0 && !(SameBits(p.a, v[p.face.a]) && SameBits(p.b, v[p.face.b]) && SameBits(p.t, v[p.face.t])))
        TakeFaceFrame(v, p);
    if (p.degenerate) return;
    const Matrix3 MF = UVFrameAt(map, p.from);
    if (IsDegenerateFrame(MF)) return;
    const Matrix3 T = p.inverseS * MF;
    if (IsDegenerateFrame(T)) return;
    TransformUVFace(map, face, T);
}

void CopyCoords(const MNMap& map, std::vector<UVVert>& out) {
    out.resize(map.v.size());
    ParallelFor(map.VNum(), [&](int begin, int end) {
        std::copy(map.v.begin() + begin, map.v.begin() + end, out.begin() + begin);
    }, 262144);
}

void UnfoldInOrder(MNMesh& mesh, int channel, const std::vector<UnfoldLink>& links, UnfoldScratch& scratch) {
    UnfoldInOrder(mesh, channel, links.data(), [&links](size_t n) { return std::min(n, links.size()); },
                  links.size(), scratch);
}

void UnfoldInOrder(MNMesh& mesh, int channel, const UnfoldLink* links, const std::function<size_t(size_t)>& available,
                   size_t most, UnfoldScratch& scratch, size_t block) {
    MNMap* map = mesh.M(channel);
    if (!map) return;
    // With more than one block, the next block is prepared while this one is made: it reads a copy
    // of the coordinates, and what moved since is taken again when its turn comes.
    const UVVert* coords = map->v.data();
    if (most > block) {
        CopyCoords(*map, scratch.coords);
        coords = scratch.coords.data();
    }
    for (std::vector<UnfoldPrep>& prep : scratch.prep) prep.resize(std::min(block, most));
    InBlocksPreparedAhead(
        available,
        [&](int buffer, size_t first, size_t count) {
            std::vector<UnfoldPrep>& prep = scratch.prep[buffer];
            ParallelFor(static_cast<int>(count), [&](int begin, int end) {
                for (int i = begin; i < end; ++i) PrepareUnfold(mesh, *map, coords, links[first + i], prep[i]);
            }, kUnfoldPerThread);
        },
        [&](int buffer, size_t first, size_t count) {
            std::vector<UnfoldPrep>& prep = scratch.prep[buffer];
            for (size_t i = 0; i < count; ++i) FinishUnfold(*map, links[first + i].face, prep[i]);
        },
        block);
}
