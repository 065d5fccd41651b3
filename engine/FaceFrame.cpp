/*
 * Builds the mapping frame of one face. An orienting edge is picked by length or selection and the
 * origin is placed on it by "EdgeCenter". Orthonormal axes come from the edge direction and the
 * direction to the centroid. When the face's map face covers its corners, a matching UV frame is
 * built from the origin, the other end and the first corner off both axes. Build picks the edge
 * and passes it to BuildWithEdge, which calls BuildUVFrame last because that reads originVert,
 * otherVert and frameInv. FindUVFrameCorners finds the UV corners once, and UVFrameAt rebuilds the
 * frame from their current coordinates.
 */
#include "engine/FaceFrame.h"

#include "engine/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

float EdgeLen(const MNMesh& mesh, const MNEdge& e) { return Length(mesh.P(e.v2) - mesh.P(e.v1)); }

// Rows 0 to 2 hold the axes and row 3 the origin, so a frame-local point p maps to mesh space as p
// * m, and frameInv takes it back.
Matrix3 RowsMatrix(const Point3& x, const Point3& y, const Point3& z, const Point3& o) {
    Matrix3 m(false);
    m.SetRow(0, x);
    m.SetRow(1, y);
    m.SetRow(2, z);
    m.SetRow(3, o);
    m.ValidateFlags();
    return m;
}

}  // namespace

int ChooseFaceEdge(const MNMesh& mesh, int face, int lengthRule, bool selectedFirst, Point3& centroid,
                   float& edgeLength) {
    const MNFace& f = mesh.f[face];
    Point3 sum(0.0f, 0.0f, 0.0f);
    for (int v : f.vtx) sum += mesh.P(v);
    // A face with no vertices keeps the zero sum as its centroid.
    centroid = f.deg > 0 ? sum / static_cast<float>(f.deg) : sum;

    int chosen = -1;
    float chosenLen = 0.0f;
    // Ties keep the earliest edge, because only a strictly shorter (rule 0) or longer (rule 1)
    // edge replaces it. For lengths 2, 1, 1 rule 0 picks the second edge. Any other rule keeps the
    // first live edge. With selectedFirst, the first selected live edge wins whatever its length.
    for (int e : f.edg) {
        const MNEdge& ed = mesh.e[e];
        if (ed.GetFlag(MN_DEAD)) continue;
        const float len = EdgeLen(mesh, ed);
        if (selectedFirst && ed.GetFlag(MN_SEL)) {
            chosen = e;
            chosenLen = len;
            break;
        }
        const bool better = chosen < 0 || (lengthRule == 0 && len < chosenLen) || (lengthRule == 1 && len > chosenLen);
        if (better) {
            chosen = e;
            chosenLen = len;
        }
    }
    // A face whose edges are all dead still gets an edge of its own.
    if (chosen < 0 && !f.edg.empty()) {
        chosen = f.edg[0];
        chosenLen = EdgeLen(mesh, mesh.e[chosen]);
    }
    edgeLength = chosenLen;
    return chosen;
}

float ChooseFrameEdge(const MNMesh& mesh, int lengthRule, bool selectedFirst, ChosenEdge& chosen) {
    float length = 0.0f;
    chosen.edge = ChooseFaceEdge(mesh, chosen.face, lengthRule, selectedFirst, chosen.centroid, length);
    chosen.v1 = chosen.edge >= 0 ? mesh.e[chosen.edge].v1 : -1;
    chosen.v2 = chosen.edge >= 0 ? mesh.e[chosen.edge].v2 : -1;
    chosen.normal = mesh.GetFaceNormal(chosen.face, true);
    return length;
}

FaceFrame& FaceFrame::Build(MNMesh& mesh, int faceIndex, int lengthRule, int edgeCenter, bool selectedFirst, int mapCh,
                            int forcedEdge) {
    ChosenEdge chosen;
    chosen.face = faceIndex;
    const float chosenLength = ChooseFrameEdge(mesh, lengthRule, selectedFirst, chosen);
    return BuildWithEdge(mesh, chosen, chosenLength, edgeCenter, mapCh, forcedEdge);
}

