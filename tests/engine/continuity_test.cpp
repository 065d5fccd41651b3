// Continuity: the search for the best neighbouring frame under the "Level" conditions, the
// alignment of a neighbour's coordinates, the depth-first walk, and how the group pass runs it.
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace {

using kvtest::ModScene;

UVVert& UV(MNMesh& m, int face, int corner, int ch = 1) {
    MNMap& map = *m.M(ch);
    return map.v[map.f[face].tv[corner]];
}

int Corner(const MNMesh& m, int face, int v) {
    for (int c = 0; c < m.f[face].deg; ++c)
        if (m.f[face].vtx[c] == v) return c;
    return -1;
}

UVVert UVAt(MNMesh& m, int face, int v, int ch = 1) { return UV(m, face, Corner(m, face, v), ch); }

int EdgeBetween(const MNMesh& m, int a, int b) {
    for (int k = 0; k < m.ENum(); ++k)
        if ((m.e[k].v1 == a && m.e[k].v2 == b) || (m.e[k].v1 == b && m.e[k].v2 == a)) return k;
    return -1;
}

int FrameOf(const Kelvane& k, int face) {
    for (size_t i = 0; i < k.frames.size(); ++i)
        if (k.frames[i].face == face) return static_cast<int>(i);
    return -1;
}

void ExpectUV(const UVVert& got, const UVVert& want, const std::string& what, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

void ExpectVec(const Point3& got, const Point3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// What one search from frame A answered.
struct Found {
    int face = -1;  // face of the returned frame, -1 for none
    int edge = -1, cornerA = -1, cornerB = -1, priority = -1;
};

Found Search(Kelvane& k, MNMesh& m, int frameA) {
    Found r;
    const int j = k.FindContinuityNeighbour(m, frameA, r.edge, r.cornerA, r.cornerB, r.priority);
    if (j >= 0) r.face = k.frames[j].face;
    return r;
}

// Evaluates once without continuity; the walk's marks are then cleared so that the search and the
// walk can be driven by hand on the evaluated mesh and the frames of that evaluation.
MNMesh& EvaluateForDirectCalls(ModScene& s) {
    MNMesh& m = s.Evaluate();
    m.ClearFFlags(MESH_DONE);
    return m;
}

// --- Meshes. Faces are wound counter-clockwise in z = 0; the orienting edge ("Max len") is the
// longest edge, the face's first edge among equals.

// Two unit squares touching at vertex 1 only; both orienting edges end there.
// Face 0: 0(1,0) 1(1,1) 2(0,1) 3(0,0), orienting 0-1. Face 1: 1 4(2,1) 5(2,2) 6(1,2), orienting 1-4.
MNMesh CornerContact() {
    return kvtest::MakeMesh({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                            {{0, 1, 2, 3}, {1, 4, 5, 6}});
}

// Two 1 x 2 rectangles sharing edge 2-3 (stored 2 -> 3); the orienting edges are the outer long
// sides, parallel to the shared one. Face 0: 0(0,2) 1(0,0) 2(1,0) 3(1,2), orienting 0-1.
// Face 1: 2 4(2,0) 5(2,2) 3, orienting 4-5.
MNMesh ParallelSides() {
    return kvtest::MakeMesh({{0, 2, 0}, {0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {2, 0, 0}, {2, 2, 0}},
                            {{0, 1, 2, 3}, {2, 4, 5, 3}});
}

// n rectangles 1 wide and 2 tall along +x: bottom vertex i at (i, 0), top vertex n + 1 + i at
// (i, 2). Face k's orienting edge is its right side, shared with face k + 1 and stored upwards.
MNMesh TallStrip(int n) {
    std::vector<Point3> pts;
    for (int i = 0; i <= n; ++i) pts.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    for (int i = 0; i <= n; ++i) pts.emplace_back(static_cast<float>(i), 2.0f, 0.0f);
    std::vector<std::vector<int>> faces;
    for (int k = 0; k < n; ++k) faces.push_back({k, k + 1, n + 2 + k, n + 1 + k});
    return kvtest::MakeMesh(pts, faces);
}

// --- The search.

TEST(ContinuityLevels, PriorityIsFirstPositionInTheText) {
    struct Row {
        const char* levels;
        char c;
        int priority;
    } rows[] = {
        {"01", '0', 0}, {"01", '1', 1}, {"01", '2', -1}, {"", '0', -1},
        {"1x1", '1', 0}, {"x01", '1', 2}, {"0123456", '6', 6},
    };
    ModScene s(ParallelSides());
    for (const Row& r : rows) {
        s.mod->levels = r.levels;
        EXPECT_EQ(s.mod->ConditionPriority(r.c), r.priority) << '"' << r.levels << "\" '" << r.c << "'";
    }
}

// Each condition alone at position 0, on faces that touch at a vertex and on faces that share an
// edge; the returned corners are those of the joining vertex in the two faces.
TEST(ContinuitySearch, EachConditionByKindOfContact) {
    struct Row {
        bool corner;  // CornerContact, else ParallelSides
        char c;
        int vertex;  // joining vertex, -1: no neighbour
    } rows[] = {
        // Touching at a vertex: the conditions that need a shared edge find nothing.
        {true, '0', -1}, {true, '1', -1}, {true, '2', 1}, {true, '3', 1},
        {true, '4', 1},  {true, '5', 1},  {true, '6', -1},
        // Sharing edge 2-3: '0' at the meeting selected edges, '1' and '6' at the edge's first end,
        // '5' at the first meeting pair of edges; the orienting edges are far apart.
        {false, '0', 3}, {false, '1', 2}, {false, '2', -1}, {false, '3', -1},
        {false, '4', -1}, {false, '5', 2}, {false, '6', 2},
    };
    for (const Row& r : rows) {
        const std::string what = std::string(r.corner ? "corner contact" : "shared edge") + " '" + r.c + "'";
        ModScene s(r.corner ? CornerContact() : ParallelSides());
        MNMesh& m = EvaluateForDirectCalls(s);
        const int a = FrameOf(*s.mod, 0);
        ASSERT_EQ(s.mod->frames[a].edge, EdgeBetween(m, 0, 1)) << what;
        ASSERT_EQ(s.mod->frames[FrameOf(*s.mod, 1)].edge, r.corner ? EdgeBetween(m, 1, 4) : EdgeBetween(m, 4, 5))
            << what;
        // Selected edges of the two faces that meet at a vertex shared by both faces.
        if (r.corner) {
            m.e[EdgeBetween(m, 1, 2)].SetFlag(MN_SEL);
            m.e[EdgeBetween(m, 6, 1)].SetFlag(MN_SEL);
        } else {
            m.e[EdgeBetween(m, 3, 0)].SetFlag(MN_SEL);
            m.e[EdgeBetween(m, 5, 3)].SetFlag(MN_SEL);
        }
        s.mod->levels = std::string(1, r.c);
        const Found f = Search(*s.mod, m, a);
        if (r.vertex < 0) {
            EXPECT_EQ(f.face, -1) << what;
            EXPECT_EQ(f.priority, -1) << what;
            continue;
        }
        EXPECT_EQ(f.face, 1) << what;
        EXPECT_EQ(f.priority, 0) << what;
        EXPECT_EQ(f.edge, r.corner ? -1 : EdgeBetween(m, 2, 3)) << what;
        EXPECT_EQ(f.cornerA, Corner(m, 0, r.vertex)) << what;
        EXPECT_EQ(f.cornerB, Corner(m, 1, r.vertex)) << what;
    }
}

// The middle of three tall rectangles has both neighbours qualifying under '1' and '5'.
TEST(ContinuitySearch, FirstCandidateAtPositionZeroLastAtPositionsOneToThree) {
    enum Pick { FIRST, LAST, NONE };
    struct Row {
        const char* levels;
        Pick pick;
        int priority;
    } rows[] = {
        {"1", FIRST, 0}, {"01", LAST, 1},  {"x1", LAST, 1},   {"xx1", LAST, 2},  {"xxx1", LAST, 3},
        {"xxxx1", NONE, -1}, {"5", FIRST, 0}, {"xxx5", LAST, 3}, {"", NONE, -1},
    };
    ModScene s(TallStrip(3));
    MNMesh& m = EvaluateForDirectCalls(s);
    const int a = FrameOf(*s.mod, 1);
    const int first = FrameOf(*s.mod, 0) < FrameOf(*s.mod, 2) ? 0 : 2;
    const int last = 2 - first;
    for (const Row& r : rows) {
        s.mod->levels = r.levels;
        const Found f = Search(*s.mod, m, a);
        EXPECT_EQ(f.face, r.pick == FIRST ? first : r.pick == LAST ? last : -1) << '"' << r.levels << '"';
        EXPECT_EQ(f.priority, r.priority) << '"' << r.levels << '"';
    }
    // A face already reached is never a candidate.
    s.mod->levels = "1";
    m.f[first].SetFlag(MESH_DONE);
    EXPECT_EQ(Search(*s.mod, m, a).face, last);
    s.mod->levels = "x1";
    m.f[first].ClearFlag(MESH_DONE);
    m.f[last].SetFlag(MESH_DONE);
    EXPECT_EQ(Search(*s.mod, m, a).face, first);
}

// '3': a candidate whose orienting edge is an edge of A's face (exact) keeps the slot against a
// later candidate whose orienting edge only touches A's face, and takes it from an earlier one.
TEST(ContinuitySearch, NeighbourOrientingEdgeOnTheFaceIsPreferred) {
    // A: 0(0,0) 1(1,0) 2(1,1) 3(0,1). Exact: 2 1 4(2,0) 5(2,1), orienting 2-1 (an edge of A).
    // Touching: 3 6(0,2) 7(-1,2) 8(-1,1), orienting 3-6, meeting A at vertex 3 only.
    const MNMesh mesh = kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0},
                                          {0, 2, 0}, {-1, 2, 0}, {-1, 1, 0}},
                                         {{0, 1, 2, 3}, {2, 1, 4, 5}, {3, 6, 7, 8}});
    constexpr int kExact = 1, kTouching = 2;
    struct Row {
        const char* levels;
        bool exactFirst;  // frame order: A, exact, touching; else A, touching, exact
        bool exactReached;
        int face, vertex;
    } rows[] = {
        {"3", true, false, kExact, 1},
        {"3", false, false, kExact, 1},  // no early answer at position 0 either
        {"x3", false, false, kExact, 1},
        {"x3", true, false, kExact, 1},
        {"3", true, true, kTouching, 3},
    };
    for (const Row& r : rows) {
        const std::string what = std::string("\"") + r.levels + "\" exact " + (r.exactFirst ? "first" : "second") +
                                 (r.exactReached ? ", reached" : "");
        ModScene s(mesh);
        MNMesh& m = EvaluateForDirectCalls(s);
        ASSERT_EQ(s.mod->frames[FrameOf(*s.mod, kExact)].edge, EdgeBetween(m, 1, 2));
        ASSERT_EQ(s.mod->frames[FrameOf(*s.mod, kTouching)].edge, EdgeBetween(m, 3, 6));
        const FaceFrame fa = s.mod->frames[FrameOf(*s.mod, 0)];
        const FaceFrame fe = s.mod->frames[FrameOf(*s.mod, kExact)];
        const FaceFrame ft = s.mod->frames[FrameOf(*s.mod, kTouching)];
        s.mod->frames = r.exactFirst ? std::vector<FaceFrame>{fa, fe, ft} : std::vector<FaceFrame>{fa, ft, fe};
        if (r.exactReached) m.f[kExact].SetFlag(MESH_DONE);
        s.mod->levels = r.levels;
        const Found f = Search(*s.mod, m, 0);
        EXPECT_EQ(f.face, r.face) << what;
        EXPECT_EQ(f.cornerA, Corner(m, 0, r.vertex)) << what;
        EXPECT_EQ(f.cornerB, Corner(m, r.face, r.vertex)) << what;
    }
}

// "Continuity treshold" is set in degrees and used in radians as the tolerance on 1 - |cos| of the
// two edges. Here the shared edge is 10 degrees off A's orienting edge: 1 - cos 10deg = 0.0152,
// so 0.5 degrees (0.0087) is too tight and 1 degree (0.0175) accepts it.
TEST(ContinuitySearch, ParallelToleranceIsOneMinusCosineInRadians) {
    const float s10 = std::sin(10.0f * 0.017453292f), c10 = std::cos(10.0f * 0.017453292f);
    // A: 0(0,0) 1(1,0) 2(1,2) 3, orienting 3-0 (length 3, 10 degrees off the shared edge 1-2).
    // B: triangle 1 4(4,1) 2, orienting 1-4, nowhere near parallel to 1-2.
    const MNMesh mesh =
        kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3 * s10, 3 * c10, 0}, {4, 1, 0}}, {{0, 1, 2, 3}, {1, 4, 2}});
    struct Row {
        const char* levels;
        float degrees;
        bool found;
    } rows[] = {
        {"1", 0.01f, false}, {"1", 0.5f, false}, {"1", 1.0f, true},
        {"6", 0.5f, false},  {"6", 1.0f, true},
    };
    for (const Row& r : rows) {
        const std::string what = std::string("'") + r.levels + "' at " + std::to_string(r.degrees) + " degrees";
        ModScene s(mesh);
        s.Block().SetValue(PARAM_CONTINUITY_THRESHOLD, 0, r.degrees);
        MNMesh& m = EvaluateForDirectCalls(s);
        ASSERT_EQ(s.mod->frames[FrameOf(*s.mod, 0)].edge, EdgeBetween(m, 3, 0));
        ASSERT_EQ(s.mod->frames[FrameOf(*s.mod, 1)].edge, EdgeBetween(m, 1, 4));
        s.mod->levels = r.levels;
        const Found f = Search(*s.mod, m, FrameOf(*s.mod, 0));
        EXPECT_EQ(f.face, r.found ? 1 : -1) << what;
        if (r.found) {
            EXPECT_EQ(f.cornerA, Corner(m, 0, 1)) << what;  // the shared edge's first end
            EXPECT_EQ(f.cornerB, Corner(m, 1, 1)) << what;
        }
    }
}

