// The poly mesh: building from face lists (edge numbering and bad input), face normals, copies,
// and flag propagation between vertices, edges and faces.
#include "sdk/MNMesh.h"
#include "support/MeshBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks the edge rule on a built mesh: face edge i joins corners i and i + 1; edges are numbered
// in order of first appearance walking faces and corners; the first face to use an edge is its f1
// and fixes its v1 -> v2 direction; a second face is its f2; border edges have f2 = -1.
::testing::AssertionResult FollowsEdgeRule(const MNMesh& m) {
    // next is the number the next never-seen edge must carry. Faces and corners are walked in
    // order, so a new edge numbered above next means a number was skipped, and any number below it
    // is a reuse.
    int next = 0;
    // Counts how many face corners name each edge, so that the last loop can tell border edges,
    // used once, from shared ones.
    std::vector<int> uses(m.ENum(), 0);
    for (int f = 0; f < m.FNum(); ++f) {
        const MNFace& fc = m.f[f];
        // The corner count must agree with both lists, since the corner loop below indexes vtx and
        // edg by the same i.
        if (fc.deg != static_cast<int>(fc.vtx.size()) || fc.deg != static_cast<int>(fc.edg.size()))
            return ::testing::AssertionFailure() << "face " << f << ": degree and lists disagree";
        for (int i = 0; i < fc.deg; ++i) {
            // The modulo closes the loop: on a triangle, i = 2 pairs corner 2 with corner 0.
            const int a = fc.vtx[i], b = fc.vtx[(i + 1) % fc.deg], e = fc.edg[i];
            if (e < 0 || e >= m.ENum()) return ::testing::AssertionFailure() << "face " << f << " edge " << i << " = " << e;
            const MNEdge& ed = m.e[e];
            // Compared as unordered pairs, since a second face may walk the edge either way;
            // direction is checked only on first use below.
            if (std::minmax(a, b) != std::minmax(ed.v1, ed.v2))
                return ::testing::AssertionFailure() << "face " << f << " edge " << i << " does not join corners " << i
                                                     << " and " << i + 1;
            ++uses[e];
            if (e > next) return ::testing::AssertionFailure() << "edge " << e << " numbered before edge " << next;
            // First use: the edge must take this face's direction, a to b, and this face as f1.
            // For face 0 with corners (0, 1) that means v1 = 0, v2 = 1.
            if (e == next) {
                ++next;
                if (ed.v1 != a || ed.v2 != b || ed.f1 != f)
                    return ::testing::AssertionFailure() << "edge " << e << " is (" << ed.v1 << ", " << ed.v2
                                                         << ") f1 " << ed.f1 << ", first used by face " << f << " as ("
                                                         << a << ", " << b << ")";
            } else if (ed.f2 != f || ed.f1 == f) {
                // A reuse must name this face as f2. f1 == f catches a face that walks one edge
                // twice, and a third face fails because f2 already names another.
                return ::testing::AssertionFailure() << "edge " << e << " used again by face " << f << " but f1 "
                                                     << ed.f1 << " f2 " << ed.f2;
            }
        }
    }
    // Every edge was first met in order, so any numbers at or above next were never used by any
    // face.
    if (next != m.ENum()) return ::testing::AssertionFailure() << m.ENum() - next << " edges used by no face";
    // Edges used twice were already checked through f2 above, so only single-use edges are left to
    // check for f2 = -1.
    for (int e = 0; e < m.ENum(); ++e)
        if (uses[e] == 1 && m.e[e].f2 != -1) return ::testing::AssertionFailure() << "border edge " << e << " has f2";
    return ::testing::AssertionSuccess();
}

// Counts edges with no second face, the border of an open mesh; a closed cube gives 0.
int BorderEdges(const MNMesh& m) {
    return static_cast<int>(std::count_if(m.e.begin(), m.e.end(), [](const MNEdge& e) { return e.f2 < 0; }));
}