FaceFrame& FaceFrame::BuildWithEdge(MNMesh& mesh, const ChosenEdge& chosen, float chosenLength, int edgeCenter,
                                    int mapCh, int forcedEdge, int mapVerts) {
    face = chosen.face;
    orderKey = -1;
    mapChannel = -1;
    uvValid = false;
    centroid = chosen.centroid;
    edgeLength = chosenLength;
    edge = chosen.edge;
    int first = chosen.v1, second = chosen.v2;
    // A forced edge replaces only the edge and its ends; centroid and edgeLength still describe
    // the chosen edge.
    if (forcedEdge >= 0 && forcedEdge < mesh.ENum()) {
        edge = forcedEdge;
        first = mesh.e[edge].v1;
        second = mesh.e[edge].v2;
    }
    if (edge < 0) {
        // A face without edges: a frame at its centroid, never mapped from an edge.
        originVert = otherVert = -1;
        origin = originPos = otherPos = centroid;
        frame = TransMatrix(centroid);
        frameInv = Inverse(frame);
        return *this;
    }
    switch (edgeCenter) {
    case EDGE_CENTER_SECOND:
        originVert = second;
        otherVert = first;
        break;
    case EDGE_CENTER_SELECTED:
        // The second end becomes the origin only when it alone is selected; with both or neither
        // selected the first end is used.
        if (!mesh.v[first].GetFlag(MN_SEL) && mesh.v[second].GetFlag(MN_SEL)) {
            originVert = second;
            otherVert = first;
        } else {
            originVert = first;
            otherVert = second;
        }
        break;
    default:
        originVert = first;
        otherVert = second;
        break;
    }
    originPos = mesh.P(originVert);
    otherPos = mesh.P(otherVert);
    // With MIDDLE the origin moves to the midpoint, but originVert stays the first end and the
    // axes are still measured from originPos.
    origin = edgeCenter == EDGE_CENTER_MIDDLE ? (mesh.P(second) + mesh.P(first)) * 0.5f : originPos;
    normal = chosen.normal;

    // Z = X ^ K is the face normal and Y = Z ^ X lies in the face plane, pointing to the
    // centroid's side of the edge.
    const Point3 X = Normalize(otherPos - originPos);
    const Point3 K = Normalize(centroid - originPos);
    const Point3 Z = Normalize(X ^ K);
    const Point3 Y = Normalize(Z ^ X);
    axisX = X;
    axisY = Y;
    frame = RowsMatrix(X, Y, Z, origin);
    frameInv = Inverse(frame);
    // A channel index at or past MNum leaves mapChannel at -1 and uvValid false.
    if (mapCh < mesh.MNum()) BuildUVFrame(mesh, mapCh, edgeCenter, mapVerts);
    return *this;
}

void FaceFrame::BuildUVFrame(MNMesh& mesh, int mapCh, int edgeCenter, int mapVerts) {
    uvValid = false;
    const MNMap* map = mesh.M(mapCh);
    mapChannel = map ? mapCh : -1;
    if (!map) return;
    // mapVerts only lowers the count. For example, 10 with a 25-vertex channel makes the map read
    // as 10 vertices, so corners indexing 10 or more give no frame.
    const int verts = mapVerts >= 0 ? std::min(mapVerts, map->VNum()) : map->VNum();
    if (face < 0 || face >= map->FNum() || verts == 0) return;
    const MNMapFace& mf = map->f[face];
    const MNFace& f = mesh.f[face];
    // A map face that does not cover the mesh face's corners cannot give a frame.
    if (mf.deg != f.deg || static_cast<int>(mf.tv.size()) < f.deg) return;
    for (int t : mf.tv)
        if (t < 0 || t >= verts) return;

    for (int i = 0; i < mf.deg; ++i) {
        // If a vertex repeats in the face, the last matching corner supplies its UV.
        if (f.vtx[i] == originVert) uvOrigin = map->V(mf.tv[i]);
        if (f.vtx[i] == otherVert) uvOther = map->V(mf.tv[i]);
    }
    uvCenter = edgeCenter == EDGE_CENTER_MIDDLE ? (uvOther + uvOrigin) * 0.5f : uvOrigin;

    thirdVert = -1;
    int thirdCorner = -1;
    for (int i = 0; i < f.deg; ++i) {
        const int v = f.vtx[i];
        if (v == originVert || v == otherVert) continue;
        thirdPos = mesh.P(v);
        const Point3 q = thirdPos * frameInv;
        // In frame-local coordinates the third corner must be off both the X axis and the Y axis,
        // each by at least 1e-4. A corner at local (0.5, 0, 0) lies on the edge line and is
        // skipped. When no corner passes, uvValid stays false.
        if (std::fabs(q.x) >= 1e-4f && std::fabs(q.y) >= 1e-4f) {
            thirdVert = v;
            thirdCorner = i;
            break;
        }
    }
    if (thirdVert < 0) return;
    uvThird = map->V(mf.tv[thirdCorner]);

    const Point3 X = Normalize(FlattenUV(uvOther - uvOrigin, true));
    const Point3 B = Normalize(FlattenUV(uvThird - uvOrigin, true));
    const Point3 Z = Normalize(X ^ B);
    const Point3 Y = Normalize(Z ^ X);
    uvFrame = RowsMatrix(X, Y, Z, FlattenUV(uvCenter, true));
    uvFrameInv = Inverse(uvFrame);
    uvValid = true;
}

