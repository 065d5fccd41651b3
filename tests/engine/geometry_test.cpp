// Topology look-ups and vector geometry shared by the engine, on a 2x2 quad grid and small
// hand-made cases.
#include "engine/Geometry.h"
#include "support/MeshBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

// QuadGrid(2, 2): vertices 0-8 row by row (v = 3 j + i); faces
//   f0 (0 1 4 3)  f1 (1 2 5 4)  f2 (3 4 7 6)  f3 (4 5 8 7)
// edges by the build rule:
//   e0 0-1  e1 1-4  e2 4-3  e3 3-0  (f0)   e4 1-2  e5 2-5  e6 5-4  (f1)
//   e7 4-7  e8 7-6  e9 6-3  (f2)            e10 5-8 e11 8-7  (f3)
// f0.edg = 0 1 2 3, f1.edg = 4 5 6 1, f2.edg = 2 7 8 9, f3.edg = 6 10 11 7.
class GeometryGrid : public ::testing::Test {
protected:
    // The mesh is const, so every test reads the vertex, face and edge numbering listed above; a
    // test that needs to change a mesh works on a copy, as CentresAndMidpoints does with the empty
    // face.
    const MNMesh m = testmesh::QuadGrid(2, 2);
};

::testing::AssertionResult Near(const Point3& a, const Point3& b, float eps = 1e-6f) {
    if (a.Equals(b, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") != (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// Builds a face with only its corner list and deg kept equal to its size, no edges or positions,
// which is all CommonFaceVertex is given here.
MNFace FaceOf(std::vector<int> vtx) {
    MNFace f;
    f.deg = static_cast<int>(vtx.size());
    f.vtx = std::move(vtx);
    return f;
}

}  // namespace

// Checks the numbering the comment above lists before other tests rely on it; e2 runs 4-3 because
// it is stored in f0's corner order 0 1 4 3.
TEST_F(GeometryGrid, FixtureHasTheDocumentedEdges) {
    ASSERT_EQ(m.ENum(), 12);
    EXPECT_EQ(m.f[2].edg, (std::vector<int>{2, 7, 8, 9}));
    EXPECT_EQ(m.f[3].edg, (std::vector<int>{6, 10, 11, 7}));
    EXPECT_EQ(m.e[2].v1, 4);
    EXPECT_EQ(m.e[2].v2, 3);
}

// With g = -1 the answer is the face's first edge that no other face uses: f2.edg = 2 7 8 9, where
// e2 is shared with f0 and e7 with f3, so e8 is returned. f0 and f3 meet only at vertex 4, giving
// -1.
TEST_F(GeometryGrid, SharedEdge) {
    struct Case {
        int f, g, expected;
    };
    const std::vector<Case> cases = {
        {0, 1, 1}, {1, 0, 1}, {2, 0, 2}, {3, 2, 7},
        {0, 3, -1},  // only a corner in common
        {2, -1, 8},  // first border edge; the face's first edge is shared
        {3, -1, 10}, {0, -1, 0},
        {3, 3, 6},  // g = f: the face's first edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharedEdge(m, c.f, c.g), c.expected) << "faces " << c.f << ", " << c.g;
}

TEST_F(GeometryGrid, VertexAndEdgeLookups) {
    // The answer is a position in the face's own corner list: f3 = 4 5 8 7, so vertex 4 is at 0,
    // vertex 7 at 3, and vertex 0 is absent (-1).
    EXPECT_EQ(FaceVertexIndex(m, 3, 4), 0);
    EXPECT_EQ(FaceVertexIndex(m, 3, 7), 3);
    EXPECT_EQ(FaceVertexIndex(m, 3, 0), -1);

    EXPECT_EQ(OtherEdgeVertex(m, 2, 4), 3);
    EXPECT_EQ(OtherEdgeVertex(m, 2, 3), 4);
    EXPECT_EQ(OtherEdgeVertex(m, 2, 0), 4);  // not on the edge: the first end

    // f0 has two edges at vertex 4, e1 (1-4) and e2 (4-3); given one, the other is answered. In f3
    // the pair at vertex 4 is e6 and e7. Vertex 8 is not a corner of f0, so -1.
    EXPECT_EQ(OtherEdgeAtVertex(m, 0, 1, 4), 2);
    EXPECT_EQ(OtherEdgeAtVertex(m, 0, 2, 4), 1);
    EXPECT_EQ(OtherEdgeAtVertex(m, 3, 6, 4), 7);
    EXPECT_EQ(OtherEdgeAtVertex(m, 0, 0, 8), -1);

    // e1 (1-4) and e2 (4-3) meet at 4; e0 (0-1) and e11 (8-7) have no end in common.
    EXPECT_EQ(SharedVertex(m, 1, 2), 4);
    EXPECT_EQ(SharedVertex(m, 2, 1), 4);
    EXPECT_EQ(SharedVertex(m, 0, 11), -1);
    EXPECT_EQ(SharedVertex(m, 2, 2), 4);  // itself: its first end
}

// An edge appended with the same two ends reversed shares both ends with e0, so the answer is the
// first argument's v1: e0.v1 one way, the twin's v1 (e0.v2) the other.
TEST(GeometryLookups, SharedVertexOfADoubledEdgeIsTheFirstEdgesFirstEnd) {
    MNMesh m = testmesh::QuadGrid(1, 1);
    MNEdge twin = m.e[0];
    std::swap(twin.v1, twin.v2);
    m.e.push_back(twin);
    EXPECT_EQ(SharedVertex(m, 0, 4), m.e[0].v1);
    EXPECT_EQ(SharedVertex(m, 4, 0), m.e[0].v2);
}

// A is scanned in order, and its first vertex that appears anywhere in B wins; j is that vertex's
// first position in B. Example: A = 5 7 9, B = 7 2 5 gives vertex 5 at i 0, j 2.
TEST(GeometryLookups, CommonFaceVertexTakesSmallestPositionInAThenInB) {
    struct Case {
        const char* name;
        std::vector<int> a, b;
        bool found;
        int i, j;
    };
    const std::vector<Case> cases = {
        // Smallest j first would pick vertex 7 (i 1, j 0) instead.
        {"order of A decides", {5, 7, 9}, {7, 2, 5}, true, 0, 2},
        {"first occurrence in B", {3, 8, 1}, {6, 8, 4, 1}, true, 1, 1},
        {"same face", {1, 2, 3}, {1, 2, 3}, true, 0, 0},
        {"nothing shared", {1, 2, 3}, {4, 5, 6}, false, -7, -7},
        {"empty face", {}, {1, 2, 3}, false, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting both outputs at -7 shows they are left untouched when nothing is shared or a
        // face is empty.
        int i = -7, j = -7;
        EXPECT_EQ(CommonFaceVertex(FaceOf(c.a), FaceOf(c.b), i, j), c.found);
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(j, c.j);
    }
}

TEST_F(GeometryGrid, CentresAndMidpoints) {
    // f3's corners (1,1), (2,1), (2,2), (1,2) average to (1.5, 1.5); e1 joins (1,0) and (1,1). An
    // edge index of -1 gives the zero point.
    EXPECT_TRUE(Near(FaceCenter(m, 3), Point3(1.5f, 1.5f, 0.0f)));
    EXPECT_TRUE(Near(EdgeMidpoint(m, 1), Point3(1.0f, 0.5f, 0.0f)));
    EXPECT_EQ(EdgeMidpoint(m, -1), Point3(0, 0, 0));

    // The mean of the corners, not the middle of their bounds.
    const MNMesh tri = testmesh::Polygon({{0, 0, 0}, {3, 0, 0}, {0, 3, 3}});
    // The mean of x 0, 3, 0 is 1, and the same holds for y and z; the middle of the bounds would
    // be (1.5, 1.5, 1.5).
    EXPECT_TRUE(Near(FaceCenter(tri, 0), Point3(1, 1, 1)));

    MNMesh withEmpty = m;
    withEmpty.f.push_back(MNFace());
    // A face with no corners gives the zero point, so the mean never divides by a zero corner
    // count.
    EXPECT_EQ(FaceCenter(withEmpty, withEmpty.FNum() - 1), Point3(0, 0, 0));
}

TEST_F(GeometryGrid, ParallelEdges) {
    // e0 runs +x and e11 runs 8 to 7, that is -x, so the sense of an edge does not matter here.
    EXPECT_TRUE(EdgesParallel(m, 0, 11, 0.01f));  // +x and -x
    EXPECT_TRUE(EdgesParallel(m, 1, 9, 0.01f));   // +y and -y
    EXPECT_FALSE(EdgesParallel(m, 0, 1, 0.01f));
    EXPECT_TRUE(FaceHasParallelEdge(m, 0, 3, 0.01f));
    // f0 holds e1 (+y), which is parallel to e3 (3 to 0, -y), but a tolerance of 0 rejects even
    // exactly parallel pairs.
    EXPECT_FALSE(FaceHasParallelEdge(m, 0, 3, 0.0f));  // tolerance 0 accepts nothing parallel ...
    EXPECT_TRUE(FaceHasParallelEdge(m, 0, 0, 0.0f));   // ... but the edge itself still counts

    // Directions are normalised first: long edges at 135 degrees are not parallel.
    const MNMesh tri = testmesh::Polygon({{0, 0, 0}, {30, 0, 0}, {0, 30, 0}});
    // Once normalised, edges meeting at 135 degrees have a dot product of -0.707, far from 1 in
    // size.
    EXPECT_FALSE(EdgesParallel(tri, 0, 1, 0.01f));
    EXPECT_FALSE(EdgesParallel(tri, 1, 2, 0.01f));
}

TEST(GeometryVectors, IsParallel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Point3 x(1, 0, 0), nx(-1, 0, 0), y(0, 1, 0);
    // The deviation 0.0049958 is below 0.01 but above 0.001, so the two "slightly turned" cases
    // fall on either side of the tolerance.
    const Point3 tilted(std::cos(0.1f), std::sin(0.1f), 0.0f);  // 1 - cos 0.1 = 0.0049958
    struct Case {
        const char* name;
        Point3 a, b;
        float tolerance;
        bool same, expected;
    };
    // Identical vectors fail at tolerance 0, perpendicular ones pass at 1.5, and NaN fails even at
    // 10. Taken together, the tolerance is compared strictly against a deviation of 0 to 1, and a
    // NaN comparison never passes.
    const std::vector<Case> cases = {
        {"opposite, either sense", x, nx, 0.01f, false, true},
        {"opposite, same sense asked", x, nx, 0.01f, true, false},
        {"identical, tolerance 0", x, x, 0.0f, false, false},
        {"identical, tolerance 0, same sense", x, x, 0.0f, true, false},
        {"identical", x, x, 0.01f, true, true},
        {"slightly turned, within", x, tilted, 0.01f, true, true},
        {"slightly turned, outside", x, tilted, 0.001f, false, false},
        {"perpendicular", x, y, 0.5f, false, false},
        {"perpendicular, tolerance above 1", x, y, 1.5f, true, true},
        {"NaN", Point3(nan, 0.0f, 0.0f), x, 10.0f, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsParallel(c.a, c.b, c.tolerance, c.same), c.expected) << c.name;
}

TEST(GeometryVectors, PointLineDistance) {
    const Point3 A(0, 0, 0), B(2, 0, 0);
    Point3 foot;
    float t = 0.0f, d = 0.0f;
    // The foot is A + t (B - A): for (1,2,0) it is (1,0,0) with t = 0.5, and the distance is 2.
    EXPECT_EQ(PointLineDistance(Point3(1, 2, 0), A, B, foot, t, d), 1);
    EXPECT_TRUE(Near(foot, Point3(1, 0, 0)));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(d, 2.0f);

    // A line, not a segment: the foot may lie beyond B.
    EXPECT_EQ(PointLineDistance(Point3(4, 0, 3), A, B, foot, t, d), 1);
    EXPECT_TRUE(Near(foot, Point3(4, 0, 0)));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FLOAT_EQ(d, 3.0f);

    // On the line, or no line at all: 0 and the outputs stay as they were.
    const Point3 sentinel(-9, -9, -9);
    for (const auto& [P, a, b] : {std::tuple{Point3(3, 0, 0), A, B}, std::tuple{Point3(-1, 0, 0), A, B},
                                  std::tuple{Point3(1, 1, 0), A, A}}) {
        foot = sentinel;
        t = d = -9.0f;
        EXPECT_EQ(PointLineDistance(P, a, b, foot, t, d), 0);
        EXPECT_EQ(foot, sentinel);
        EXPECT_EQ(t, -9.0f);
        EXPECT_EQ(d, -9.0f);
    }
}

TEST(GeometryVectors, PointSegmentDistance) {
    const Point3 A(0, 0, 0), B(2, 0, 0);
    struct Case {
        const char* name;
        Point3 P;
        bool inside;
        float distance;
    };
    // Both ends of the segment count as inside. Outside the segment only the result is checked,
    // because the distance is then not specified.
    const std::vector<Case> cases = {
        {"above the middle", {1, 1, 0}, true, 1.0f},
        {"exactly over A", {0, 1, 0}, true, 1.0f},
        {"exactly over B", {2, 0, 3}, true, 3.0f},
        {"on the segment", {0.5f, 0, 0}, true, 0.0f},
        {"before A", {-0.5f, 1, 0}, false, 0.0f},
        {"beyond B", {2.5f, 1, 0}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float d = -1.0f;
        EXPECT_EQ(PointSegmentDistance(c.P, A, B, d), c.inside);
        if (c.inside) {
            EXPECT_FLOAT_EQ(d, c.distance);
        }
    }
}

TEST(GeometryVectors, RayPlaneIntersect) {
    // The plane z = 1.
    const Point3 p1(0, 0, 1), p2(1, 0, 1), p3(0, 1, 1);
    struct Case {
        const char* name;
        Point3 origin, dir, hit;
    };
    // The ray extends both ways: from z = 3 going +z it still meets z = 1 behind its origin.
    const std::vector<Case> cases = {
        {"straight up", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}},
        {"slanted", {0, 0, 0}, {1, 0, 1}, {1, 0, 1}},
        {"long direction", {2, 3, -1}, {0, 0, 10}, {2, 3, 1}},
        {"plane behind the origin", {0.5f, 0.5f, 3}, {0, 0, 1}, {0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 hit, reversed;
        EXPECT_EQ(RayPlaneIntersect(c.origin, c.dir, p1, p2, p3, hit), 1);
        EXPECT_TRUE(Near(hit, c.hit, 1e-5f));
        // The points' orientation does not matter.
        EXPECT_EQ(RayPlaneIntersect(c.origin, c.dir, p1, p3, p2, reversed), 1);
        EXPECT_TRUE(Near(reversed, c.hit, 1e-5f));
    }

    // Collinear plane points or a ray parallel to the plane give 0 and leave the hit point
    // unchanged.
    const Point3 sentinel(-9, -9, -9);
    Point3 hit = sentinel;
    EXPECT_EQ(RayPlaneIntersect(Point3(0, 0, 0), Point3(0, 0, 1), Point3(0, 0, 1), Point3(1, 1, 1), Point3(2, 2, 1), hit),
              0);  // collinear points
    EXPECT_EQ(RayPlaneIntersect(Point3(0, 0, 0), Point3(1, 1, 0), p1, p2, p3, hit), 0);  // parallel ray
    EXPECT_EQ(hit, sentinel);
}

TEST(GeometryVectors, PointInOutline) {
    // Each outline repeats its first point at the end to close it.
    const std::vector<Point3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    // A U opening upwards: the notch between x = 1 and x = 2 above y = 1 is outside.
    const std::vector<Point3> u = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0},
                                   {1, 1, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        const std::vector<Point3>* outline;
        Point3 P;
        int expected;
    };
    // A point on the left edge counts as inside and one on the right edge as outside, so the
    // boundary is half-open.
    const std::vector<Case> cases = {
        {"centre", &square, {0.5f, 0.5f, 0}, 1},
        {"right of the square", &square, {1.5f, 0.5f, 0}, 0},
        {"left of the square", &square, {-0.5f, 0.5f, 0}, 0},
        {"above the square", &square, {0.5f, 1.5f, 0}, 0},
        {"on the left edge", &square, {0, 0.5f, 0}, 1},
        {"on the right edge", &square, {1, 0.5f, 0}, 0},
        {"z is ignored", &square, {0.5f, 0.5f, 100}, 1},
        {"in the U's notch", &u, {1.5f, 2, 0}, 0},
        {"in the U's arm", &u, {2.5f, 2, 0}, 1},
        {"in the U's base", &u, {1.5f, 0.5f, 0}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(PointInOutline(c.P, *c.outline), c.expected) << c.name;

    // An empty outline or a single point encloses nothing.
    EXPECT_EQ(PointInOutline(Point3(0, 0, 0), {}), 0);
    EXPECT_EQ(PointInOutline(Point3(0, 0, 0), {Point3(0, 0, 0)}), 0);
}

TEST(GeometryVectors, Conversions) {
    // The flag only zeroes z; the integer coordinates keep their signs when they become floats.
    EXPECT_EQ(FlattenPoint(IPoint3(1, -2, 3), false), Point3(1, -2, 3));
    EXPECT_EQ(FlattenPoint(IPoint3(1, -2, 3), true), Point3(1, -2, 0));
    EXPECT_EQ(IPoint2ToPoint3(IPoint2(-4, 5)), Point3(-4, 5, 0));
    EXPECT_EQ(FlattenUV(Point3(0.25f, 0.5f, 0.75f), false), Point3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(FlattenUV(Point3(0.25f, 0.5f, 0.75f), true), Point3(0.25f, 0.5f, 0.0f));
}
