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

namespace {

// The frame of the face a link unfolds next to, taken from the current coordinates, with the
// coordinates it was read from: it holds for as long as they stay the same.
struct FromFrame {
    Matrix3 frame;
    Point3 a, b, t;
};

void TakeFromFrame(const UVVert* v, const UVFrameCorners& c, FromFrame& out) {
    if (c.a < 0) {
        out.frame = Matrix3();
        return;
    }
    out.a = v[c.a];
    out.b = v[c.b];
    out.t = v[c.t];
    out.frame = UVFrameAt(v, c);
}

bool FromFrameHolds(const UVVert* v, const UVFrameCorners& c, const FromFrame& f) {
    return c.a < 0 || (SameBits(f.a, v[c.a]) && SameBits(f.b, v[c.b]) && SameBits(f.t, v[c.t]));
}

// The rest of FinishUnfold, given the frame of the face unfolded next to.
void FinishWithFromFrame(MNMap& map, int face, UnfoldPrep& p, const Matrix3& MF) {
    const UVVert* v = map.v.data();
    if (p.face.a >= 0 && !(SameBits(p.a, v[p.face.a]) && SameBits(p.b, v[p.face.b]) && SameBits(p.t, v[p.face.t])))
        TakeFaceFrame(v, p);
    if (p.degenerate) return;
    if (IsDegenerateFrame(MF)) return;
    const Matrix3 T = p.inverseS * MF;
    if (IsDegenerateFrame(T)) return;
    TransformUVFace(map, face, T);
}

}  // namespace

void FinishUnfold(MNMap& map, int face, UnfoldPrep& p) {
    FinishWithFromFrame(map, face, p, UVFrameAt(map, p.from));
}

namespace {

// FinishUnfold for count prepared links in order. Kept out of line: inlined into the block loop,
// the two frames' work overlapped less.
[[gnu::noinline]] void FinishUnfolds(MNMap& map, const UnfoldLink* links, UnfoldPrep* prep, size_t count) {
    // Each link's frame of the face it unfolds next to is taken one link early, before the link
    // ahead of it moves its face, so that the two frames' long chains of roots and divisions run
    // side by side; when that move changed what the frame was read from, it is taken again.
    FromFrame frames[2];
    if (count > 0) TakeFromFrame(map.v.data(), prep[0].from, frames[0]);
    for (size_t i = 0; i < count; ++i) {
        FromFrame& cur = frames[i & 1];
        const UVVert* v = map.v.data();
        if (!FromFrameHolds(v, prep[i].from, cur)) TakeFromFrame(v, prep[i].from, cur);
        if (i + 1 < count) TakeFromFrame(v, prep[i + 1].from, frames[(i + 1) & 1]);
        FinishWithFromFrame(map, links[i].face, prep[i], cur.frame);
    }
}

}  // namespace

const UVVert* CopyCoords(const MNMap& map, UnfilledRoom<UVVert>& out) {
    UVVert* to = out.Get(map.v.size());
    const UVVert* from = map.v.data();
    ParallelFor(map.VNum(), [&](int begin, int end) { std::copy(from + begin, from + end, to + begin); }, 262144);
    return to;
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
    if (most > block) coords = CopyCoords(*map, scratch.coords);
    UnfoldPrep* preps[2] = {scratch.prep[0].Get(std::min(block, most)), scratch.prep[1].Get(std::min(block, most))};
    InBlocksPreparedAhead(
        available,
        [&](int buffer, size_t first, size_t count) {
            UnfoldPrep* prep = preps[buffer];
            ParallelFor(static_cast<int>(count), [&](int begin, int end) {
                for (int i = begin; i < end; ++i) PrepareUnfold(mesh, *map, coords, links[first + i], prep[i]);
            }, kUnfoldPerThread);
        },
        [&](int buffer, size_t first, size_t count) {
            FinishUnfolds(*map, links + first, preps[buffer], count);
        },
        block);
}