// All four counts, map channels included, so a failed build is seen to drop what the mesh held
// before.
bool Empty(const MNMesh& m) { return m.VNum() == 0 && m.ENum() == 0 && m.FNum() == 0 && m.MNum() == 0; }

}  // namespace

TEST(SdkMNMeshBuild, TwoTrianglesGetTheDocumentedEdges) {
    const MNMesh m = testmesh::FromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    ASSERT_EQ(m.VNum(), 4);
    ASSERT_EQ(m.ENum(), 5);
    struct E {
        int v1, v2, f1, f2;
    };
    // Traced: face 0 (0, 1, 2) makes edges 0-2 in corner order. Face 1 (2, 1, 3) meets (2, 1) as
    // edge 1, which gets f2 = 1 and keeps its 1-to-2 direction. Face 1 then adds (1, 3) and (3, 2)
    // as edges 3 and 4.
    const E expected[] = {{0, 1, 0, -1}, {1, 2, 0, 1}, {2, 0, 0, -1}, {1, 3, 1, -1}, {3, 2, 1, -1}};
    for (int e = 0; e < 5; ++e) {
        SCOPED_TRACE("edge " + std::to_string(e));
        EXPECT_EQ(m.e[e].v1, expected[e].v1);
        EXPECT_EQ(m.e[e].v2, expected[e].v2);
        EXPECT_EQ(m.e[e].f1, expected[e].f1);
        EXPECT_EQ(m.e[e].f2, expected[e].f2);
    }
    EXPECT_EQ(m.f[0].edg, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.f[1].edg, (std::vector<int>{1, 3, 4}));
    // The corners stay as passed in, not rotated to start at the lowest vertex.
    EXPECT_EQ(m.f[1].vtx, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(m.P(3), Point3(1, 1, 0));
}

// Tests elsewhere name the strip's edges by number; this pins them down.
TEST(SdkMNMeshBuild, QuadStripEdgeNumbers) {
    const MNMesh m = testmesh::QuadStrip(3);
    // Three quads give 12 corner uses; the two inner edges are each used twice, so 12 - 2 = 10
    // edges.
    ASSERT_EQ(m.ENum(), 10);
    EXPECT_EQ(m.f[0].edg, (std::vector<int>{0, 1, 2, 3}));
    // An inner edge is first met as face 0's second edge and reused as face 1's last, so face 1's
    // new edges 4-6 are numbered before the walk reaches it.
    EXPECT_EQ(m.f[1].edg, (std::vector<int>{4, 5, 6, 1}));
    EXPECT_EQ(m.f[2].edg, (std::vector<int>{7, 8, 9, 5}));
    EXPECT_EQ(m.e[1].v1, 1);
    EXPECT_EQ(m.e[1].v2, 5);
    EXPECT_EQ(m.e[5].f1, 1);
    EXPECT_EQ(m.e[5].f2, 2);
}

TEST(SdkMNMeshBuild, EveryBuilderMeshFollowsTheEdgeRule) {
    struct Case {
        const char* name;
        MNMesh mesh;
        int edges, border;
    };
    // The expected counts follow from corner uses: edges = uses - shared, and border = edges -
    // shared. The 3x2 grid has 24 uses and 7 shared edges, giving 17 and 10. The cube's 24 uses
    // and 12 shared edges give 12 and 0. The mixed case's 11 uses and 2 shared edges give 9 and 7.
    const std::vector<Case> cases = {
        {"single pentagon", testmesh::Polygon({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}), 5, 5},
        {"quad grid 3x2", testmesh::QuadGrid(3, 2), 17, 10},
        {"cube", testmesh::Cube(), 12, 0},
        {"cylinder ring", testmesh::CylinderRing(6), 18, 12},
        {"mixed degrees",
         testmesh::FromFaces({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0.5f, 0}},
                             {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 6, 5}}),
         9, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FollowsEdgeRule(c.mesh));
        EXPECT_EQ(c.mesh.ENum(), c.edges);
        EXPECT_EQ(BorderEdges(c.mesh), c.border);
    }
}

