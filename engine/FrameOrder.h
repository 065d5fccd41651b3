// Orders of face frames and the group box helper used by the projection passes. Every sort is
// stable and frames are built in face order, so ties keep ascending face index.
#pragma once
#include "engine/FaceFrame.h"

#include <vector>

// a goes first when its orienting edge is selected in mesh and b's is not.
bool SelectedEdgeFirst(const MNMesh& mesh, const FaceFrame& a, const FaceFrame& b);
// a goes first when it has an order key and b has none or a larger one.
bool LoopOrderFirst(const FaceFrame& a, const FaceFrame& b);
bool LongerEdgeFirst(const FaceFrame& a, const FaceFrame& b);
bool ShorterEdgeFirst(const FaceFrame& a, const FaceFrame& b);
// Either end of the frame's orienting edge is a selected vertex of mesh.
bool TouchesSelectedVertex(const MNMesh& mesh, const FaceFrame& f);

// Puts frames in pass order: loop order when there are loop edges, else selected orienting edges
// first, each block by edge length (longer first for lengthRule 1) unless "Loop" is on. The
// selection is read from mesh, the mesh the frames are built on.
void OrderFrames(const MNMesh& mesh, std::vector<FaceFrame>& frames, bool haveLoopEdges, bool loop, int lengthRule);
// What the pass order looks at in a frame: a compact key, so that the order is found without
// moving the records.
struct FrameSortKey {
    int orderKey = -1;
    float edgeLength = 0.0f;
    bool edgeSelected = false;
    int corners = 0;  // not an order key: the face's corner count, for laying out its map vertices
};
// The same order as OrderFrames, as positions into keys: order[k] is the key that goes k-th.
void FramePassOrder(const std::vector<FrameSortKey>& keys, bool haveLoopEdges, bool loop, int lengthRule,
                    std::vector<int>& order);
// "One for all": moves the first frame touching a selected vertex to the front.
void MoveGlobalFrameFirst(const MNMesh& mesh, std::vector<FaceFrame>& frames);

// Widens min and max (x and y only) by the face's vertices taken through the matrix.
inline void GrowFaceBox2D(const MNMesh& mesh, int face, const Matrix3& tm, Point3& min, Point3& max) {
    for (int v : mesh.f[face].vtx) {
        const Point3 p = mesh.P(v) * tm;
        if (min.x > p.x) min.x = p.x;
        if (min.y > p.y) min.y = p.y;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
    }
}