// All twelve entries must be finite. The determinant of the three axis rows is then taken in
// double, and it is ±1 for the orthonormal frames built here.
bool IsDegenerateFrame(const Matrix3& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m[r][c])) return true;
    const Point3 a = m[0], b = m[1], c = m[2];
    const double det = double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                       double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                       double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    return std::fabs(det) < 1e-6;
}

Matrix3 FrameFromPoints(const Point3& A, const Point3& B, const Point3& T) {
    const Point3 X = Normalize(B - A);
    const Point3 E = Normalize(T - A);
    const Point3 Z = Normalize(X ^ E);
    const Point3 Y = Normalize(Z ^ X);
    return RowsMatrix(X, Y, Z, A);
}

int FindThirdVertex(const MNMesh& mesh, int face, int a, int b) {
    const Point3 d = Normalize(mesh.P(b) - mesh.P(a));
    for (int w : mesh.f[face].vtx) {
        if (w == a || w == b) continue;
        const Point3 e = Normalize(mesh.P(w) - mesh.P(a));
        // 1 - |cos| >= 1e-4 allows angles from about 0.8 degrees off the a-b line, in either
        // direction.
        if (1.0f - std::fabs(d % e) >= 1e-4f) return w;
    }
    return -1;
}

Matrix3 FaceUVFrame(const MNMesh& mesh, int channel, int face, int edge, int vertex) {
    const MNMap* map = mesh.M(channel);
    if (!map) return Matrix3();
    return UVFrameAt(*map, FindUVFrameCorners(mesh, *map, face, edge, vertex));
}

UVFrameCorners FindUVFrameCorners(const MNMesh& mesh, const MNMap& map, int face, int edge, int vertex) {
    // The corners at start and at other, and the first one off their line (the vertex
    // FindThirdVertex picks; a corner's first occurrence, as FaceVertexIndex).
    UVFrameCorners none;
    // Any index out of range gives all -1, which UVFrameAt reads as "no frame".
    if (face < 0 || edge < 0 || vertex < 0 || face >= mesh.FNum() || edge >= mesh.ENum() || vertex >= mesh.VNum())
        return none;
    if (face >= map.FNum()) return none;
    const int start = vertex;
    const int other = OtherEdgeVertex(mesh, edge, vertex);
    const MNFace& f = mesh.f[face];
    const Point3 a = mesh.P(start);
    const Point3 d = Normalize(mesh.P(other) - a);
    int cs = -1, co = -1, ct = -1;
    // Start and other take their first corners. The third is the first other corner off their
    // line, by the same test as FindThirdVertex.
    for (int i = 0; i < f.deg; ++i) {
        const int w = f.vtx[i];
        if (w == start) {
            if (cs < 0) cs = i;
        } else if (w == other) {
            if (co < 0) co = i;
        } else if (ct < 0) {
            const Point3 e = Normalize(mesh.P(w) - a);
            if (1.0f - std::fabs(d % e) >= 1e-4f) ct = i;
        }
    }
    const MNMapFace& mf = map.f[face];
    // Turns a corner index into its map vertex, or -1 when the corner or the vertex is out of the
    // map's range.
    auto vert = [&](int i) {
        if (i < 0 || i >= mf.deg || i >= static_cast<int>(mf.tv.size())) return -1;
        const int t = mf.tv[i];
        return t >= 0 && t < map.VNum() ? t : -1;
    };
    UVFrameCorners c{vert(cs), vert(co), vert(ct)};
    // A single missing corner discards all three, so a alone tells whether the corners are usable.
    return c.a < 0 || c.b < 0 || c.t < 0 ? none : c;
}

Matrix3 UVFrameAt(const UVVert* coords, const UVFrameCorners& c) {
    // Without corners this returns the default Matrix3, as FaceUVFrame does for a missing channel.
    if (c.a < 0) return Matrix3();
    return FrameFromPoints(FlattenUV(coords[c.a], true), FlattenUV(coords[c.b], true), FlattenUV(coords[c.t], true));
}

// The pointer overload lets a copy of the coordinates be read instead of the map's own.
Matrix3 UVFrameAt(const MNMap& map, const UVFrameCorners& c) { return UVFrameAt(map.v.data(), c); }