// --- Alignment of one neighbour.

// A's axes are x and y; B's X and Y axes are set to make the given cosines with them. B's map
// vertices are then reversed as the rules say and moved so that its corner 2 lands on A's corner 0.
TEST(ContinuityAlign, ReversalRulesThenTranslation) {
    struct Row {
        float xCos, yCos;
        int byGroup, progressive;
        float threshold;  // radians
        bool reverseU, reverseV;
    } rows[] = {
        {1, 1, 0, 0, 0, false, false},
        {-1, 1, 0, 0, 0, true, false},
        {-0.05f, 1, 0, 0, 0, true, false},  // any negative cosine
        {0, 1, 0, 0, 0, false, false},
        {1, -1, 0, 0, 0, false, false},      // neither rule: v never reversed
        {1, -1, 0, 1, 0, false, true},       // "Progressive": opposed Y axes
        {1, -0.2f, 0, 1, 0, false, true},
        {1, 0.5f, 0, 1, 0, false, false},
        {-1, -1, 0, 1, 0, true, true},
        // "Use group": reversed when the threshold in radians exceeds |cos|, whatever the sign.
        {1, 0.75f, 1, 0, 0.785f, false, true},
        {1, -0.75f, 1, 0, 0.785f, false, true},
        {1, 0.9f, 1, 0, 0.785f, false, false},
        {1, -1, 1, 0, 0.785f, false, false},
        {1, -1, 1, 1, 0.785f, false, false},  // "Use group" decides alone
    };
    const UVVert aCorner(10, 20, 3);
    const UVVert bStart[4] = {{5, 7, 1}, {6, 7, 1}, {6, 9, 1}, {5, 9, 2}};
    for (const Row& r : rows) {
        const std::string what = "xCos " + std::to_string(r.xCos) + " yCos " + std::to_string(r.yCos) + " group " +
                                 std::to_string(r.byGroup) + " progressive " + std::to_string(r.progressive);
        ModScene s(ParallelSides());
        MNMesh& m = EvaluateForDirectCalls(s);
        Kelvane& k = *s.mod;
        const int a = FrameOf(k, 0), b = FrameOf(k, 1);
        k.frames[a].axisX = Point3(1, 0, 0);
        k.frames[a].axisY = Point3(0, 1, 0);
        const Point3 bx(r.xCos, std::sqrt(1 - r.xCos * r.xCos), 0), by(std::sqrt(1 - r.yCos * r.yCos), r.yCos, 0);
        k.frames[b].axisX = bx;
        k.frames[b].axisY = by;
        k.continuityByGroup = r.byGroup;
        k.progressiveContinuity = r.progressive;
        k.continuityThreshold = r.threshold;
        UV(m, 0, 0) = aCorner;
        for (int c = 0; c < 4; ++c) UV(m, 1, c) = bStart[c];

        k.AlignNeighbour(m, a, b, 0, 2);

        const float su = r.reverseU ? -1.0f : 1.0f, sv = r.reverseV ? -1.0f : 1.0f;
        const UVVert joined(su * bStart[2].x, sv * bStart[2].y, bStart[2].z);
        for (int c = 0; c < 4; ++c) {
            const UVVert want = UVVert(su * bStart[c].x, sv * bStart[c].y, bStart[c].z) - joined + aCorner;
            ExpectUV(UV(m, 1, c), want, what + " corner " + std::to_string(c));
        }
        ExpectUV(UV(m, 0, 0), aCorner, what + " A unchanged");
        ExpectVec(k.frames[b].axisX, bx * su, what + " axisX");
        ExpectVec(k.frames[b].axisY, by * sv, what + " axisY");
    }
}

