/*
 * Builds synthetic quad meshes for benchmarks: a flat grid, a torus and a one-row strip, each
 * sized from a target face count and carrying the index of an edge near its middle. CachedMesh
 * keeps the last mesh in a function-local static and rebuilds it only when the shape or face count
 * changes. A returned reference therefore stays valid only until a call with different arguments.
 * A mesh the builder rejects throws a runtime_error that names the face.
 */
#include "bench/BenchMeshes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace kvbench {

namespace {

MNMesh BuildOrThrow(const std::vector<Point3>& points, const std::vector<std::vector<int>>& faces) {
    MNMesh m;
    MeshBuildError err;
    if (!m.Build(points, faces, &err))
        throw std::runtime_error("generated mesh rejected at face " + std::to_string(err.face) + ": " + err.message);
    // Two map channels are set up on every generated mesh, after it is built.
    m.SetMapNum(2);
    return m;
}

// The edge joining vertices a and b, or -1.
int FindEdge(const MNMesh& m, int a, int b) {
    // This is a linear scan over all edges, run once per built mesh.
    for (int e = 0; e < m.ENum(); ++e)
        if ((m.e[e].v1 == a && m.e[e].v2 == b) || (m.e[e].v1 == b && m.e[e].v2 == a)) return e;
    return -1;
}

}  // namespace

BenchMesh QuadGrid(int nx, int ny) {
    std::vector<Point3> pts;
    // The points are laid out row by row, so vid(i, j) = j*(nx+1)+i. For example, with nx=2,
    // vertex (1,1) is 4.
    pts.reserve(static_cast<size_t>(nx + 1) * (ny + 1));
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) pts.emplace_back(static_cast<float>(i), static_cast<float>(j), 0.0f);
    std::vector<std::vector<int>> faces;
    faces.reserve(static_cast<size_t>(nx) * ny);
    const auto vid = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) faces.push_back({vid(i, j), vid(i + 1, j), vid(i + 1, j + 1), vid(i, j + 1)});

    BenchMesh out;
    out.mesh = BuildOrThrow(pts, faces);
    for (int j = 0; j < ny; ++j) {
        // Row j goes to band j*kGridSmoothBands/ny, and every face in that row gets that band's
        // single smoothing bit.
        const int band = std::min(kGridSmoothBands - 1, j * kGridSmoothBands / ny);
        // Face j*nx+i is the face built for cell (i, j), because the faces were pushed in the same
        // row-major order.
        for (int i = 0; i < nx; ++i) out.mesh.f[j * nx + i].smGroup = 1u << band;
    }
    // This is the bottom edge of cell (nx/2, ny/2). For the strip, where ny=1, that is the lower
    // edge of its only row.
    out.middleRowEdge = FindEdge(out.mesh, vid(nx / 2, ny / 2), vid(nx / 2 + 1, ny / 2));
    return out;
}

BenchMesh QuadTorus(int n, int m) {
    constexpr float kMajor = 3.0f, kMinor = 1.0f;
    const double twoPi = 2.0 * std::numbers::pi;
    std::vector<Point3> pts;
    pts.reserve(static_cast<size_t>(n) * m);
    for (int j = 0; j < m; ++j) {
        const double phi = twoPi * j / m;
        const double r = kMajor + kMinor * std::cos(phi);
        const double z = kMinor * std::sin(phi);
        for (int i = 0; i < n; ++i) {
            const double theta = twoPi * i / n;
            pts.emplace_back(static_cast<float>(r * std::cos(theta)), static_cast<float>(r * std::sin(theta)),
                             static_cast<float>(z));
        }
    }
    // The modulo wraps the last column and ring back to the first, closing the surface into n*m
    // faces over n*m points.
    const auto vid = [n, m](int i, int j) { return (j % m) * n + (i % n); };
    std::vector<std::vector<int>> faces;
    faces.reserve(static_cast<size_t>(n) * m);
    // Around z counter-clockwise, then up the tube: the corners run anticlockwise seen from outside.
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) faces.push_back({vid(i, j), vid(i + 1, j), vid(i + 1, j + 1), vid(i, j + 1)});

    BenchMesh out;
    out.mesh = BuildOrThrow(pts, faces);
    for (MNFace& f : out.mesh.f) f.smGroup = 1;
    out.middleRowEdge = FindEdge(out.mesh, vid(n / 2, m / 2), vid(n / 2 + 1, m / 2));
    return out;
}

// The usual benchmark counts get exact splits. Any other count uses round(sqrt), with both sides
// at least 3, so the product can differ: 50 gives 7x7=49 faces, and 5 gives 3x3=9.
void SplitFaceCount(int faces, int& a, int& b) {
    switch (faces) {
    case 10'000: a = 100; b = 100; return;
    case 100'000: a = 400; b = 250; return;
    case 1'000'000: a = 1000; b = 1000; return;
    default: {
        a = static_cast<int>(std::lround(std::sqrt(static_cast<double>(faces))));
        if (a < 3) a = 3;
        b = std::max(3, faces / a);
    }
    }
}

const BenchMesh& CachedMesh(Shape shape, int faces) {
    static std::unique_ptr<BenchMesh> cached;
    static Shape cachedShape = Shape::Grid;
    static int cachedFaces = -1;
    if (!cached || cachedShape != shape || cachedFaces != faces) {
        // The old mesh is freed before the new one is built, so two meshes are never held at once.
        cached.reset();
        int a = 0, b = 0;
        SplitFaceCount(faces, a, b);
        // A strip is a grid one row high, with exactly `faces` faces.
        if (shape == Shape::Strip) cached = std::make_unique<BenchMesh>(QuadGrid(faces, 1));
        else cached = std::make_unique<BenchMesh>(shape == Shape::Grid ? QuadGrid(a, b) : QuadTorus(a, b));
        cachedShape = shape;
        cachedFaces = faces;
    }
    return *cached;
}

const char* ShapeName(Shape shape) {
    switch (shape) {
    case Shape::Grid: return "grid";
    case Shape::Torus: return "torus";
    case Shape::Strip: return "strip";
    }
    // Reached only for a value outside the named shapes.
    return "?";
}

}  // namespace kvbench
