/*
 * Builds the small test meshes from point and corner lists. Every builder lays out its points and
 * corner lists and hands them to FromFaces. FromFaces runs MNMesh::Build and, when the build
 * fails, throws std::invalid_argument naming the face and the message that Build reported.
 */
#include "support/MeshBuilders.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace testmesh {

MNMesh FromFaces(const std::vector<Point3>& points, const std::vector<std::vector<int>>& faces) {
    MNMesh mesh;
    MeshBuildError err;
    if (!mesh.Build(points, faces, &err))
        throw std::invalid_argument("test mesh face " + std::to_string(err.face) + ": " + err.message);
    return mesh;
}

MNMesh Polygon(const std::vector<Point3>& points) {
    std::vector<int> corners;
    // The corners are 0 to n - 1 in order, giving one face of degree n.
    for (int i = 0; i < static_cast<int>(points.size()); ++i) corners.push_back(i);
    return FromFaces(points, {corners});
}

MNMesh QuadGrid(int nx, int ny, float cell) {
    std::vector<Point3> points;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) points.emplace_back(i * cell, j * cell, 0.0f);
    // Rows hold nx + 1 vertices each; with nx = 2, vertex (1, 1) is 1 * 3 + 1 = 4.
    auto vid = [nx](int i, int j) { return j * (nx + 1) + i; };
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) faces.push_back({vid(i, j), vid(i + 1, j), vid(i + 1, j + 1), vid(i, j + 1)});
    return FromFaces(points, faces);
}

MNMesh QuadStrip(int n, float cell) { return QuadGrid(n, 1, cell); }

MNMesh Cube(float size) {
    const float h = size * 0.5f;
    std::vector<Point3> points;
    // Bits 0, 1 and 2 of k pick the sign of x, y and z; k = 5 gives (h, -h, h).
    for (int k = 0; k < 8; ++k) points.emplace_back(k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h);
    return FromFaces(points, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
}

MNMesh CylinderRing(int sides, float radius, float height) {
    std::vector<Point3> points(2 * sides);
    for (int k = 0; k < sides; ++k) {
        const double a = 2.0 * std::numbers::pi * k / sides;
        points[k] = Point3(radius * std::cos(a), radius * std::sin(a), 0.0);
        points[sides + k] = Point3(radius * std::cos(a), radius * std::sin(a), double(height));
    }
    std::vector<std::vector<int>> faces;
    for (int k = 0; k < sides; ++k) {
        // The last face wraps to the first column: with sides = 4, k = 3 gives next = 0 and the
        // face {3, 0, 4, 7}.
        const int next = (k + 1) % sides;
        faces.push_back({k, next, sides + next, sides + k});
    }
    return FromFaces(points, faces);
}

}  // namespace testmesh
