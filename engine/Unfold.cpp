/*
 * Moves the UV coordinates of single faces in a map channel by merging the map vertices two faces
 * hold at a shared mesh vertex or edge, transforming every map vertex of a face, and unfolding a
 * face next to a neighbour through the UV frames both faces build on their shared edge. A missing
 * channel or an out-of-range index leaves the map as it was.
 */
#include "engine/Unfold.h"

#include "engine/FaceFrame.h"
#include "engine/Geometry.h"

#include <cmath>

namespace {

// The map vertex of a face's corner at a mesh vertex, or -1.
int CornerMapVert(const MNMesh& mesh, const MNMap& map, int face, int vertex) {
    if (face < 0 || face >= map.FNum()) return -1;
    const int c = FaceVertexIndex(mesh, face, vertex);
    const MNMapFace& mf = map.f[face];
    // The corner must lie within both the face's degree and its tv list, and the map vertex it
    // names must lie within the map.
    if (c < 0 || c >= mf.deg || c >= static_cast<int>(mf.tv.size())) return -1;
    const int t = mf.tv[c];
    return t >= 0 && t < map.VNum() ? t : -1;
}

}  // namespace

const Matrix3& EdgeMirror() {
    // Built on first use. A local static is initialized exactly once, even across threads.
    static const Matrix3 S = [] {
        Matrix3 m;
        m.Scale(Point3(1.0f, -1.0f, 1.0f), false);
        return m;
    }();
    return S;
}

void MergeUVVert(MNMap& map, int a, int b, bool copyOnly) {
    if (a < 0 || b < 0 || a >= map.VNum() || b >= map.VNum()) return;
    // The mean is stored in a first and then copied to b, so a=(0,0,0) and b=(2,0,0) both end at
    // (1,0,0).
    if (!copyOnly) map.v[a] = (map.v[a] + map.v[b]) * 0.5f;
    map.v[b] = map.v[a];
}

void WeldFaceCorner(MNMesh& mesh, int channel, int A, int B, int vertex, bool copyOnly) {
    MNMap* map = mesh.M(channel);
    if (!map) return;
    const int a = CornerMapVert(mesh, *map, A, vertex);
    const int b = CornerMapVert(mesh, *map, B, vertex);
    if (a >= 0 && b >= 0) MergeUVVert(*map, a, b, copyOnly);
}

void WeldSharedEdge(MNMesh& mesh, int channel, int A, int B, int edge, bool copyOnly) {
    if (edge < 0 || edge >= mesh.ENum()) return;
    WeldFaceCorner(mesh, channel, A, B, mesh.e[edge].v1, copyOnly);
    WeldFaceCorner(mesh, channel, A, B, mesh.e[edge].v2, copyOnly);
}

void TransformUVFace(MNMap& map, int face, const Matrix3& m) {
    if (face < 0 || face >= map.FNum()) return;
    const MNMapFace& mf = map.f[face];
    for (int c = 0; c < mf.deg && c < static_cast<int>(mf.tv.size()); ++c) {
        const int t = mf.tv[c];
        if (t >= 0 && t < map.VNum()) map.v[t] = map.v[t] * m;
    }
}

int UnfoldFace(MNMesh& mesh, int channel, int F, int G) {
    const int edge = SharedEdge(mesh, F, G);
    if (edge < 0) return -1;
    UnfoldFaceAcross(mesh, channel, F, G, edge);
    return edge;
}

void UnfoldFaceAcross(MNMesh& mesh, int channel, int F, int G, int edge) {
    MNMap* map = mesh.M(channel);
    if (!map) return;
    // Both frames start from the same end of the edge, so their first axes run along it the same
    // way.
    const int start = mesh.e[edge].v1;
    const Matrix3 MF = FaceUVFrame(mesh, channel, F, edge, start);
    const Matrix3 MG = FaceUVFrame(mesh, channel, G, edge, start);
    // A frame without three independent axes cannot place the face: it stays where it is.
    if (IsDegenerateFrame(MF) || IsDegenerateFrame(MG)) return;
    // With points as rows (v * m), each of G's coordinates enters G's frame through Inverse(MG),
    // flips to the edge's far side, and leaves through F's frame.
    const Matrix3 T = Inverse(MG) * EdgeMirror() * MF;
    if (IsDegenerateFrame(T)) return;
    TransformUVFace(*map, G, T);
}
