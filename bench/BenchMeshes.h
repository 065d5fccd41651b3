// Generated meshes for the benchmarks: a flat grid of quads and a closed quad torus, built through
// MNMesh::Build like any imported mesh, with map channels 0 and 1 present (empty).
#pragma once
#include "sdk/MNMesh.h"

#include <string>

namespace kvbench {

// Strip: one row of quads, QuadGrid(faces, 1), for chains along the whole row.
enum class Shape { Grid, Torus, Strip };

struct BenchMesh {
    MNMesh mesh;
    // An edge in the middle of a row, running along the row (the pick for "Loop by angle").
    int middleRowEdge = -1;
};

// nx by ny unit quads in the z = 0 plane, normals +z. Vertex (i, j) = j * (nx + 1) + i; face
// (i, j) = j * nx + i with corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1). The rows are
// cut into kGridSmoothBands bands of equal height, band b carrying smoothing group bit b.
constexpr int kGridSmoothBands = 4;
BenchMesh QuadGrid(int nx, int ny);

// Closed torus of n quads around the z axis by m quads around the tube (n, m >= 3), major
// radius 3, tube radius 1, normals outwards. Vertex (i, j) = j * n + i; face (i, j) = j * n + i
// joins rings i and i + 1 and tube steps j and j + 1 (wrapping). A row is one ring around z. All
// faces are in smoothing group 1, as a smooth surface would be.
BenchMesh QuadTorus(int n, int m);

// The two sides of a mesh of about `faces` faces: grid and torus use the same split.
void SplitFaceCount(int faces, int& a, int& b);

// The mesh of a shape at about `faces` faces, built once and kept for the next request of the
// same shape and size (only the latest one is kept, so the large meshes are not all held at once).
const BenchMesh& CachedMesh(Shape shape, int faces);

const char* ShapeName(Shape shape);

}  // namespace kvbench
