// Face frames: the choice of the orienting edge, the mesh-space frame on it for every
// "EdgeCenter" value, the UV frame read from a map channel, records read after the mesh's arrays
// move, and the free UV-frame helpers.
#include "engine/FaceFrame.h"

#include "engine/FrameOrder.h"
#include "engine/Geometry.h"
#include "support/MeshBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

::testing::AssertionResult Near(const Point3& a, const Point3& b, float eps = 1e-5f) {
    if (a.Equals(b, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") != (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

::testing::AssertionResult NearRows(const Matrix3& m, const Point3& r0, const Point3& r1, const Point3& r2,
                                    const Point3& r3, float eps = 1e-5f) {
    const Point3 want[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i) {
        const Point3 got = m.GetRow(i);
        if (!got.Equals(want[i], eps))
            return ::testing::AssertionFailure() << "row " << i << ": (" << got.x << ", " << got.y << ", " << got.z
                                                 << ") != (" << want[i].x << ", " << want[i].y << ", " << want[i].z
                                                 << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsNearIdentity(const Matrix3& m) {
    return NearRows(m, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
}

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

::testing::AssertionResult FiniteMatrix(const Matrix3& m, const char* name) {
    for (int i = 0; i < 4; ++i)
        if (!Finite(m.GetRow(i))) return ::testing::AssertionFailure() << name << " row " << i << " is not finite";
    return ::testing::AssertionSuccess();
}

// Mesh with two (empty) map channels.
MNMesh MeshWithChannels(const std::vector<Point3>& points, const std::vector<std::vector<int>>& faces) {
    MNMesh m = testmesh::FromFaces(points, faces);
    m.SetMapNum(2);
    return m;
}

// Fills a channel with one map vertex per corner, at uv(face, position). Map vertices are numbered
// corner by corner over all faces, so they do not share numbers with the mesh vertices.
void MapCorners(MNMesh& m, int ch, const std::function<Point3(int, const Point3&)>& uv) {
    MNMap& map = m.m[ch];
    map.ClearAndFree();
    for (int fi = 0; fi < m.FNum(); ++fi) {
        MNMapFace mf;
        mf.deg = m.f[fi].deg;
        for (int v : m.f[fi].vtx) mf.tv.push_back(map.NewVert(uv(fi, m.P(v))));
        map.f.push_back(mf);
    }
}

Point3 Flat(const Point3& p) { return {p.x, p.y, 0.0f}; }

// Two triangles in a tilted plane spanned by the unit vectors u and v (normal w = u x v):
//   P0 = (1, 1, 1), P1 = P0 + 2u, P2 = P0 + 0.5u + v, P3 = P0 + u - v
//   f0 (1 0 3), f1 (0 1 2), both wound counter-clockwise about w.
// Edges: e0 1-0 (stored from f0, so its first end is vertex 1, against f1's corner order),
// e1 0-3, e2 3-1, e3 1-2, e4 2-0; f1.edg = 0 3 4 with lengths 2, 1.80, 1.12 ("Max len" takes e0).
// Channel 1 holds the face-plane coordinates (p - P0) . u, (p - P0) . v with w = 0.25 for f1, and
// the same shifted by 10 in u for f0, so a read from the wrong map face shows.
class FaceFrameTilted : public ::testing::Test {
protected:
    const Point3 u{0.6f, 0.0f, 0.8f};
    const Point3 v{0.0f, 1.0f, 0.0f};
    const Point3 w = u ^ v;
    const Point3 P0{1.0f, 1.0f, 1.0f};
    MNMesh m;

    void SetUp() override {
        m = MeshWithChannels({P0, P0 + u * 2.0f, P0 + u * 0.5f + v, P0 + u - v}, {{1, 0, 3}, {0, 1, 2}});
        Map(1.0f);
    }
    // Face-plane coordinates of a position.
    Point3 Local(const Point3& p) const { return {(p - P0) % u, (p - P0) % v, (p - P0) % w}; }
    // The same for a direction.
    Point3 LocalDir(const Point3& d) const { return {d % u, d % v, d % w}; }
    // Channel 1 as described above; mirror -1 flips the u coordinate.
    void Map(float mirror) {
        MapCorners(m, 1, [this, mirror](int fi, const Point3& p) {
            const Point3 l = Local(p);
            return Point3(mirror * l.x + (fi == 0 ? 10.0f : 0.0f), l.y, 0.25f);
        });
    }
    FaceFrame Build(int edgeCenter, int mapCh = 1) {
        FaceFrame fr;
        fr.Build(m, 1, 1, edgeCenter, true, mapCh, -1);
        return fr;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Choice of the orienting edge

TEST(FaceFrameChooseEdge, RuleSelectionAndDeadEdges) {
    // One quad, so edge index = slot. Slot lengths: 3, 2, sqrt 10, 1.
    const float len[4] = {3.0f, 2.0f, std::sqrt(10.0f), 1.0f};
    struct Case {
        const char* name;
        int rule;
        bool selectedFirst;
        std::vector<int> selected, dead;
        int expected;
    };
    const std::vector<Case> cases = {
        {"min", 0, true, {}, {}, 3},
        {"max", 1, true, {}, {}, 2},
        {"rule 2 keeps the first live edge", 2, true, {}, {}, 0},
        {"rule -1 keeps the first live edge", -1, true, {}, {}, 0},
        {"rule 2, first edge dead", 2, true, {}, {0}, 1},
        {"selected wins under min", 0, true, {1}, {}, 1},
        {"selected wins under max", 1, true, {1}, {}, 1},
        {"selected in slot 0 under max", 1, true, {0}, {}, 0},
        {"selected ignored without the flag, min", 0, false, {1}, {}, 3},
        {"selected ignored without the flag, max", 1, false, {1}, {}, 2},
        {"first selected slot wins", 0, true, {2, 1}, {}, 1},
        {"min skips a dead shortest edge", 0, true, {}, {3}, 1},
        {"max skips a dead longest edge", 1, true, {}, {2}, 0},
        {"a dead selected edge is skipped", 0, true, {3}, {3}, 1},
        {"selected edge after a dead one", 1, true, {3}, {0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MNMesh m = testmesh::Polygon({{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 1, 0}});
        for (int e : c.selected) m.e[e].SetFlag(MN_SEL);
        for (int e : c.dead) m.e[e].SetFlag(MN_DEAD);
        Point3 centroid(-7, -7, -7);
        float length = -1.0f;
        EXPECT_EQ(ChooseFaceEdge(m, 0, c.rule, c.selectedFirst, centroid, length), c.expected);
        EXPECT_NEAR(length, len[c.expected], 1e-5f);
        EXPECT_TRUE(Near(centroid, {1.5f, 0.75f, 0.0f}));  // all four corners, also when a selected edge stops the walk
    }
}

TEST(FaceFrameChooseEdge, TiesKeepTheLowerSlot) {
    struct Case {
        const char* name;
        std::vector<Point3> points;
        int minSlot, maxSlot;
    };
    const std::vector<Case> cases = {
        {"wide rectangle: lengths 2 1 2 1", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 1, 0},
        {"tall rectangle: lengths 1 2 1 2", {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}, 0, 1},
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MNMesh m = testmesh::Polygon(c.points);
        Point3 centroid;
        float length = 0.0f;
        EXPECT_EQ(ChooseFaceEdge(m, 0, 0, true, centroid, length), c.minSlot);
        EXPECT_EQ(ChooseFaceEdge(m, 0, 1, true, centroid, length), c.maxSlot);
    }
    // Slot order is the face's, not the mesh's edge numbering: in a 2x2 grid face 1 has
    // edg = 4 5 6 1, all of length 1, so both rules answer edge 4 (slot 0), not edge 1.
    const MNMesh grid = testmesh::QuadGrid(2, 2);
    ASSERT_EQ(grid.f[1].edg, (std::vector<int>{4, 5, 6, 1}));
    Point3 centroid;
    float length = 0.0f;
    EXPECT_EQ(ChooseFaceEdge(grid, 1, 0, true, centroid, length), 4);
    EXPECT_EQ(ChooseFaceEdge(grid, 1, 1, true, centroid, length), 4);
    EXPECT_TRUE(Near(centroid, {1.5f, 0.5f, 0.0f}));
}

TEST(FaceFrameChooseEdge, FaceWithOnlyDeadEdgesStillAnswersOneOfItsEdges) {
    MNMesh m = testmesh::QuadStrip(2);  // f1.edg = 4 5 6 1
    m.SetMapNum(2);
    for (int e : m.f[1].edg) m.e[e].SetFlag(MN_DEAD);
    for (int rule : {0, 1, 2}) {
        SCOPED_TRACE(rule);
        Point3 centroid;
        float length = -1.0f;
        const int e = ChooseFaceEdge(m, 1, rule, true, centroid, length);
        ASSERT_GE(e, 0);
        ASSERT_LT(e, m.ENum());
        EXPECT_NE(std::find(m.f[1].edg.begin(), m.f[1].edg.end(), e), m.f[1].edg.end());
        EXPECT_TRUE(std::isfinite(length));

        FaceFrame fr;
        fr.Build(m, 1, rule, EDGE_CENTER_FIRST, true, 1, -1);
        EXPECT_EQ(fr.edge, e);
        EXPECT_TRUE(FiniteMatrix(fr.frame, "frame"));
        EXPECT_TRUE(FiniteMatrix(fr.frameInv, "frameInv"));
    }
}

// ---------------------------------------------------------------------------------------------
// The mesh-space frame and its UV counterpart, on the tilted pair of triangles

TEST_F(FaceFrameTilted, FixtureHasTheDocumentedEdges) {
    ASSERT_EQ(m.ENum(), 5);
    EXPECT_EQ(m.e[0].v1, 1);
    EXPECT_EQ(m.e[0].v2, 0);
    EXPECT_EQ(m.f[1].edg, (std::vector<int>{0, 3, 4}));
    EXPECT_TRUE(Near(m.GetFaceNormal(1, true), w));
}

TEST_F(FaceFrameTilted, EdgeCenterValues) {
    const Point3 P1 = m.P(1);
    struct Case {
        const char* name;
        int edgeCenter;
        std::vector<int> selectedVerts;
        int originVert, otherVert;
        Point3 origin;
    };
    // The edge's first end is vertex 1, its second end vertex 0.
    const std::vector<Case> cases = {
        {"1", EDGE_CENTER_FIRST, {}, 1, 0, P1},
        {"M", EDGE_CENTER_MIDDLE, {}, 1, 0, P0 + u},
        {"2", EDGE_CENTER_SECOND, {}, 0, 1, P0},
        {"SelV, no end selected", EDGE_CENTER_SELECTED, {}, 1, 0, P1},
        {"SelV, first end selected", EDGE_CENTER_SELECTED, {1}, 1, 0, P1},
        {"SelV, second end selected", EDGE_CENTER_SELECTED, {0}, 0, 1, P0},
        {"SelV, both ends selected", EDGE_CENTER_SELECTED, {0, 1}, 1, 0, P1},
        {"SelV, only an off-edge vertex selected", EDGE_CENTER_SELECTED, {2}, 1, 0, P1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.ClearVFlags(MN_SEL);
        for (int k : c.selectedVerts) m.v[k].SetFlag(MN_SEL);
        const FaceFrame fr = Build(c.edgeCenter);

        EXPECT_EQ(fr.face, 1);
        EXPECT_EQ(fr.edge, 0);
        EXPECT_EQ(fr.orderKey, -1);
        EXPECT_FLOAT_EQ(fr.edgeLength, 2.0f);
        EXPECT_EQ(fr.mapChannel, 1);
        EXPECT_EQ(fr.originVert, c.originVert);
        EXPECT_EQ(fr.otherVert, c.otherVert);
        EXPECT_TRUE(Near(fr.originPos, m.P(c.originVert)));
        EXPECT_TRUE(Near(fr.otherPos, m.P(c.otherVert)));
        EXPECT_TRUE(Near(fr.origin, c.origin));
        EXPECT_TRUE(Near(fr.centroid, (m.P(0) + m.P(1) + m.P(2)) / 3.0f));
        EXPECT_TRUE(Near(fr.normal, w));

        // X from the origin vertex to the other end (also for "M"); Y in the face towards the
        // centroid; Z = X x Y.
        const Point3 X = Normalize(m.P(c.otherVert) - m.P(c.originVert));
        EXPECT_TRUE(Near(fr.axisX, X));
        EXPECT_TRUE(Near(fr.axisY, v));
        EXPECT_TRUE(NearRows(fr.frame, X, v, X ^ v, c.origin));
        EXPECT_GT((fr.centroid - fr.origin) % fr.frame.GetRow(1), 0.0f);
        EXPECT_TRUE(IsNearIdentity(fr.frame * fr.frameInv));
        EXPECT_TRUE(Near(fr.origin * fr.frameInv, {0, 0, 0}));
    }
}

TEST_F(FaceFrameTilted, FirstAndSecondEndAreMirrorFrames) {
    const FaceFrame a = Build(EDGE_CENTER_FIRST);
    const FaceFrame b = Build(EDGE_CENTER_SECOND);
    EXPECT_TRUE(Near(b.frame.GetRow(0), -a.frame.GetRow(0)));
    EXPECT_TRUE(Near(b.frame.GetRow(1), a.frame.GetRow(1)));
    EXPECT_TRUE(Near(b.frame.GetRow(2), -a.frame.GetRow(2)));
    EXPECT_TRUE(Near(a.origin, b.otherPos));
    EXPECT_TRUE(Near(b.origin, a.otherPos));
    // Z comes from the edge and the centroid: against the face normal for "1" here (the edge's
    // stored order runs against the face's corners), along it for "2".
    EXPECT_TRUE(Near(a.frame.GetRow(2), -w));
    EXPECT_TRUE(Near(b.frame.GetRow(2), w));
}

TEST_F(FaceFrameTilted, ForcedEdgeReplacesTheChosenOne) {
    FaceFrame fr;
    fr.Build(m, 1, 0, EDGE_CENTER_FIRST, true, 1, 3);  // "Min len" would take e4 (length 1.12)
    EXPECT_EQ(fr.edge, 3);
    EXPECT_NEAR(fr.edgeLength, Length(m.P(2) - m.P(0)), 1e-5f);  // still that of e4
    EXPECT_EQ(fr.originVert, m.e[3].v1);
    EXPECT_EQ(fr.otherVert, m.e[3].v2);
    EXPECT_TRUE(Near(fr.axisX, Normalize(m.P(m.e[3].v2) - m.P(m.e[3].v1))));

    // Without a forced edge the selected edge is taken when asked for, the rule's edge otherwise.
    m.e[3].SetFlag(MN_SEL);
    fr.Build(m, 1, 0, EDGE_CENTER_FIRST, true, 1, -1);
    EXPECT_EQ(fr.edge, 3);
    fr.Build(m, 1, 0, EDGE_CENTER_FIRST, false, 1, -1);
    EXPECT_EQ(fr.edge, 4);
}

TEST_F(FaceFrameTilted, UVFrameIsTheImageOfTheMeshFrame) {
    // Channel 1 lays the face flat without distortion, so the UV frame must be the mesh frame
    // carried into the UV plane, and every corner must have the same local coordinates in both.
    for (int ec : {EDGE_CENTER_FIRST, EDGE_CENTER_MIDDLE, EDGE_CENTER_SECOND, EDGE_CENTER_SELECTED}) {
        SCOPED_TRACE(ec);
        const FaceFrame fr = Build(ec);
        ASSERT_TRUE(fr.uvValid);
        EXPECT_EQ(fr.mapChannel, 1);
        EXPECT_EQ(fr.thirdVert, 2);
        EXPECT_TRUE(Near(fr.thirdPos, m.P(2)));

        auto uvOf = [&](int vert) { return Point3(Local(m.P(vert)).x, Local(m.P(vert)).y, 0.25f); };
        EXPECT_TRUE(Near(fr.uvOrigin, uvOf(fr.originVert)));
        EXPECT_TRUE(Near(fr.uvOther, uvOf(fr.otherVert)));
        EXPECT_TRUE(Near(fr.uvThird, uvOf(2)));
        const Point3 center = ec == EDGE_CENTER_MIDDLE ? (fr.uvOrigin + fr.uvOther) * 0.5f : fr.uvOrigin;
        EXPECT_TRUE(Near(fr.uvCenter, center));

        EXPECT_TRUE(NearRows(fr.uvFrame, LocalDir(fr.frame.GetRow(0)), LocalDir(fr.frame.GetRow(1)),
                             LocalDir(fr.frame.GetRow(2)), Flat(center)));
        EXPECT_TRUE(IsNearIdentity(fr.uvFrame * fr.uvFrameInv));
        for (int k : {0, 1, 2}) EXPECT_TRUE(Near(Flat(uvOf(k)) * fr.uvFrameInv, m.P(k) * fr.frameInv)) << "vertex " << k;
    }
}

TEST_F(FaceFrameTilted, MirroredCoordinatesFlipUVRowTwo) {
    // "2" runs along the face's corner order (counter-clockwise in UV), "1" and "M" against it.
    struct Case {
        int edgeCenter;
        float zPlain;
    };
    for (const Case& c : {Case{EDGE_CENTER_FIRST, -1.0f}, Case{EDGE_CENTER_MIDDLE, -1.0f},
                          Case{EDGE_CENTER_SECOND, 1.0f}}) {
        SCOPED_TRACE(c.edgeCenter);
        Map(1.0f);
        const FaceFrame plain = Build(c.edgeCenter);
        Map(-1.0f);
        const FaceFrame mirrored = Build(c.edgeCenter);
        ASSERT_TRUE(plain.uvValid);
        ASSERT_TRUE(mirrored.uvValid);
        EXPECT_TRUE(Near(plain.uvFrame.GetRow(2), {0, 0, c.zPlain}));
        EXPECT_TRUE(Near(mirrored.uvFrame.GetRow(2), {0, 0, -c.zPlain}));
        // The other rows are the mirror images of the plain ones.
        auto mir = [](const Point3& p) { return Point3(-p.x, p.y, p.z); };
        for (int r : {0, 1, 3}) EXPECT_TRUE(Near(mirrored.uvFrame.GetRow(r), mir(plain.uvFrame.GetRow(r)))) << "row " << r;
        EXPECT_TRUE(IsNearIdentity(mirrored.uvFrame * mirrored.uvFrameInv));
    }
}

TEST_F(FaceFrameTilted, NoUVFrameWithoutUsableChannel) {
    struct Case {
        const char* name;
        int channel;
        std::function<void(MNMesh&)> change;
    };
    const std::vector<Case> cases = {
        {"channel = channel count", 2, [](MNMesh&) {}},
        {"channel beyond the count", 7, [](MNMesh&) {}},
        {"negative channel", -1, [](MNMesh&) {}},
        {"empty channel", 0, [](MNMesh&) {}},
        {"faces but no vertices", 1, [](MNMesh& mm) { mm.m[1].v.clear(); }},
        {"vertices but no faces", 1, [](MNMesh& mm) { mm.m[1].f.clear(); }},
    };
    const FaceFrame good = Build(EDGE_CENTER_FIRST);
    ASSERT_TRUE(good.uvValid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MNMesh mm = m;
        c.change(mm);
        FaceFrame fr = good;  // a record that had a UV frame is rebuilt
        fr.Build(mm, 1, 1, EDGE_CENTER_FIRST, true, c.channel, -1);
        EXPECT_FALSE(fr.uvValid);
        // The mesh-space frame does not depend on the channel.
        EXPECT_TRUE(NearRows(fr.frame, good.frame.GetRow(0), good.frame.GetRow(1), good.frame.GetRow(2),
                             good.frame.GetRow(3)));
    }
}

TEST_F(FaceFrameTilted, RecordsReadTheLiveMeshAfterItsArraysMoveOrAreFreed) {
    // Records built on a mesh that is then destroyed (as the host deletes an evaluated mesh), read
    // after the live mesh's channel list grew and channel 1 was refilled (as preparing a channel
    // does): they name face, edge, vertices and channel by number, so every reader gets live data.
    std::vector<FaceFrame> frames(2);
    {
        MNMesh built = m;
        for (int f = 0; f < 2; ++f) frames[f].Build(built, f, 0, EDGE_CENTER_FIRST, true, 1, -1);
    }
    m.SetMapNum(MAX_MESHMAPS);
    Map(1.0f);
    ASSERT_EQ(frames[0].edge, 1);  // "Min len": e1 (0-3) for f0, e4 (2-0) for f1
    ASSERT_EQ(frames[1].edge, 4);

    const FaceFrame& fr = frames[1];
    ASSERT_EQ(fr.mapChannel, 1);
    const MNMapFace& mf = m.M(fr.mapChannel)->f[fr.face];
    for (int i = 0; i < mf.deg; ++i) {
        const int vert = m.f[fr.face].vtx[i];
        if (vert == fr.originVert) { EXPECT_TRUE(Near(m.m[1].V(mf.tv[i]), fr.uvOrigin)); }
        if (vert == fr.otherVert) { EXPECT_TRUE(Near(m.m[1].V(mf.tv[i]), fr.uvOther)); }
    }

    // The pass order and the "One for all" frame follow the selection of the mesh they are given.
    m.e[4].SetFlag(MN_SEL);
    OrderFrames(m, frames, false, false, 0);
    EXPECT_EQ(frames[0].face, 1);
    m.v[3].SetFlag(MN_SEL);  // an end of f0's edge only
    MoveGlobalFrameFirst(m, frames);
    EXPECT_EQ(frames[0].face, 0);
}

// ---------------------------------------------------------------------------------------------
// The third vertex of the UV frame: never straight above the origin, never on the edge line

TEST(FaceFrameUVThirdVertex, ThirdVertexAboveTheOriginIsRejected) {
    MNMesh m = MeshWithChannels({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    MapCorners(m, 1, [](int, const Point3& p) { return Flat(p); });
    ASSERT_EQ(m.e[0].v1, 0);
    ASSERT_EQ(m.e[0].v2, 1);

    FaceFrame fr;
    fr.Build(m, 0, 0, EDGE_CENTER_FIRST, true, 1, -1);  // ties e0 / e2 under "Min len": e0
    ASSERT_EQ(fr.edge, 0);
    EXPECT_TRUE(fr.frame.IsIdentity());  // rows (1 0 0), (0 1 0), (0 0 1), origin 0, flags kept up to date
    EXPECT_FALSE(fr.uvValid);
    EXPECT_EQ(fr.thirdVert, -1);
    EXPECT_TRUE(Near(fr.thirdPos, {0, 1, 0}));  // the last vertex examined

    fr.Build(m, 0, 0, EDGE_CENTER_MIDDLE, true, 1, -1);  // q.x = -0.5 from the midpoint
    ASSERT_TRUE(fr.uvValid);
    EXPECT_EQ(fr.thirdVert, 2);
    EXPECT_TRUE(Near(fr.uvCenter, {0.5f, 0, 0}));
    EXPECT_TRUE(NearRows(fr.uvFrame, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0, 0}));

    fr.Build(m, 0, 0, EDGE_CENTER_SECOND, true, 1, -1);
    ASSERT_TRUE(fr.uvValid);
    EXPECT_TRUE(NearRows(fr.uvFrame, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}));

    // The free helpers accept that vertex.
    EXPECT_EQ(FindThirdVertex(m, 0, 0, 1), 2);
    EXPECT_TRUE(IsNearIdentity(FaceUVFrame(m, 1, 0, 0, 0)));

    // Mirrored coordinates on the same face.
    MapCorners(m, 1, [](int, const Point3& p) { return Point3(1.0f - p.x, p.y, 0.0f); });
    fr.Build(m, 0, 0, EDGE_CENTER_MIDDLE, true, 1, -1);
    ASSERT_TRUE(fr.uvValid);
    EXPECT_TRUE(Near(fr.uvFrame.GetRow(2), {0, 0, -1}));
}

TEST(FaceFrameUVThirdVertex, VertexOnTheEdgeLineIsSkipped) {
    // Quad whose corner 2 continues the orienting edge's line; corner 3 becomes the third vertex.
    MNMesh m = MeshWithChannels({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1, 2, 3}});
    MapCorners(m, 1, [](int, const Point3& p) { return Flat(p); });
    FaceFrame fr;
    fr.Build(m, 0, 0, EDGE_CENTER_FIRST, true, 1, 0);
    ASSERT_TRUE(fr.uvValid);
    EXPECT_EQ(fr.thirdVert, 3);
    EXPECT_TRUE(Near(fr.uvThird, {1, 1, 0}));
}

// ---------------------------------------------------------------------------------------------
// Free helpers: FrameFromPoints, FindThirdVertex, FaceUVFrame

TEST(FaceFrameFromPoints, RowsAndFlags) {
    const Point3 A(1, 2, 3), u(0.6f, 0, 0.8f), v(0, 1, 0);
    // T ahead of B along the edge still sets the side of Y.
    EXPECT_TRUE(NearRows(FrameFromPoints(A, A + u * 2.0f, A + u * 3.0f + v * 0.5f), u, v, u ^ v, A));
    EXPECT_TRUE(NearRows(FrameFromPoints(A, A + u * 2.0f, A + u - v), u, -v, -(u ^ v), A));
    EXPECT_TRUE(FrameFromPoints({0, 0, 0}, {2, 0, 0}, {1, 3, 0}).IsIdentity());
}

TEST(FaceFrameFindThirdVertex, FirstCornerOffTheEdgeLine) {
    const MNMesh square = testmesh::Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const MNMesh kinked = testmesh::Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    const MNMesh line = testmesh::Polygon({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
    struct Case {
        const char* name;
        const MNMesh* mesh;
        int a, b, expected;
    };
    const std::vector<Case> cases = {
        {"first qualifying corner", &square, 0, 1, 2},
        {"perpendicular at a is accepted", &square, 1, 2, 0},
        {"collinear ahead skipped", &kinked, 0, 1, 3},
        {"collinear behind skipped", &kinked, 1, 2, 3},
        {"all collinear", &line, 0, 1, -1},
        {"all collinear, reversed", &line, 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindThirdVertex(*c.mesh, 0, c.a, c.b), c.expected);
    }
}

TEST_F(FaceFrameTilted, FaceUVFrameOutOfRangeGivesIdentity) {
    struct Case {
        int face, edge, vertex;
    };
    const std::vector<Case> cases = {{-1, 0, 0}, {1, -1, 0},       {1, 0, -1},       {m.FNum(), 0, 0},
                                     {1, m.ENum(), 0}, {1, 0, m.VNum()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.face << " " << c.edge << " " << c.vertex);
        const Matrix3 r = FaceUVFrame(m, 1, c.face, c.edge, c.vertex);
        EXPECT_TRUE(r == Matrix3());
    }
}

TEST_F(FaceFrameTilted, FaceUVFrameFromTheCornerCoordinates) {
    for (int start : {0, 1}) {
        SCOPED_TRACE(start);
        const int other = 1 - start;
        const int third = FindThirdVertex(m, 1, start, other);
        ASSERT_EQ(third, 2);
        const MNMapFace& mf = m.m[1].f[1];
        auto at = [&](int vert) { return Flat(m.m[1].V(mf.tv[FaceVertexIndex(m, 1, vert)])); };
        const Matrix3 r = FaceUVFrame(m, 1, 1, 0, start);
        const Matrix3 want = FrameFromPoints(at(start), at(other), at(third));
        EXPECT_TRUE(NearRows(r, want.GetRow(0), want.GetRow(1), want.GetRow(2), want.GetRow(3)));
    }
    // Spelled out for the start at vertex 0: f1's own coordinates (not f0's, shifted by 10), flattened.
    EXPECT_TRUE(IsNearIdentity(FaceUVFrame(m, 1, 1, 0, 0)));
    EXPECT_TRUE(NearRows(FaceUVFrame(m, 1, 1, 0, 1), {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {2, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Degenerate faces: every matrix stays finite

TEST(FaceFrameDegenerate, EveryMatrixIsFinite) {
    struct Case {
        const char* name;
        std::vector<Point3> points;
        bool coincidentUVs;
    };
    const std::vector<Case> cases = {
        {"zero-length orienting edge", {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false},
        {"corners on a line", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, false},
        {"all corners at one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false},
        {"coincident coordinates on the channel", {{0, 0, 0}, {2, 0, 0}, {0.5f, 1, 0}}, true},
    };
    for (const Case& c : cases) {
        std::vector<int> corners;
        for (int i = 0; i < static_cast<int>(c.points.size()); ++i) corners.push_back(i);
        MNMesh m = MeshWithChannels(c.points, {corners});
        MapCorners(m, 1, [&](int, const Point3& p) { return c.coincidentUVs ? Point3(0.5f, 0.5f, 0.0f) : Flat(p); });
        for (int rule : {0, 1}) {
            for (int ec : {EDGE_CENTER_FIRST, EDGE_CENTER_MIDDLE, EDGE_CENTER_SECOND, EDGE_CENTER_SELECTED}) {
                SCOPED_TRACE(::testing::Message() << c.name << ", rule " << rule << ", EdgeCenter " << ec);
                FaceFrame fr;
                fr.Build(m, 0, rule, ec, true, 1, -1);
                EXPECT_TRUE(FiniteMatrix(fr.frame, "frame"));
                EXPECT_TRUE(FiniteMatrix(fr.frameInv, "frameInv"));
                EXPECT_TRUE(FiniteMatrix(fr.uvFrame, "uvFrame"));
                EXPECT_TRUE(FiniteMatrix(fr.uvFrameInv, "uvFrameInv"));
                EXPECT_TRUE(Finite(fr.axisX) && Finite(fr.axisY) && Finite(fr.normal) && Finite(fr.origin));
            }
        }
        for (int e : m.f[0].edg) {
            for (int vert : {m.e[e].v1, m.e[e].v2}) {
                SCOPED_TRACE(::testing::Message() << c.name << ", FaceUVFrame edge " << e << " vertex " << vert);
                EXPECT_TRUE(FiniteMatrix(FaceUVFrame(m, 1, 0, e, vert), "FaceUVFrame"));
            }
        }
    }
}