TEST(SdkMNMeshBuild, BadFaceListsFailNamingTheFaceAndLeaveTheMeshEmpty) {
    const std::vector<Point3> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 1}};
    struct Case {
        const char* name;
        std::vector<std::vector<int>> faces;
        int badFace;
    };
    // The point list has five points, so index 5 is past the end. In the last case all three faces
    // walk 0 to 1 the same way, yet face 1 is still accepted: only the third use of an edge fails,
    // whatever its direction.
    const std::vector<Case> cases = {
        {"no corners", {{}}, 0},
        {"two corners", {{0, 1, 2}, {0, 1}}, 1},
        {"repeated neighbour", {{0, 1, 2}, {2, 2, 3}}, 1},
        {"repeated non-neighbour", {{0, 1, 2, 1}}, 0},
        {"index past the end", {{0, 1, 2}, {2, 3, 0}, {0, 3, 5}}, 2},
        {"negative index", {{-1, 1, 2}}, 0},
        {"edge on three faces", {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, 2},
        {"edge on three faces, all one way", {{0, 1, 4}, {0, 1, 2}, {3, 0, 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a cube with two map channels shows that a failed build also throws away
        // what the mesh held before.
        MNMesh m = testmesh::Cube();
        m.SetMapNum(2);
        MeshBuildError err;
        EXPECT_FALSE(m.Build(pts, c.faces, &err));
        EXPECT_EQ(err.face, c.badFace);
        EXPECT_FALSE(err.message.empty());
        EXPECT_TRUE(Empty(m));
        // A null error pointer is accepted; the build still fails and the mesh stays empty.
        EXPECT_FALSE(m.Build(pts, c.faces, nullptr));
        EXPECT_TRUE(Empty(m));
    }
}

TEST(SdkMNMeshBuild, RebuildReplacesEverything) {
    MNMesh m = testmesh::Cube();
    m.SetMapNum(3);
    MeshBuildError err;
    // A successful build replaces rather than merges: the cube's 8 vertices and the three map
    // channels are gone.
    ASSERT_TRUE(m.Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, &err)) << err.message;
    EXPECT_EQ(m.VNum(), 3);
    EXPECT_EQ(m.ENum(), 3);
    EXPECT_EQ(m.FNum(), 1);
    EXPECT_EQ(m.MNum(), 0);
}

TEST(SdkMNMeshNormal, UnitNewellNormalForAnyPolygon) {
    // A pentagon in the plane through the origin with normal (0, -0.8, 0.6).
    std::vector<Point3> tilted;
    for (int k = 0; k < 5; ++k) {
        const double a = 2.0 * 3.14159265358979 * k / 5;
        // The corners run around a unit circle spanned by x and (0, 0.6, 0.8). x crossed with that
        // second axis is (0, -0.8, 0.6), and the counter-clockwise order gives that direction.
        tilted.emplace_back(std::cos(a), std::sin(a) * 0.6, std::sin(a) * 0.8);
    }
    struct Case {
        const char* name;
        std::vector<Point3> pts;
        Point3 expected;
    };
    // In the twisted quad the z values of each pair of neighbouring corners sum to zero, so
    // Newell's x sum vanishes. Its y terms 0.5, -1, 0.5 and 0 cancel, leaving only z = 2, which
    // normalises to (0, 0, 1). In the xz quad the first two sides run along +z and then +x, and
    // their cross product is +y.
    const std::vector<Case> cases = {
        {"counter-clockwise triangle", {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {0, 0, 1}},
        {"clockwise triangle", {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}}, {0, 0, -1}},
        {"slanted triangle", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, Normalize(Point3(1, 1, 1))},
        {"tilted pentagon", tilted, {0.0f, -0.8f, 0.6f}},
        // First corner is a reflex corner of the L: the cross product there points the other way.
        {"concave L from its reflex corner", {{2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}}, {0, 0, 1}},
        {"twisted quad", {{0, 0, 0.25f}, {1, 0, -0.25f}, {1, 1, 0.25f}, {0, 1, -0.25f}}, {0, 0, 1}},
        {"quad in the xz plane", {{0, 5, 0}, {0, 5, 1}, {1, 5, 1}, {1, 5, 0}}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MNMesh m = testmesh::Polygon(c.pts);
        // true asks for the unit-length normal; the raw form is also tried in the next test.
        const Point3 n = m.GetFaceNormal(0, true);
        EXPECT_TRUE(n.Equals(c.expected, 1e-5f)) << n.x << ", " << n.y << ", " << n.z;
    }
}

TEST(SdkMNMeshNormal, FiniteForDegenerateFaces) {
    // No direction is expected here; each normal only has to come out without NaN or infinity, in
    // both the unit and raw forms. The 1e-30 sides give a cross product near 1e-60, far below the
    // smallest float.
    const std::vector<std::vector<Point3>> cases = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},             // collinear
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},  // one point
        {{0, 0, 0}, {1e-30f, 0, 0}, {0, 1e-30f, 0}},   // vanishing area
    };
    for (const auto& pts : cases) {
        const MNMesh m = testmesh::Polygon(pts);
        for (bool unit : {true, false}) {
            const Point3 n = m.GetFaceNormal(0, unit);
            EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        }
    }
}