// --- The walk.

// The walk only follows the best neighbour: at a level that is not the best neighbour's priority it
// stops at once, even though another neighbour would qualify at that level.
TEST(ContinuityWalk, StopsWhenTheBestNeighbourHasAnotherPriority) {
    // ParallelSides plus face 2: 8(-1,2) 0 6(0,3) 7(-1,3), touching face 0 at vertex 0 only.
    const MNMesh mesh = kvtest::MakeMesh(
        {{0, 2, 0}, {0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {2, 0, 0}, {2, 2, 0}, {0, 3, 0}, {-1, 3, 0}, {-1, 2, 0}},
        {{0, 1, 2, 3}, {2, 4, 5, 3}, {8, 0, 6, 7}});
    ModScene s(mesh);
    MNMesh& m = EvaluateForDirectCalls(s);
    Kelvane& k = *s.mod;
    k.levels = "15";  // face 1 by '1' at 0, face 2 by '5' at 1
    const int a = FrameOf(k, 0);
    const UVVert before1 = UVAt(m, 1, 2), before2 = UVAt(m, 2, 0);
    ASSERT_GT(std::fabs(before1.x - UVAt(m, 0, 2).x) + std::fabs(before1.y - UVAt(m, 0, 2).y), 1e-3f);
    ASSERT_GT(std::fabs(before2.x - UVAt(m, 0, 0).x) + std::fabs(before2.y - UVAt(m, 0, 0).y), 1e-3f);

    k.PropagateContinuity(m, a, 1, false);
    EXPECT_TRUE(m.f[0].GetFlag(MESH_DONE));
    EXPECT_FALSE(m.f[1].GetFlag(MESH_DONE));
    EXPECT_FALSE(m.f[2].GetFlag(MESH_DONE));
    ExpectUV(UVAt(m, 2, 0), before2, "level 1 first: face 2 untouched");

    k.PropagateContinuity(m, a, 0, false);  // the start may be marked already
    EXPECT_TRUE(m.f[1].GetFlag(MESH_DONE));
    EXPECT_FALSE(m.f[2].GetFlag(MESH_DONE));
    ExpectUV(UVAt(m, 1, 2), UVAt(m, 0, 2), "level 0 joins face 1 at the shared edge's first end");
    ExpectUV(UVAt(m, 2, 0), before2, "level 0: face 2 untouched");

    k.PropagateContinuity(m, a, 1, false);
    EXPECT_TRUE(m.f[2].GetFlag(MESH_DONE));
    ExpectUV(UVAt(m, 2, 0), UVAt(m, 0, 0), "level 1 joins face 2 at the common vertex");

    // With check set, a start already reached does nothing.
    const UVVert keep = UVAt(m, 1, 2);
    m.f[1].ClearFlag(MESH_DONE);
    m.f[0].SetFlag(MESH_DONE);
    k.PropagateContinuity(m, a, 0, true);
    EXPECT_FALSE(m.f[1].GetFlag(MESH_DONE));
    ExpectUV(UVAt(m, 1, 2), keep, "checked start");
}

// --- The walk run by the group pass ("Continued" on).

// Both faces orient on their shared edge, so the default "01" joins them by '1' at priority 1: the
// second face is moved so that its corner at the edge's first end (vertex 0) meets the first
// face's; "Progressive" also reverses its v, the Y axes being opposed. "Group center" puts each
// face's origin at its own centroid, so the coordinates differ before the join. The channel is
// "MapCh".
TEST(ContinuityPass, OrientingEdgeNeighbourIsMovedOntoTheSharedEdge) {
    // Face 0: 0(0,0) 1(0,4) 2(-1,3) 3(-1,1); face 1: 1 0 4(1.5,1) 5(1.5,2); shared edge 0-1.
    const MNMesh mesh = kvtest::MakeMesh({{0, 0, 0}, {0, 4, 0}, {-1, 3, 0}, {-1, 1, 0}, {1.5f, 1, 0}, {1.5f, 2, 0}},
                                         {{0, 1, 2, 3}, {1, 0, 4, 5}});
    struct Row {
        int progressive, ch;
    } rows[] = {{0, 1}, {1, 1}, {0, 3}};
    for (const Row& r : rows) {
        const int progressive = r.progressive, ch = r.ch;
        const std::string what = std::string(progressive ? "progressive" : "plain") + " channel " + std::to_string(ch);
        ModScene off(mesh), on(mesh);
        for (ModScene* s : {&off, &on}) {
            s->Block().SetValue(PARAM_GROUP_CENTER, 0, 1);
            s->Block().SetValue(PARAM_PROGRESSIVE_CONTINUITY, 0, progressive);
            s->Block().SetValue(PARAM_MAP_CH, 0, ch);
        }
        on.Block().SetValue(PARAM_CONTINUED, 0, 1);
        MNMesh& mo = off.Evaluate();
        MNMesh& mc = on.Evaluate();
        ASSERT_EQ(on.mod->frames.size(), 2u);
        const int shared = EdgeBetween(mc, 0, 1);
        ASSERT_EQ(mc.e[shared].v1, 0);
        ASSERT_EQ(on.mod->frames[0].edge, shared);
        ASSERT_EQ(on.mod->frames[1].edge, shared);
        const int fa = on.mod->frames[0].face, fb = on.mod->frames[1].face;
        ASSERT_GT(std::fabs(UVAt(mo, fa, 0, ch).x - UVAt(mo, fb, 0, ch).x), 1e-3f);

        const float sv = progressive ? -1.0f : 1.0f;
        auto flipped = [&](int c) {
            const UVVert p = UV(mo, fb, c, ch);
            return UVVert(p.x, sv * p.y, p.z);
        };
        const UVVert d = flipped(Corner(mo, fb, 0)) - UVAt(mo, fa, 0, ch);
        for (int c = 0; c < 4; ++c) {
            ExpectUV(UV(mc, fa, c, ch), UV(mo, fa, c, ch), what + " first face corner " + std::to_string(c));
            ExpectUV(UV(mc, fb, c, ch), flipped(c) - d, what + " second face corner " + std::to_string(c));
        }
        ExpectVec(on.mod->frames[1].axisY, off.mod->frames[FrameOf(*off.mod, fb)].axisY * sv, what + " axisY");
    }
}

// Three trapezoids whose orienting edges alternate direction (+x, -x, +x), joined by '5' at
// priority 1. The face after the start is reversed in u and so is its X axis; the third face is
// then compared with that reversed axis. The walk starts from the frame on the picked (selected)
// edge, and at level 1 it still walks from there although level 0 has already marked it.
TEST(ContinuityPass, ReversedAxisCarriesOnToTheNextFace) {
    // Bottom 0(0,0) 1(3,0) 2(4,0) 3(7,0); top 4(1,1) 5(2,1) 6(5,1) 7(6,1).
    const MNMesh mesh = kvtest::MakeMesh(
        {{0, 0, 0}, {3, 0, 0}, {4, 0, 0}, {7, 0, 0}, {1, 1, 0}, {2, 1, 0}, {5, 1, 0}, {6, 1, 0}},
        {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
    struct Row {
        int a, b;     // picked edge's vertices: the orienting edge of the start face
        float xSign;  // every frame's X axis after the walk: the start's
    } rows[] = {{0, 1, 1.0f}, {6, 5, -1.0f}, {2, 3, 1.0f}};
    for (const Row& r : rows) {
        const std::string what = "start at edge " + std::to_string(r.a) + "-" + std::to_string(r.b);
        ModScene s(mesh);
        s.mod->pickedEdges = {EdgeBetween(s.base->mm, r.a, r.b)};
        s.Block().SetValue(PARAM_CONTINUED, 0, 1);
        s.Block().SetValue(PARAM_LEVEL, 0, "x5");
        MNMesh& m = s.Evaluate();
        ASSERT_EQ(s.mod->frames.size(), 3u);
        for (const FaceFrame& fr : s.mod->frames) {
            ExpectVec(fr.axisX, Point3(r.xSign, 0, 0), what + " axisX of face " + std::to_string(fr.face));
            // Each face's u still runs along its (possibly reversed) X axis, v along its Y axis.
            const Point3 p0 = m.P(m.f[fr.face].vtx[0]);
            for (int c = 1; c < 4; ++c) {
                const Point3 dp = m.P(m.f[fr.face].vtx[c]) - p0;
                const UVVert du = UV(m, fr.face, c) - UV(m, fr.face, 0);
                EXPECT_NEAR(du.x, (dp % fr.axisX) / 10.0f, 1e-5f) << what << " face " << fr.face << " corner " << c;
                EXPECT_NEAR(du.y, (dp % fr.axisY) / 10.0f, 1e-5f) << what << " face " << fr.face << " corner " << c;
            }
        }
        // Below position 0 the last meeting pair of edges gives the joining vertex: the top corners.
        ExpectUV(UVAt(m, 0, 5), UVAt(m, 1, 5), what + " join at vertex 5");
        ExpectUV(UVAt(m, 1, 6), UVAt(m, 2, 6), what + " join at vertex 6");
    }
}

// Two squares touching at one vertex, their orienting edges away from it: only '5' joins them, and
// only from positions 0 to 3 of the text; the walk runs once per character of the text.
TEST(ContinuityPass, LevelTextDecidesWhetherAVertexContactJoins) {
    // Face 0: 0(0,0) 1(1,0) 2(1,1) 3(0,1), orienting 0-1; face 1: 4(2.5,2) 5(1,2) 2 6(2.5,1), orienting 4-5.
    const MNMesh mesh = kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2.5f, 2, 0}, {1, 2, 0},
                                          {2.5f, 1, 0}},
                                         {{0, 1, 2, 3}, {4, 5, 2, 6}});
    struct Row {
        const char* levels;
        bool joined;
    } rows[] = {{"5", true}, {"xxx5", true}, {"xxxx5", false}, {"0123456", false}, {"", false}, {"01", false}};
    ModScene off(mesh);
    MNMesh& mo = off.Evaluate();
    ASSERT_GT(std::fabs(UVAt(mo, 0, 2).x - UVAt(mo, 1, 2).x), 1e-3f);
    for (const Row& r : rows) {
        const std::string what = std::string("\"") + r.levels + '"';
        ModScene s(mesh);
        s.Block().SetValue(PARAM_CONTINUED, 0, 1);
        s.Block().SetValue(PARAM_LEVEL, 0, r.levels);
        MNMesh& m = s.Evaluate();
        if (r.joined) {
            ExpectUV(UVAt(m, 0, 2), UVAt(m, 1, 2), what);
        } else {
            for (int f = 0; f < 2; ++f)
                for (int c = 0; c < 4; ++c) ExpectUV(UV(m, f, c), UV(mo, f, c), what + " unchanged");
        }
    }
}

