// The chain mapping pass: every chain laid out in the map channel, each face unfolded next to
// the one before it, turned for alignment, moved by its element transform and, with "Weld",
// snapped onto the face before it.
#include "engine/EvalScratch.h"
#include "engine/FaceFrame.h"
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "engine/ParallelFor.h"
#include "engine/UnfoldAhead.h"

#include <algorithm>
#include <cmath>

namespace {

bool FaceInMesh(const MNMesh& mesh, int f) { return f >= 0 && f < mesh.FNum(); }

// Whether an element's face can be placed in a frame at (edge, vertex): arguments outside the
// mesh give the identity frame (the transform then acts straight in UV); a start vertex that is
// not an end of the edge gives none, and the face stays where the projection or unfold put it.
bool FrameDefined(const MNMesh& mesh, int edge, int vertex) {
    if (edge < 0 || vertex < 0 || edge >= mesh.ENum() || vertex >= mesh.VNum()) return true;
    return mesh.e[edge].v1 == vertex || mesh.e[edge].v2 == vertex;
}

// The coordinate of a face's corner at a mesh vertex; false when the face lacks the vertex.
bool CornerCoord(const MNMesh& mesh, const MNMap& map, int face, int vertex, Point3& out) {
    if (vertex < 0 || face >= map.FNum()) return false;
    const int c = FaceVertexIndex(mesh, face, vertex);
    const MNMapFace& mf = map.f[face];
    if (c < 0 || c >= mf.deg || c >= static_cast<int>(mf.tv.size())) return false;
    const int t = mf.tv[c];
    if (t < 0 || t >= map.VNum()) return false;
    out = map.v[t];
    return true;
}

// The far end of a face's other edge at v: its coordinate on the face's map face.
bool SideCoord(const MNMesh& mesh, const MNMap& map, int face, int f, int v, Point3& out) {
    const int e = OtherEdgeAtVertex(mesh, face, f, v);
    if (e < 0) return false;
    return CornerCoord(mesh, map, face, OtherEdgeVertex(mesh, e, v), out);
}

Point3 Flat(const Point3& p) { return Point3(p.x, p.y, 0.0f); }

// The rotation, in cur's frame M, that turns cur's side or entry edge onto its reference.
Matrix3 AlignmentRotation(const MNMesh& mesh, const MNMap& map, const ChainElement& prev, const ChainElement& cur,
                          int f, const Matrix3& M) {
    const int V = cur.vertex, W = OtherEdgeVertex(mesh, f, V);
    Point3 O, P, S, E;
    if (!CornerCoord(mesh, map, cur.face, V, O) || !SideCoord(mesh, map, prev.face, f, V, P) ||
        !SideCoord(mesh, map, cur.face, f, V, S) || !CornerCoord(mesh, map, cur.face, W, E))
        return Matrix3();
    const Point3 back = Normalize(Flat(P - O));
    const Point3 side = Normalize(Flat(S - O));
    const Point3 shared = Normalize(Flat(E - O));
    Point3 r, t;
    if (cur.flags & ELEM_ALIGN_SIDE_U) {
        r = Normalize(Point3(side.x, 0.0f, 0.0f));
        t = side;
    } else if (cur.flags & ELEM_ALIGN_SIDE_V) {
        r = Normalize(Point3(0.0f, side.y, 0.0f));
        t = side;
    } else if (cur.flags & ELEM_ALIGN_SHARED_U) {
        r = Normalize(Point3(shared.x, 0.0f, 0.0f));
        t = shared;
    } else if (cur.flags & ELEM_ALIGN_SHARED_V) {
        r = Normalize(Point3(0.0f, shared.y, 0.0f));
        t = shared;
    } else {
        r = -back;
        t = side;
    }
    const float dot = r % t;
    Matrix3 R;
    if (static_cast<double>(1.0f - std::fabs(dot)) > 0.0001) {
        float a = std::acos(dot);
        if ((r ^ t).z < 0.0f) a = -a;
        if (M[2].z > 0.0f) a = -a;
        R.RotateZ(a);
    }
    return R;
}

// The chain's first face takes its element's transform, in its own frame, before the next face
// is laid beside it.
void TransformFirstFace(const MNMesh& mesh, MNMap& map, int channel, const ChainElement& first) {
    if (!FaceInMesh(mesh, first.face) || !FrameDefined(mesh, first.edge, first.vertex)) return;
    const Matrix3 M0 = FaceUVFrame(mesh, channel, first.face, first.edge, first.vertex);
    if (!IsDegenerateFrame(M0)) TransformUVFace(map, first.face, Inverse(M0) * first.GetTM() * M0);
}

// Marks the faces of a step done and answers whether it is laid out: both faces in the mesh and
// the later one not laid out yet.
bool TakeStep(MNMesh& mesh, const ChainElement& prev, const ChainElement& cur) {
    if (!FaceInMesh(mesh, prev.face) || !FaceInMesh(mesh, cur.face)) return false;
    if (mesh.f[cur.face].GetFlag(MESH_DONE)) return false;
    mesh.f[prev.face].SetFlag(MESH_DONE);
    mesh.f[cur.face].SetFlag(MESH_DONE);
    return true;
}

}  // namespace

