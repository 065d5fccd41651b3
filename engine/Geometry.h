// Small topology look-ups on the poly mesh and the vector geometry the engine and tools share.
// None of them checks flags or index ranges: callers pass indices that exist. Look-ups that find
// nothing answer -1 or false.
#pragma once
#include "sdk/MNMesh.h"

// First edge of face f whose first or second face is g; -1 when none.
int SharedEdge(const MNMesh& mesh, int f, int g);
// Position of the first occurrence of vertex v in face f; -1 when absent.
int FaceVertexIndex(const MNMesh& mesh, int f, int v);
// The end of edge e that is not v (the first end when v is not on e).
int OtherEdgeVertex(const MNMesh& mesh, int e, int v);
// First edge of face f other than e that has v as an end; -1 when none.
int OtherEdgeAtVertex(const MNMesh& mesh, int f, int e, int v);
// An end of edge a that is also an end of edge b (a's first end preferred); -1 when none.
int SharedVertex(const MNMesh& mesh, int a, int b);
// First shared vertex of two faces: smallest i in A, then smallest j in B.
bool CommonFaceVertex(const MNFace& A, const MNFace& B, int& i, int& j);

// Mean of the face's vertex positions; (0, 0, 0) for a face without corners.
Point3 FaceCenter(const MNMesh& mesh, int f);
// Midpoint of edge e; (0, 0, 0) for e = -1.
Point3 EdgeMidpoint(const MNMesh& mesh, int e);
// The two edges' directions are parallel in either sense within the tolerance.
bool EdgesParallel(const MNMesh& mesh, int a, int b, float tolerance);
// Some edge of face f is e itself or parallel to it.
bool FaceHasParallelEdge(const MNMesh& mesh, int e, int f, float tolerance);

// Unit vectors a and b: tolerance > 1 - |a.b|, and a.b >= 0 when sameDirection is set.
bool IsParallel(const Point3& a, const Point3& b, float tolerance, bool sameDirection);
// Foot, parameter and distance of P from the line AB; 0 (outputs untouched) when P is on the line.
int PointLineDistance(const Point3& P, const Point3& A, const Point3& B, Point3& foot, float& t, float& distance);
// Distance of P from segment AB; false when the foot lies outside the segment.
bool PointSegmentDistance(const Point3& P, const Point3& A, const Point3& B, float& distance);
// Hit point of a ray (origin, direction) with the plane through P1, P2, P3; 0 when degenerate.
int RayPlaneIntersect(const Point3& origin, const Point3& dir, const Point3& P1, const Point3& P2, const Point3& P3,
                      Point3& hit);
// 1 when P lies inside the outline (closed by repeating its first point) by the even-odd rule in x, y.
int PointInOutline(const Point3& P, const std::vector<Point3>& outline);

Point3 FlattenPoint(const IPoint3& p, bool flatten);
Point3 IPoint2ToPoint3(const IPoint2& p);
Point3 FlattenUV(const Point3& uvw, bool flatten);