TEST(SdkMNMesh, AssignmentIsADeepCopyOfEverything) {
    MNMesh src = testmesh::QuadStrip(2);
    src.v[1].SetFlag(MN_SEL);
    src.e[2].SetFlag(MN_EDGE_INVIS);
    src.f[1].SetFlag(MN_DEAD | MN_USER);
    src.f[0].smGroup = 5;
    src.f[0].material = 3;
    src.selLevel = MNM_SL_FACE;
    src.ApplyMapper(UVWMapper(), 2);

    // The destination starts larger, with five map channels, so the assignment must also shrink it
    // to the source's counts.
    MNMesh dst = testmesh::Cube();
    dst.SetMapNum(5);
    dst = src;
    ASSERT_EQ(dst.VNum(), src.VNum());
    ASSERT_EQ(dst.ENum(), src.ENum());
    ASSERT_EQ(dst.FNum(), src.FNum());
    ASSERT_EQ(dst.MNum(), src.MNum());
    EXPECT_TRUE(dst.v[1].GetFlag(MN_SEL));
    EXPECT_TRUE(dst.e[2].GetFlag(MN_EDGE_INVIS));
    // Compared as a whole word, so copying must neither drop nor add a bit.
    EXPECT_EQ(dst.f[1].flags, MN_DEAD | MN_USER);
    EXPECT_EQ(dst.f[0].smGroup, 5u);
    EXPECT_EQ(dst.f[0].GetMatID(), 3);
    EXPECT_EQ(dst.selLevel, MNM_SL_FACE);
    EXPECT_EQ(dst.M(2)->v, src.M(2)->v);
    EXPECT_EQ(dst.M(2)->F(0)->tv, src.M(2)->F(0)->tv);

    // Changing the copy leaves the original alone.
    dst.P(0) = Point3(9, 9, 9);
    dst.M(2)->V(1) = UVVert(7, 7, 7);
    dst.f[0].SetFlag(MN_SEL);
    EXPECT_EQ(src.P(0), Point3(0, 0, 0));
    EXPECT_NE(src.M(2)->V(1), UVVert(7, 7, 7));
    EXPECT_FALSE(src.f[0].GetFlag(MN_SEL));
}