struct StripRun {
    ModScene* scene;
    bool done = false;
    std::string error;
};

void* EvaluateStrip(void* arg) {
    auto* run = static_cast<StripRun*>(arg);
    try {
        run->scene->Evaluate();
        run->done = true;
    } catch (const std::exception& e) {
        run->error = e.what();
    }
    return nullptr;
}

// A walk as deep as a long strip runs on a small stack, and reaches every face: each shared edge
// ends with the same coordinates in both faces.
TEST(ContinuityPass, LongStripWalkRunsOnASmallStack) {
    constexpr int n = 5000;
    ModScene s(TallStrip(n));
    s.Block().SetValue(PARAM_CONTINUED, 0, 1);
    StripRun run;
    run.scene = &s;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t th;
    ASSERT_EQ(pthread_create(&th, &attr, EvaluateStrip, &run), 0);
    pthread_join(th, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(run.done) << run.error;

    MNMesh& m = s.Evaluate();
    ASSERT_EQ(s.mod->frames.size(), static_cast<size_t>(n));
    int mismatched = 0;
    for (int k = 0; k + 1 < n; ++k)
        for (int v : {k + 1, n + 2 + k}) {
            const UVVert a = UVAt(m, k, v), b = UVAt(m, k + 1, v);
            if (std::fabs(a.x - b.x) > 1e-3f || std::fabs(a.y - b.y) > 1e-3f) ++mismatched;
        }
    EXPECT_EQ(mismatched, 0);
}

}  // namespace
