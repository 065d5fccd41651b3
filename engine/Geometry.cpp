/*
 * Answers small topology questions on a poly mesh by scanning one face's vtx or edg list, or by
 * reading an edge's ends v1, v2 and faces f1, f2. It also does the vector geometry built on the
 * Point3 operators, where % is the dot product and ^ the cross product. No state is kept between
 * calls.
 */
#include "engine/Geometry.h"

#include <cmath>

int SharedEdge(const MNMesh& mesh, int f, int g) {
    // Edges are tried in the order of f's edg list, so when f and g share two edges the earlier
    // one is returned.
    for (int e : mesh.f[f].edg) {
        const MNEdge& ed = mesh.e[e];
        if (ed.f1 == g || ed.f2 == g) return e;
    }
    return -1;
}

int FaceVertexIndex(const MNMesh& mesh, int f, int v) {
    const MNFace& fc = mesh.f[f];
    for (int i = 0; i < fc.deg; ++i)
        if (fc.vtx[i] == v) return i;
    return -1;
}

int OtherEdgeVertex(const MNMesh& mesh, int e, int v) {
    const MNEdge& ed = mesh.e[e];
    return v == ed.v1 ? ed.v2 : ed.v1;
}

int OtherEdgeAtVertex(const MNMesh& mesh, int f, int e, int v) {
    for (int k : mesh.f[f].edg) {
        if (k == e) continue;
        const MNEdge& ed = mesh.e[k];
        if (ed.v1 == v || ed.v2 == v) return k;
    }
    return -1;
}

int SharedVertex(const MNMesh& mesh, int a, int b) {
    const MNEdge& ea = mesh.e[a];
    const MNEdge& eb = mesh.e[b];
    if (ea.v1 == eb.v1 || ea.v1 == eb.v2) return ea.v1;
    if (ea.v2 == eb.v1 || ea.v2 == eb.v2) return ea.v2;
    return -1;
}

bool CommonFaceVertex(const MNFace& A, const MNFace& B, int& i, int& j) {
    for (int a = 0; a < A.deg; ++a)
        for (int b = 0; b < B.deg; ++b)
            if (A.vtx[a] == B.vtx[b]) {
                i = a;
                j = b;
                return true;
            }
    return false;
}

Point3 FaceCenter(const MNMesh& mesh, int f) {
    const MNFace& fc = mesh.f[f];
    if (fc.deg <= 0) return {0.0f, 0.0f, 0.0f};
    Point3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < fc.deg; ++i) sum += mesh.P(fc.vtx[i]);
    return sum / static_cast<float>(fc.deg);
}

Point3 EdgeMidpoint(const MNMesh& mesh, int e) {
    if (e == -1) return {0.0f, 0.0f, 0.0f};
    const MNEdge& ed = mesh.e[e];
    return (mesh.P(ed.v1) + mesh.P(ed.v2)) * 0.5f;
}

namespace {
Point3 EdgeDirection(const MNMesh& mesh, int e) {
    const MNEdge& ed = mesh.e[e];
    return Normalize(mesh.P(ed.v2) - mesh.P(ed.v1));
}
}  // namespace

bool EdgesParallel(const MNMesh& mesh, int a, int b, float tolerance) {
    return IsParallel(EdgeDirection(mesh, a), EdgeDirection(mesh, b), tolerance, false);
}

bool FaceHasParallelEdge(const MNMesh& mesh, int e, int f, float tolerance) {
    for (int k : mesh.f[f].edg)
        if (k == e || EdgesParallel(mesh, e, k, tolerance)) return true;
    return false;
}

bool IsParallel(const Point3& a, const Point3& b, float tolerance, bool sameDirection) {
    const float d = a % b;
    if (std::isnan(d)) return false;
    // Written negated so a NaN tolerance also fails; for d = 0.999, 1 - |d| = 0.001, so tolerance
    // 0.01 passes and 0.0005 fails.
    if (!(tolerance > 1.0f - std::fabs(d))) return false;
    // Only sameDirection rejects an anti-parallel pair such as d = -0.999.
    return !sameDirection || d >= 0.0f;
}

int PointLineDistance(const Point3& P, const Point3& A, const Point3& B, Point3& foot, float& t, float& distance) {
    const Point3 ab = B - A;
    const Point3 ap = P - A;
    // The cross product is near zero both when P is on the line and when A equals B, so the
    // division by ab.ab below never sees zero.
    if (Length(ap ^ ab) < 1.1920929e-7f) return 0;
    // t is 0 at A and 1 at B; values outside that range lie beyond the ends and are kept.
    t = (ab % ap) / (ab % ab);
    foot = A + ab * t;
    distance = Length(P - foot);
    return 1;
}

bool PointSegmentDistance(const Point3& P, const Point3& A, const Point3& B, float& distance) {
    const Point3 ab = B - A;
    const float t = (ab % (P - A)) / (ab % ab);
    // For A = (0,0,0), B = (2,0,0), P = (3,1,0), t = 6/4 = 1.5, so false.
    if (t < 0.0f || t > 1.0f) return false;
    distance = Length(P - (A + ab * t));
    return true;
}

int RayPlaneIntersect(const Point3& origin, const Point3& dir, const Point3& P1, const Point3& P2, const Point3& P3,
                      Point3& hit) {
    const Point3 n = (P2 - P1) ^ (P3 - P1);
    // A near-zero normal means the three points are collinear or coincide and fix no plane.
    if (Length(n) < 0.0001f) return 0;
    const float d = n % dir;
    if (std::fabs(d) < 0.0001f) return 0;
    // t solves n.(origin + dir t - P1) = 0; a negative t, a hit behind the origin, is still
    // returned.
    const float t = -(n % (origin - P1)) / d;
    hit = origin + dir * t;
    return 1;
}

int PointInOutline(const Point3& P, const std::vector<Point3>& outline) {
    if (outline.size() < 2) return 0;
    int count = 0;
    for (size_t k = 0; k + 1 < outline.size(); ++k) {
        const Point3& a = outline[k];
        const Point3& b = outline[k + 1];
        // The half-open test counts a vertex at exactly P.y for one of its edges only, and skips
        // horizontal edges, so b.y - a.y below is never zero.
        const bool crossed = (a.y <= P.y && P.y < b.y) || (b.y <= P.y && P.y < a.y);
        if (!crossed) continue;
        const float x = a.x + (P.y - a.y) / (b.y - a.y) * (b.x - a.x);
        // For the square (0,0),(2,0),(2,2),(0,2),(0,0) and P = (1,1), only the vertical edges
        // cross y = 1, at x 2 and 0; one lies right of P, so the count is 1 and P is inside.
        if (x > P.x) ++count;
    }
    return count & 1;
}

Point3 FlattenPoint(const IPoint3& p, bool flatten) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), flatten ? 0.0f : static_cast<float>(p.z)};
}

Point3 IPoint2ToPoint3(const IPoint2& p) { return {static_cast<float>(p.x), static_cast<float>(p.y), 0.0f}; }

Point3 FlattenUV(const Point3& uvw, bool flatten) {
    Point3 r = uvw;
    if (flatten) r.z = 0.0f;
    return r;
}
