// The mapping frame of one face: an orthonormal frame on the face's orienting edge, and the
// matching frame in UV space when the face carries coordinates.
#pragma once
#include "sdk/MNMesh.h"
#include "sdk/Matrix3.h"

class ViewExp;
struct ChosenEdge;

// Values of "EdgeCenter": where the frame origin sits on the orienting edge.
enum EdgeCenterMode { EDGE_CENTER_FIRST = 0, EDGE_CENTER_MIDDLE = 1, EDGE_CENTER_SECOND = 2, EDGE_CENTER_SELECTED = 3 };

struct FaceFrame {
    int edge = -1;         // orienting edge
    int face = -1;
    int orderKey = -1;     // position of the edge in the loop edge list, -1 when none
    float edgeLength = 0.0f;
    Point3 axisX, axisY;
    Point3 centroid;
    Point3 normal;
    Point3 originPos, otherPos;
    Point3 origin;         // frame origin: an edge end or the edge midpoint
    Point3 thirdPos;
    Point3 uvOrigin, uvOther, uvCenter, uvThird;
    int mapChannel = -1;   // channel the UV side was read from, -1 when none
    Matrix3 frame, frameInv;      // frame-local to mesh space, and back
    Matrix3 uvFrame, uvFrameInv;  // UV frame and its inverse
    int originVert = -1, otherVert = -1, thirdVert = -1;
    bool uvValid = false;

    // Fills the record for a face: the orienting edge chosen by the length rule (0 shortest,
    // 1 longest; a selected edge first when asked) or the forced edge, the origin by "EdgeCenter",
    // the axes, and the UV frame when the channel exists. The record keeps indices only (face,
    // edge, vertices, channel), never pointers, so it stays safe to read after mesh changes.
    FaceFrame& Build(MNMesh& mesh, int faceIndex, int lengthRule, int edgeCenter, bool selectedFirst, int mapCh,
                     int forcedEdge);
    // The same with the orienting edge already chosen by ChooseFrameEdge, so that a pass that
    // chose it to order the faces neither chooses it again nor reads the face and edge again.
    // mapVerts >= 0: the UV side reads the channel as if it had only its first mapVerts vertices.
    FaceFrame& BuildWithEdge(MNMesh& mesh, const ChosenEdge& chosen, float chosenLength, int edgeCenter,
                             int mapCh, int forcedEdge, int mapVerts = -1);
    // The UV side of the record; uvValid tells whether it could be built.
    void BuildUVFrame(MNMesh& mesh, int mapCh, int edgeCenter, int mapVerts = -1);
    // Whether the mouse lies inside the record's face on screen, the face read by index from mesh
    // (one with the positions of the mesh the record was built on), its corners through tm.
    bool HitTest(const MNMesh& mesh, ViewExp* vp, IPoint2 m, const Matrix3& tm) const;
};

// The orienting edge of a face as ChooseFaceEdge gives it, with what a record reads of the face.
struct ChosenEdge {
    int face = -1;
    int edge = -1;
    int v1 = -1, v2 = -1;  // the edge's ends as stored, -1 without an edge
    Point3 centroid;
    Point3 normal;         // the face's unit normal
};
// Fills chosen for the face chosen.face; returns the edge's length.
float ChooseFrameEdge(const MNMesh& mesh, int lengthRule, bool selectedFirst, ChosenEdge& chosen);

// The orienting edge of a face by the length rule; also the face's centroid and that edge's length.
int ChooseFaceEdge(const MNMesh& mesh, int face, int lengthRule, bool selectedFirst, Point3& centroid,
                   float& edgeLength);
// Frame with X from A towards B, Y towards T in the plane of the three, origin A.
Matrix3 FrameFromPoints(const Point3& A, const Point3& B, const Point3& T);
// First vertex of the face, other than a and b, off the line through them; -1 when none.
int FindThirdVertex(const MNMesh& mesh, int face, int a, int b);
// True when a frame has no three independent axes (or a value that is not finite), so that
// nothing can be taken into it and back.
bool IsDegenerateFrame(const Matrix3& m);
// UV-space frame of a face at an edge and its start vertex; identity for arguments out of range.
Matrix3 FaceUVFrame(const MNMesh& mesh, int channel, int face, int edge, int vertex);
// The map vertices FaceUVFrame reads for a face at an edge and a start vertex (a < 0 when it gives
// the identity), found once so that the frame can be taken again from the current coordinates.
struct UVFrameCorners {
    int a = -1, b = -1, t = -1;
};
UVFrameCorners FindUVFrameCorners(const MNMesh& mesh, const MNMap& map, int face, int edge, int vertex);
// The frame FaceUVFrame gives from those corners' current coordinates (or from a copy of them).
Matrix3 UVFrameAt(const MNMap& map, const UVFrameCorners& c);
Matrix3 UVFrameAt(const UVVert* coords, const UVFrameCorners& c);