// Every array of two meshes, component by component.
::testing::AssertionResult SameMesh(const MNMesh& a, const MNMesh& b) {
    auto fail = [] { return ::testing::AssertionFailure(); };
    // Sizes first, so the loops below can index both meshes within the same bounds.
    if (a.VNum() != b.VNum() || a.ENum() != b.ENum() || a.FNum() != b.FNum() || a.MNum() != b.MNum())
        return fail() << "sizes differ";
    if (a.selLevel != b.selLevel) return fail() << "selection level";
    for (int i = 0; i < a.VNum(); ++i)
        if (a.v[i].flags != b.v[i].flags || !(a.v[i].p == b.v[i].p)) return fail() << "vertex " << i;
    for (int i = 0; i < a.ENum(); ++i) {
        const MNEdge &x = a.e[i], &y = b.e[i];
        if (x.flags != y.flags || x.v1 != y.v1 || x.v2 != y.v2 || x.f1 != y.f1 || x.f2 != y.f2) return fail() << "edge " << i;
    }
    for (int i = 0; i < a.FNum(); ++i) {
        const MNFace &x = a.f[i], &y = b.f[i];
        if (x.flags != y.flags || x.deg != y.deg || !(x.vtx == y.vtx) || !(x.edg == y.edg) || x.smGroup != y.smGroup ||
            x.material != y.material)
            return fail() << "face " << i;
    }
    // Map channels are compared by their vertex arrays and by each face's corner count and tv
    // list.
    for (int ch = 0; ch < a.MNum(); ++ch) {
        if (a.m[ch].v != b.m[ch].v || a.m[ch].FNum() != b.m[ch].FNum()) return fail() << "channel " << ch;
        for (int i = 0; i < a.m[ch].FNum(); ++i)
            if (a.m[ch].f[i].deg != b.m[ch].f[i].deg || !(a.m[ch].f[i].tv == b.m[ch].f[i].tv))
                return fail() << "channel " << ch << " face " << i;
    }
    return ::testing::AssertionSuccess();
}

// Meshes large enough to be copied on threads, copied into an empty mesh, a smaller one and a
// larger one (whose storage is kept), with faces of more corners than a list holds inline.
TEST(SdkMNMesh, LargeCopiesMatchTheSourceWhateverTheyReplace) {
    // QuadGrid(3, 2) above has six quads, so this grid has 360,000 faces.
    MNMesh src = testmesh::QuadGrid(600, 600);
    for (int i = 0; i < src.FNum(); i += 997) {
        src.f[i].SetFlag(MN_SEL | MN_USER);
        src.f[i].smGroup = static_cast<DWORD>(i);
        // Every 997th face, face 0 included, gets seven corners. i % 50 varies the first entry, so
        // these faces differ from one another.
        src.f[i].vtx = std::vector<int>{i % 50, 1, 2, 3, 4, 5, 6};
        src.f[i].deg = 7;
    }
    for (int i = 0; i < src.ENum(); i += 501) src.e[i].SetFlag(MN_EDGE_INVIS);
    src.ApplyMapper(UVWMapper(), 3);
    src.M(3)->f[10].tv = std::vector<int>{4, 3, 2, 1, 0, 9};
    src.selLevel = MNM_SL_EDGE;

    const MNMesh larger = testmesh::QuadGrid(620, 620);
    // Four runs cover an empty or a larger destination, each with and without a small copy first,
    // so the copy must both grow and shrink storage.
    for (const MNMesh* before : {static_cast<const MNMesh*>(nullptr), &larger}) {
        for (bool smallFirst : {false, true}) {
            SCOPED_TRACE(std::string(before ? "into a larger mesh" : "into an empty mesh") +
                         (smallFirst ? ", after a small copy" : ""));
            MNMesh dst;
            if (before) dst = *before;
            if (smallFirst) dst = testmesh::QuadStrip(3);
            dst = src;
            EXPECT_TRUE(SameMesh(dst, src));
            // The copy constructor is checked beside assignment, so both paths are covered.
            const MNMesh constructed(src);
            EXPECT_TRUE(SameMesh(constructed, src));
            // The copy's long lists are its own.
            dst.f[0].vtx[6] = -5;
            EXPECT_EQ(src.f[0].vtx[6], 6);
        }
    }
}