void Kelvane::LayOutChain(MNMesh& mesh, const Chain& chain) {
    MNMap* map = mesh.M(mapCh);
    for (int i = 1; i < chain.Count(); ++i) {
        const ChainElement& prev = *chain.elements[i - 1];
        const ChainElement& cur = *chain.elements[i];
        if (i == 1) TransformFirstFace(mesh, *map, mapCh, prev);
        if (!TakeStep(mesh, prev, cur)) continue;
        const int f = UnfoldFace(mesh, mapCh, prev.face, cur.face);
        if (f < 0 || cur.vertex == -1) continue;
        if (FrameDefined(mesh, f, cur.vertex)) {
            const Matrix3 M = FaceUVFrame(mesh, mapCh, cur.face, f, cur.vertex);
            if (!IsDegenerateFrame(M)) {
                const Matrix3 R =
                    (cur.flags & ELEM_ALIGN) ? AlignmentRotation(mesh, *map, prev, cur, f, M) : Matrix3();
                TransformUVFace(*map, cur.face, Inverse(M) * (cur.GetTM() * R) * M);
            }
        }
        if (weld) WeldSharedEdge(mesh, mapCh, prev.face, cur.face, f, true);
    }
}

void Kelvane::LayOutChainPrepared(MNMesh& mesh, const Chain& chain) {
    MNMap* map = mesh.M(mapCh);
    // Of each element, ahead and on several threads: the edge it shares with the element before
    // it, its unfold across that edge, the corners of its own frame and its transform. What
    // depends on the coordinates an earlier element moves is checked or made in turn. With more
    // than one block, the next block is prepared while this one is laid out, from a copy of the
    // coordinates.
    EvalScratch& sc = Scratch();
    const size_t steps = static_cast<size_t>(std::max(chain.Count() - 1, 0));
    const size_t block = unfoldBlock > 0 ? static_cast<size_t>(unfoldBlock) : kUnfoldBlock;
    const UVVert* coords = map->v.data();
    if (steps > block) coords = CopyCoords(*map, sc.floodUnfold.coords);
    for (std::vector<EvalScratch::ChainPrep>& prep : sc.chainPrep) prep.resize(std::min(block, steps));
    auto prepare = [&](int buffer, size_t first, size_t count) {
        std::vector<EvalScratch::ChainPrep>& prep = sc.chainPrep[buffer];
        ParallelFor(static_cast<int>(count), [&](int begin, int end) {
            for (int j = begin; j < end; ++j) {
                const size_t i = first + static_cast<size_t>(j) + 1;
                const ChainElement& prev = *chain.elements[i - 1];
                const ChainElement& cur = *chain.elements[i];
                EvalScratch::ChainPrep& p = prep[j];
                p.edge = -1;
                if (!FaceInMesh(mesh, prev.face) || !FaceInMesh(mesh, cur.face)) continue;
                p.edge = SharedEdge(mesh, prev.face, cur.face);
                if (p.edge < 0) continue;
                PrepareUnfold(mesh, *map, coords, {prev.face, cur.face, p.edge}, p.unfold);
                if (cur.vertex == -1 || !FrameDefined(mesh, p.edge, cur.vertex)) continue;
                p.at = FindUVFrameCorners(mesh, *map, cur.face, p.edge, cur.vertex);
                p.tm = cur.GetTM();
                if (!(cur.flags & ELEM_ALIGN)) p.tm = p.tm * Matrix3();
            }
        }, kUnfoldPerThread);
    };
    auto finish = [&](int buffer, size_t first, size_t count) {
        std::vector<EvalScratch::ChainPrep>& prep = sc.chainPrep[buffer];
        for (size_t j = 0; j < count; ++j) {
            const size_t i = first + j + 1;
            const ChainElement& prev = *chain.elements[i - 1];
            const ChainElement& cur = *chain.elements[i];
            if (i == 1) TransformFirstFace(mesh, *map, mapCh, prev);
            if (!TakeStep(mesh, prev, cur)) continue;
            EvalScratch::ChainPrep& p = prep[j];
            const int f = p.edge;
            if (f < 0) continue;
            FinishUnfold(*map, cur.face, p.unfold);
            if (cur.vertex == -1) continue;
            if (FrameDefined(mesh, f, cur.vertex)) {
                const Matrix3 M = UVFrameAt(*map, p.at);
                if (!IsDegenerateFrame(M)) {
                    const Matrix3 TR =
                        (cur.flags & ELEM_ALIGN) ? p.tm * AlignmentRotation(mesh, *map, prev, cur, f, M) : p.tm;
                    TransformUVFace(*map, cur.face, Inverse(M) * TR * M);
                }
            }
            if (weld) WeldSharedEdge(mesh, mapCh, prev.face, cur.face, f, true);
        }
    };
    // A chain shorter than a block is prepared and laid out on the calling thread.
    InBlocksPreparedAhead([steps](size_t n) { return std::min(n, steps); }, prepare, finish, block);
}

void Kelvane::ApplyChains(MNMesh& mesh) {
    MNMap* map = mesh.M(mapCh);
    if (!map) return;
    for (int k = 0; k < chains.Count();) {
        Chain* chain = chains.chains[k];
        if (chain->elements.empty()) {
            chains.DeleteChain(k);
            continue;
        }
        if (chain->Count() == 1) {
            ChainElement* e = chain->elements.front();
            bool elsewhere = false;
            for (int j = 0; j < chains.Count(); ++j)
                if (j != k && chains.chains[j]->Contains(e)) elsewhere = true;
            chain->elements.clear();
            chains.DeleteChain(k);
            if (!elsewhere) delete e;
            continue;
        }
        if (literalScans) LayOutChain(mesh, *chain);
        else LayOutChainPrepared(mesh, *chain);
        ++k;
    }
    // Empties the dead faces' map faces too.
    map->CollapseDeadVerts(mesh.f.data(), mesh.FNum());
}
