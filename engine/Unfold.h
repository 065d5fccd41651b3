// Moving one face's coordinates in UV: welding map vertices at shared vertices and edges,
// transforming a face's map vertices, and unfolding a face next to its neighbour.
#pragma once
#include "sdk/MNMesh.h"
#include "sdk/Matrix3.h"

// Map vertex b takes map vertex a's coordinate; unless copyOnly, both first move to their mean.
void MergeUVVert(MNMap& map, int a, int b, bool copyOnly);
// Merges the map vertices of faces A and B at a mesh vertex both faces use.
void WeldFaceCorner(MNMesh& mesh, int channel, int A, int B, int vertex, bool copyOnly);
// The same at both ends of an edge of both faces, first end first.
void WeldSharedEdge(MNMesh& mesh, int channel, int A, int B, int edge, bool copyOnly);
// Replaces the map vertex of every corner of the face by itself times m (once per corner).
void TransformUVFace(MNMap& map, int face, const Matrix3& m);
// Moves G's coordinates rigidly next to F's across their shared edge, on the far side of it.
// Returns the shared edge, or -1 (nothing changed) when they share none. A face whose UV frame is
// degenerate is left as it was.
int UnfoldFace(MNMesh& mesh, int channel, int F, int G);
// The same across an edge the caller knows F and G share.
void UnfoldFaceAcross(MNMesh& mesh, int channel, int F, int G, int edge);
// The mirror across the shared edge's line in a face's UV frame (y to -y), built once.
const Matrix3& EdgeMirror();