// On QuadStrip(3): vertices 0-3 along y = 0 and 4-7 along y = 1; faces 0-2; edges as pinned
// down by SdkMNMeshBuild.QuadStripEdgeNumbers (e1 joins faces 0 and 1, e5 faces 1 and 2).
TEST(SdkMNMeshFlags, PropagateSetsAndClearsExactlyTheTouchedComponents) {
    struct Case {
        const char* name;
        int fromLevel;
        std::vector<int> from;
        int toLevel;
        BOOL ampersand;
        std::vector<int> expected;
    };
    // Traced on the strip: with ampersand TRUE, an edge qualifies only when every face on it
    // carries the flag. Faces 0 and 1 therefore give all their edges except 5, which face 2
    // shares, while a border edge needs just its one face. Likewise vertex 0, a corner, has only
    // edges 0 and 3.
    const std::vector<Case> cases = {
        {"face to its vertices", MNM_SL_FACE, {1}, MNM_SL_VERTEX, FALSE, {1, 2, 5, 6}},
        {"vertex to its faces", MNM_SL_VERTEX, {5}, MNM_SL_FACE, FALSE, {0, 1}},
        {"faces whose vertices all carry it", MNM_SL_VERTEX, {0, 1, 2, 4, 5}, MNM_SL_FACE, TRUE, {0}},
        {"face to its edges", MNM_SL_FACE, {0}, MNM_SL_EDGE, FALSE, {0, 1, 2, 3}},
        {"edges whose faces all carry it", MNM_SL_FACE, {0, 1}, MNM_SL_EDGE, TRUE, {0, 1, 2, 3, 4, 6}},
        {"edge to its faces", MNM_SL_EDGE, {5}, MNM_SL_FACE, FALSE, {1, 2}},
        {"faces whose edges all carry it", MNM_SL_EDGE, {1, 4, 5, 6}, MNM_SL_FACE, TRUE, {1}},
        {"edge to its ends", MNM_SL_EDGE, {1}, MNM_SL_VERTEX, FALSE, {1, 5}},
        {"vertices whose edges all carry it", MNM_SL_EDGE, {0, 3}, MNM_SL_VERTEX, TRUE, {0}},
        {"vertex to its edges", MNM_SL_VERTEX, {2}, MNM_SL_EDGE, FALSE, {4, 5, 7}},
        {"edges whose ends both carry it", MNM_SL_VERTEX, {1, 2}, MNM_SL_EDGE, TRUE, {4}},
        {"face to face", MNM_SL_FACE, {2}, MNM_SL_FACE, FALSE, {2}},
        {"edge to edge, all", MNM_SL_EDGE, {3, 8}, MNM_SL_EDGE, TRUE, {3, 8}},
        {"vertex to vertex", MNM_SL_VERTEX, {0, 6}, MNM_SL_VERTEX, FALSE, {0, 6}},
        {"nothing carries it", MNM_SL_VERTEX, {}, MNM_SL_FACE, FALSE, {}},
    };
    // Pointers into the mesh's own arrays at one level, so a case can set flags whatever kind of
    // component it names. They stay valid only while those arrays are not resized.
    auto flags = [](MNMesh& m, int level) -> std::vector<MNFlags*> {
        std::vector<MNFlags*> out;
        if (level == MNM_SL_VERTEX) for (auto& x : m.v) out.push_back(&x);
        if (level == MNM_SL_EDGE) for (auto& x : m.e) out.push_back(&x);
        if (level == MNM_SL_FACE) for (auto& x : m.f) out.push_back(&x);
        return out;
    };
    // A mesh large enough for the threaded passes: faces to their vertices and edges, and within
    // each level, against the touched components worked out here.
    {
        MNMesh m = testmesh::QuadGrid(600, 600);
        for (int i = 0; i < m.FNum(); i += 7) m.f[i].SetFlag(MN_USER);
        for (int i = 0; i < m.ENum(); i += 5) m.e[i].SetFlag(MN_USER);
        // The expected result is worked out independently here: a vertex or edge is marked when
        // any flagged face uses it.
        std::vector<char> vWant(m.VNum(), 0), eWant(m.ENum(), 0);
        for (int i = 0; i < m.FNum(); i += 7) {
            for (int vv : m.f[i].vtx) vWant[vv] = 1;
            for (int ee : m.f[i].edg) eWant[ee] = 1;
        }
        const int vSet = static_cast<int>(std::count(vWant.begin(), vWant.end(), 1));
        // The return value is the number of components whose flag changed: every vertex of a
        // flagged face, since none carried MN_SEL yet.
        EXPECT_EQ(m.PropegateComponentFlags(MNM_SL_VERTEX, MN_SEL, MNM_SL_FACE, MN_USER), vSet);
        EXPECT_EQ(m.PropegateComponentFlags(MNM_SL_EDGE, MN_HIDDEN, MNM_SL_FACE, MN_USER),
                  static_cast<int>(std::count(eWant.begin(), eWant.end(), 1)));
        for (int k = 0; k < m.VNum(); ++k) ASSERT_EQ(m.v[k].GetFlag(MN_SEL), vWant[k] != 0) << "vertex " << k;
        for (int k = 0; k < m.ENum(); ++k) ASSERT_EQ(m.e[k].GetFlag(MN_HIDDEN), eWant[k] != 0) << "edge " << k;
        // Within a level: the edges carrying MN_USER, less those already carrying MN_HIDDEN.
        int eChange = 0;
        // Edge to edge copies MN_USER onto MN_HIDDEN. Only flagged edges not already hidden by the
        // face pass count as changes.
        for (int k = 0; k < m.ENum(); k += 5) eChange += eWant[k] ? 0 : 1;
        EXPECT_EQ(m.PropegateComponentFlags(MNM_SL_EDGE, MN_HIDDEN, MNM_SL_EDGE, MN_USER), eChange);
        m.ClearEFlags(MN_HIDDEN);
        for (int k = 0; k < m.ENum(); ++k) ASSERT_FALSE(m.e[k].GetFlag(MN_HIDDEN)) << "edge " << k;
        // Clearing with ampersand FALSE removes MN_SEL from the same vertices, and since each had
        // it, the count is vSet again.
        EXPECT_EQ(m.PropegateComponentFlags(MNM_SL_VERTEX, MN_SEL, MNM_SL_FACE, MN_USER, FALSE, FALSE), vSet);
    }
    for (const Case& c : cases) {
        for (BOOL set : {TRUE, FALSE}) {
            SCOPED_TRACE(std::string(c.name) + (set ? ", setting" : ", clearing"));
            MNMesh m = testmesh::QuadStrip(3);
            for (int i : c.from) flags(m, c.fromLevel)[i]->SetFlag(MN_USER);
            // An unrelated bit everywhere; when clearing, the flag itself everywhere too.
            for (MNFlags* x : flags(m, c.toLevel)) x->SetFlag(MN_HIDDEN | (set ? 0u : DWORD(MN_SEL)));
            m.PropegateComponentFlags(c.toLevel, MN_SEL, c.fromLevel, MN_USER, c.ampersand, set);
            const std::vector<MNFlags*> to = flags(m, c.toLevel);
            std::vector<int> changed;
            for (int k = 0; k < static_cast<int>(to.size()); ++k) {
                EXPECT_TRUE(to[k]->GetFlag(MN_HIDDEN)) << "component " << k;
                // A component counts as changed when MN_SEL matches the direction asked: present
                // after setting, absent after clearing. set != FALSE turns the BOOL into a bool
                // for the comparison.
                if (to[k]->GetFlag(MN_SEL) == (set != FALSE)) changed.push_back(k);
            }
            EXPECT_EQ(changed, c.expected);
        }
    }
}
