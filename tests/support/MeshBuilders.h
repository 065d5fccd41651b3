// Small meshes for tests, built in code through MNMesh::Build. Every builder documents how it
// numbers vertices and faces, so tests can name components by index; edges follow the mesh's
// own rule (order of first appearance walking faces and corners). All faces are wound
// counter-clockwise seen from outside, so their normals point outwards (+z for flat meshes).
#pragma once
#include "sdk/MNMesh.h"

#include <vector>

namespace testmesh {

// Builds the mesh or throws std::invalid_argument naming the bad face.
MNMesh FromFaces(const std::vector<Point3>& points, const std::vector<std::vector<int>>& faces);

// One face through the given points, in order.
MNMesh Polygon(const std::vector<Point3>& points);

// nx by ny square cells of side `cell` in the z = 0 plane, corner at the origin.
// Vertex (i, j) = j * (nx + 1) + i at (i * cell, j * cell, 0), i in 0..nx, j in 0..ny.
// Face (i, j) = j * nx + i with corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
MNMesh QuadGrid(int nx, int ny, float cell = 1.0f);

// A row of n quads along +x: QuadGrid(n, 1, cell). Vertices 0..n on y = 0, n+1..2n+1 on y = cell;
// face k is (k, k + 1, n + 2 + k, n + 1 + k) and shares its second corner pair's edge with face k + 1.
MNMesh QuadStrip(int n, float cell = 1.0f);

// Closed cube of side `size` centred at the origin: 8 vertices, 12 edges, 6 quads.
// Vertex k has x = +size/2 when bit 0 of k is set, y when bit 1, z when bit 2 (else -size/2).
// Faces in order: -z, +z, -y, +y, -x, +x.
MNMesh Cube(float size = 1.0f);

// Open tube of `sides` quads around the z axis, no caps: vertices 0..sides-1 on z = 0 at angle
// 2 pi k / sides, sides..2 sides-1 above them at z = height; face k is
// (k, k + 1, sides + k + 1, sides + k) with indices wrapping within each ring.
MNMesh CylinderRing(int sides, float radius = 1.0f, float height = 1.0f);

}  // namespace testmesh
