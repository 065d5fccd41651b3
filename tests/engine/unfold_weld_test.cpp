// Unfolding faces in UV and the floods built on it, the map-vertex weld, and reading a face's
// coordinates back into the parameters (Get UV from face).
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "engine/UnfoldAhead.h"
#include "shell/FrameParams.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"
#include "support/ResultDump.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using kvtest::ModScene;

UVVert& CornerUV(MNMesh& m, int face, int vertex, int ch = 1) {
    MNMap& map = m.m[ch];
    for (int c = 0; c < m.f[face].deg; ++c)
        if (m.f[face].vtx[c] == vertex) return map.v[map.f[face].tv[c]];
    throw std::runtime_error("vertex not in face");
}

// Gives every corner a map vertex of its own on channel 1, from a function of the corner's point.
void SetCoords(MNMesh& m, const std::function<UVVert(int face, const Point3& p)>& fn) {
    m.SetMapNum(2);
    MNMap& map = m.m[1];
    map.ClearAndFree();
    map.f.resize(m.FNum());
    for (int f = 0; f < m.FNum(); ++f) {
        map.f[f].deg = m.f[f].deg;
        for (int v : m.f[f].vtx) map.f[f].tv.push_back(map.NewVert(fn(f, m.P(v))));
    }
}

bool Near(const UVVert& a, const UVVert& b, float eps = 1e-5f) { return a.Equals(b, eps); }

TEST(Unfold, MergeUVVert) {
    MNMap map;
    map.v = {UVVert(0, 0, 0), UVVert(1, 1, 1)};
    MergeUVVert(map, 0, 1, false);
    EXPECT_EQ(map.v[0], UVVert(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(map.v[1], UVVert(0.5f, 0.5f, 0.5f));
    map.v = {UVVert(0, 0, 0), UVVert(1, 1, 1)};
    MergeUVVert(map, 0, 1, true);
    EXPECT_EQ(map.v[0], UVVert(0, 0, 0));
    EXPECT_EQ(map.v[1], UVVert(0, 0, 0));
    MergeUVVert(map, 0, 7, false);  // an index outside the channel changes nothing
    EXPECT_EQ(map.VNum(), 2);
}

TEST(Unfold, FaceLandsNextToItsNeighbourKeepingSize) {
    // Face 0 = (0,1,4,3), face 1 = (1,2,5,4); face 1's coordinates turned by 70 degrees and moved.
    MNMesh m = testmesh::QuadStrip(2);
    const float c = std::cos(1.2217305f), s = std::sin(1.2217305f);
    SetCoords(m, [&](int f, const Point3& p) {
        if (f == 0) return UVVert(p.x, p.y, 0);
        return UVVert(p.x * c - p.y * s + 5, p.x * s + p.y * c + 3, 0);
    });
    const int edge = UnfoldFace(m, 1, 0, 1);
    ASSERT_GE(edge, 0);
    EXPECT_EQ(m.e[edge].f1, 0);
    EXPECT_EQ(m.e[edge].f2, 1);
    // Unfolding a flat strip lays face 1 where the mesh has it: across the shared edge from face 0.
    for (int v : {1, 2, 4, 5}) EXPECT_TRUE(Near(CornerUV(m, 1, v), UVVert(m.P(v).x, m.P(v).y, 0))) << v;
    // Face 0 did not move.
    for (int v : {0, 1, 3, 4}) EXPECT_TRUE(Near(CornerUV(m, 0, v), UVVert(m.P(v).x, m.P(v).y, 0))) << v;
}

TEST(Unfold, NothingMovesWithoutSharedEdgeOrWithDegenerateCoordinates) {
    MNMesh apart = kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
    SetCoords(apart, [](int f, const Point3& p) { return UVVert(p.x + f, p.y, 0); });
    const std::vector<UVVert> before = apart.m[1].v;
    EXPECT_EQ(UnfoldFace(apart, 1, 0, 1), -1);
    EXPECT_EQ(apart.m[1].v, before);

    // Face 1's coordinates all at one point: its UV frame is singular, it stays as it was.
    MNMesh strip = testmesh::QuadStrip(2);
    SetCoords(strip, [](int f, const Point3& p) { return f == 0 ? UVVert(p.x, p.y, 0) : UVVert(0.3f, 0.3f, 0); });
    const std::vector<UVVert> flat = strip.m[1].v;
    EXPECT_GE(UnfoldFace(strip, 1, 0, 1), 0);
    EXPECT_EQ(strip.m[1].v, flat);
}

// Corners of the two faces of every shared edge that do not meet in UV.
int Seams(const MNMesh& m) {
    int seams = 0;
    for (const MNEdge& e : m.e) {
        if (e.f2 < 0) continue;
        auto uv = [&](int f, int v) {
            const MNMap& map = m.m[1];
            for (int c = 0; c < m.f[f].deg; ++c)
                if (m.f[f].vtx[c] == v) return map.v[map.f[f].tv[c]];
            return UVVert();
        };
        if (!Near(uv(e.f1, e.v1), uv(e.f2, e.v1), 1e-4f) || !Near(uv(e.f1, e.v2), uv(e.f2, e.v2), 1e-4f)) ++seams;
    }
    return seams;
}

TEST(Flood, CylinderRingReachesEveryFaceOnceWithOneSeam) {
    ModScene s(testmesh::CylinderRing(8));
    s.Block().SetValue(PARAM_GROUP_ALL, 0, 1);
    s.Block().SetValue(PARAM_CHAIN_ON, 0, 1);
    const MNMesh& out = s.Evaluate();
    EXPECT_EQ(Seams(out), 1);
    // Without the flood every shared edge is a seam.
    s.Block().SetValue(PARAM_CHAIN_ON, 0, 0);
    s.Block().SetValue(PARAM_GROUP_ALL, 0, 0);
    EXPECT_EQ(Seams(s.Evaluate()), 8);
}

TEST(Flood, ByGroupNeverJoinsAFaceOnTheSourcesSelectedEdge) {
    // A 1 x 3 rectangle and a trapezoid beside it: both faces' longest edge is the shared one.
    const MNMesh m = kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {0, 3, 0}, {2, 0, 0}, {2, 2, 0}},
                                      {{0, 1, 2, 3}, {1, 4, 5, 2}});
    const int shared = 1;
    ASSERT_EQ(m.e[shared].f2, 1);
    for (bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "shared edge picked" : "nothing picked");
        ModScene s(m);
        s.Block().SetValue(PARAM_CONTINUED, 0, 1);
        s.Block().SetValue(PARAM_CONTINUITY_BY_GROUP, 0, 1);
        s.Block().SetValue(PARAM_PARALLEL_FACE, 0, 1);
        if (picked) s.mod->pickedEdges = {shared};
        MNMesh& out = s.Evaluate();
        ASSERT_EQ(s.mod->frames[0].edge, shared);
        ASSERT_EQ(s.mod->frames[1].edge, shared);
        // Face 1's own frame lays it over face 0; unfolded it lies across the edge.
        EXPECT_NEAR(CornerUV(out, 1, 4).y, picked ? 0.1f : -0.1f, 1e-5f);
    }
}

// Runs fn on a thread with a small stack, as a deep recursion would overflow it.
void OnSmallStack(const std::function<void()>& fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto call = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&fn)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(Flood, LongStripsDoNotExhaustASmallStack) {
    const MNMesh strip = testmesh::QuadStrip(2000);
    int seamsPlain = -1, seamsGrouped = -1;
    OnSmallStack([&] {
        ModScene s(strip);
        s.Block().SetValue(PARAM_GROUP_ALL, 0, 1);
        s.Block().SetValue(PARAM_CHAIN_ON, 0, 1);
        seamsPlain = Seams(s.Evaluate());
    });
    OnSmallStack([&] {
        ModScene s(strip);
        s.Block().SetValue(PARAM_CONTINUED, 0, 1);
        s.Block().SetValue(PARAM_CONTINUITY_BY_GROUP, 0, 1);
        s.Block().SetValue(PARAM_PARALLEL_FACE, 0, 1);
        s.Block().SetValue(PARAM_PROGRESSIVE_CONTINUITY, 0, 1);
        seamsGrouped = Seams(s.Evaluate());
    });
    EXPECT_EQ(seamsPlain, 0);
    EXPECT_EQ(seamsGrouped, 0);
}

bool SameMatrix(const Matrix3& a, const Matrix3& b) {
    for (int r = 0; r < 4; ++r)
        if (std::memcmp(&a[r], &b[r], sizeof(Point3)) != 0) return false;
    return a.GetIdentFlags() == b.GetIdentFlags();
}

// The unfolds of a flood made in one go (frames taken ahead, on threads when there are many) must
// leave every coordinate as UnfoldFaceAcross one after another does, also when faces share map
// vertices (a face's coordinates then move before its turn) or have coordinates on one line.
TEST(Unfold, InOrderMatchesOneAfterAnother) {
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        kvtest::Rng rng(round);
        // Rounds 0 and 1 have more links than one block (prepared beside the unfolds of the
        // block before), 2 and 3 more than a thread takes.
        MNMesh m = round < 2   ? kvtest::RandomMixedMesh(round, 200, 180)
                   : round < 4 ? kvtest::RandomMixedMesh(round, 90, 60)
                               : kvtest::RandomMixedMesh(round, 3 + rng.Below(8), 2 + rng.Below(6));
        MNMap& map = m.m[1];
        // Shared map vertices: some corners take the map vertex of the mesh vertex's first corner.
        if (round % 3 == 1) {
            std::vector<int> first(static_cast<size_t>(m.VNum()), -1);
            for (int f = 0; f < m.FNum(); ++f)
                for (int c = 0; c < m.f[f].deg; ++c) {
                    int& t = first[m.f[f].vtx[c]];
                    if (t < 0) t = map.f[f].tv[c];
                    else if (rng.Below(2)) map.f[f].tv[c] = t;
                }
        }
        // Coordinates on one line, and a map face too short for its mesh face.
        if (round % 4 == 2)
            for (int t : map.f[1].tv) map.v[t] = UVVert(0.25f, 0.5f, 0.0f);
        if (round % 5 == 3) map.f[2].tv.resize(1);
        // Links over shared edges in random order and direction, faces moved more than once.
        std::vector<UnfoldLink> links;
        for (int e = 0; e < m.ENum(); ++e)
            if (m.e[e].f2 >= 0) {
                const bool flip = rng.Below(2);
                links.push_back({flip ? m.e[e].f2 : m.e[e].f1, flip ? m.e[e].f1 : m.e[e].f2, e});
            }
        for (size_t i = links.size(); i > 1; --i) std::swap(links[i - 1], links[rng.Below(static_cast<int>(i))]);
        MNMesh one = m, all = m;
        for (const UnfoldLink& l : links) UnfoldFaceAcross(one, 1, l.from, l.face, l.edge);
        UnfoldScratch scratch;
        UnfoldInOrder(all, 1, links, scratch);
        if (round < 2) { ASSERT_GT(links.size(), kUnfoldBlock); }
        ASSERT_EQ(one.m[1].VNum(), all.m[1].VNum());
        for (int t = 0; t < one.m[1].VNum(); ++t)
            ASSERT_EQ(std::memcmp(&one.m[1].v[t], &all.m[1].v[t], sizeof(UVVert)), 0) << "map vertex " << t;
        // The corners found once give FaceUVFrame's frame for every face, edge and end, and for
        // arguments out of range (on the large meshes, for some faces at their own edges).
        const bool large = round < 4;
        for (int f = -1; f <= m.FNum(); f += large ? 37 : 1) {
            std::vector<int> edges{-1, m.ENum(), rng.Below(m.ENum())};
            if (f >= 0 && f < m.FNum()) edges.insert(edges.end(), m.f[f].edg.begin(), m.f[f].edg.end());
            if (!large)
                for (int e = 0; e < m.ENum(); ++e) edges.push_back(e);
            for (int e : edges) {
                const bool in = e >= 0 && e < m.ENum();
                for (int v : {in ? m.e[e].v1 : 0, in ? m.e[e].v2 : 1, -1, m.VNum()})
                    ASSERT_TRUE(SameMatrix(FaceUVFrame(all, 1, f, e, v),
                                           UVFrameAt(all.m[1], FindUVFrameCorners(all, all.m[1], f, e, v))))
                        << "face " << f << " edge " << e << " vertex " << v;
            }
        }
    }
}

// Three triangles around vertex 0 (faces 0, 1, 2 in that order), every face working.
struct WeldFan {
    WeldFan() : scene(kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                                       {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}})) {
        scene.Evaluate();
        mesh = scene.mod->cachedMesh;
        SetCoords(mesh, [](int, const Point3& p) { return UVVert(p.x + 10, p.y + 10, 0.5f); });
        for (MNFace& f : mesh.f) f.SetFlag(MESH_WORK);
        mesh.v[0].SetFlag(MESH_WORK);
        k().mapCh = 1;
        k().length = 7.0f;
    }
    Kelvane& k() { return *scene.mod; }
    // The map vertex of face f's corner at vertex 0.
    int Corner(int f) { return mesh.m[1].f[f].tv[0]; }
    ModScene scene;
    MNMesh mesh;
};

TEST(Weld, RunningMeanThresholdAndLowestIndex) {
    struct Row {
        const char* name;
        float u[3];
        float threshold;
        bool joined[3];  // which faces end up on the group's vertex
        float meanU;
    };
    const Row rows[] = {
        {"close corners join at their mean", {0.2f, 0.25f, 5.0f}, 0.1f, {true, true, false}, 0.225f},
        {"a small threshold keeps them apart", {0.2f, 0.25f, 5.0f}, 0.01f, {true, false, false}, 0.2f},
        {"each corner meets the running mean", {0.0f, 0.08f, 0.16f}, 0.1f, {true, true, false}, 0.04f},
        {"a distance equal to the threshold joins", {0.0f, 0.5f, 9.0f}, 0.5f, {true, true, false}, 0.25f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WeldFan fan;
        for (int f = 0; f < 3; ++f) fan.mesh.m[1].v[fan.Corner(f)] = UVVert(r.u[f], 0.3f, 0.5f);
        const int first = fan.Corner(0), third = fan.Corner(2);
        const UVVert thirdBefore = fan.mesh.m[1].v[third];
        fan.k().weldThreshold = r.threshold;
        fan.k().WeldUVVerts(fan.mesh);
        for (int f = 0; f < 3; ++f) EXPECT_EQ(fan.Corner(f) == first, r.joined[f]) << f;
        EXPECT_NEAR(fan.mesh.m[1].v[first].x, r.meanU, 1e-6f);
        EXPECT_EQ(fan.mesh.m[1].v[first].y, 0.3f);
        EXPECT_EQ(fan.mesh.m[1].v[first].z, 7.0f);  // the "Length" value
        EXPECT_EQ(fan.mesh.m[1].v[third], thirdBefore);
        EXPECT_TRUE(fan.mesh.v[0].GetFlag(MESH_DONE));
        for (int v = 1; v < 5; ++v) EXPECT_FALSE(fan.mesh.v[v].GetFlag(MESH_DONE)) << v;
    }
}

TEST(Weld, MissingChannelAndDeadFacesAreNotRead) {
    WeldFan fan;
    fan.k().mapCh = 40;  // no such channel: nothing is read, the candidate still counts as processed
    const MNMesh before = fan.mesh;
    fan.k().WeldUVVerts(fan.mesh);
    EXPECT_TRUE(fan.mesh.v[0].GetFlag(MESH_DONE));
    EXPECT_EQ(fan.mesh.m[1].v, before.m[1].v);

    WeldFan dead;
    dead.mesh.f[0].SetFlag(MN_DEAD);
    dead.mesh.m[1].f[0].tv = {999, 999, 999};  // a dead face's map face is never read
    dead.k().weldThreshold = 100.0f;
    dead.k().WeldUVVerts(dead.mesh);
    EXPECT_EQ(dead.Corner(1), dead.Corner(2));
    EXPECT_EQ(dead.mesh.m[1].f[0].tv[0], 999);
}

// A mesh large enough that the corner lists are built on threads: the result must be the plain
// form's, bit for bit, with some corners joining and some staying apart.
TEST(Weld, LargeMeshOnThreadsMatchesThePlainForm) {
    WeldFan small;
    MNMesh big = testmesh::QuadGrid(370, 370);
    SetCoords(big, [](int f, const Point3& p) {
        const float jitter = static_cast<float>((f * 7919) % 13) * 0.004f;
        return UVVert(p.x * 0.1f + jitter, p.y * 0.1f - jitter, 0.5f);
    });
    for (MNFace& f : big.f) f.SetFlag(MESH_WORK);
    for (int v = 0; v < big.VNum(); ++v)
        if (v % 11 != 3) big.v[v].SetFlag(MESH_WORK);
    big.f[5].SetFlag(MN_DEAD);
    small.k().weldThreshold = 0.02f;
    MNMesh results[2] = {big, big};
    for (int literal = 0; literal < 2; ++literal) {
        small.k().literalScans = literal != 0;
        small.k().WeldUVVerts(results[literal]);
    }
    const MNMap &fast = results[0].m[1], &plain = results[1].m[1];
    ASSERT_EQ(fast.v, plain.v);
    int joined = 0;
    for (int f = 0; f < big.FNum(); ++f) {
        ASSERT_EQ(fast.f[f].tv, plain.f[f].tv) << f;
        for (int c = 0; c < 4; ++c) joined += fast.f[f].tv[c] != big.m[1].f[f].tv[c];
    }
    EXPECT_GT(joined, 1000);
    EXPECT_LT(joined, 4 * big.FNum() - 1000);
    for (int v = 0; v < big.VNum(); ++v) ASSERT_EQ(results[0].v[v].flags, results[1].v[v].flags) << v;
    for (int f = 0; f < big.FNum(); ++f) ASSERT_EQ(results[0].f[f].flags, results[1].f[f].flags) << f;
}

TEST(Weld, EvaluationSelectsTheWeldedVertices) {
    MNMesh m = testmesh::QuadStrip(2);
    m.selLevel = MNM_SL_FACE;
    m.f[0].SetFlag(MN_SEL);
    ModScene s(m);
    s.Block().SetValue(PARAM_WELD, 0, 1);
    s.Block().SetValue(PARAM_WELD_THRESHOLD, 0, 100.0f);
    s.Block().SetValue(PARAM_LENGTH, 0, 3.0f);
    const MNMesh& out = s.Evaluate();
    // Face 0's vertices are welded and selected; face 1's own vertices are not.
    for (int v : out.f[0].vtx) EXPECT_TRUE(out.v[v].GetFlag(MN_SEL)) << v;
    EXPECT_FALSE(out.v[2].GetFlag(MN_SEL));
    EXPECT_FALSE(out.v[5].GetFlag(MN_SEL));
    EXPECT_EQ(out.m[1].v[out.m[1].f[0].tv[0]].z, 3.0f);
}

// Maps a lone irregular quad with the given settings, then reads its coordinates back in a fresh
// modifier and maps again: the second mapping must reproduce the first.
struct RoundTrip {
    float angle, uOffset, vOffset, width, height;
    int transformType, uFlip;
};

void ExpectRoundTrip(const RoundTrip& r) {
    const MNMesh quad = kvtest::MakeMesh({{0, 0, 0}, {3, 0.5f, 0}, {2.5f, 2, 0}, {0.5f, 1.5f, 0}}, {{0, 1, 2, 3}});
    ModScene first(quad);
    IParamBlock2& pb = first.Block();
    pb.SetValue(PARAM_ANGLE, 0, r.angle);
    pb.SetValue(PARAM_U_OFFSET, 0, r.uOffset);
    pb.SetValue(PARAM_V_OFFSET, 0, r.vOffset);
    pb.SetValue(PARAM_PROP, 0, 0);
    pb.SetValue(PARAM_WIDTH, 0, r.width);
    pb.SetValue(PARAM_HEIGHT, 0, r.height);
    pb.SetValue(PARAM_TRANSFORM_TYPE, 0, r.transformType);
    pb.SetValue(PARAM_U_FLIP, 0, r.uFlip);
    const MNMesh mapped = first.Evaluate();

    MNMesh input = quad;
    input.m = mapped.m;
    ModScene second(input);
    second.Block().SetValue(PARAM_TRANSFORM_TYPE, 0, r.transformType);
    second.Evaluate();
    ASSERT_TRUE(GetKelvaneInterface(second.mod)->ReadUVFromFace(0, -1));
    EXPECT_EQ(second.Block().GetInt(PARAM_U_FLIP), r.uFlip);
    const MNMesh& again = second.Evaluate();
    for (int c = 0; c < 4; ++c) {
        const UVVert a = mapped.m[1].v[mapped.m[1].f[0].tv[c]];
        const UVVert b = again.m[1].v[again.m[1].f[0].tv[c]];
        EXPECT_TRUE(Near(a, b, 1e-4f)) << "corner " << c << ": (" << a.x << ", " << a.y << ") then (" << b.x << ", "
                                       << b.y << ")";
    }
    float expectedAngle = std::fmod(r.angle, 360.0f);
    if (expectedAngle > 180.0f) expectedAngle -= 360.0f;
    if (expectedAngle <= -180.0f) expectedAngle += 360.0f;
    if (r.width == r.height) { EXPECT_NEAR(second.Block().GetFloat(PARAM_ANGLE), expectedAngle, 1e-3f); }
}

TEST(GetUV, ReadBackReproducesTheMapping) {
    for (int type : {0, 1})
        for (int flip : {0, 1})
            for (float angle : {0.0f, 30.0f, -30.0f, 135.0f, -170.0f})
                for (auto off : {std::pair{0.0f, 0.0f}, std::pair{0.3f, -0.7f}}) {
                    SCOPED_TRACE(::testing::Message() << "type " << type << " flip " << flip << " angle " << angle
                                                      << " offsets " << off.first << ", " << off.second);
                    ExpectRoundTrip({angle, off.first, off.second, 4.0f, 4.0f, type, flip});
                }
    // Width unequal to Height at angle 0.
    for (int type : {0, 1})
        for (int flip : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "unequal sizes, type " << type << " flip " << flip);
            ExpectRoundTrip({0.0f, 0.25f, 0.5f, 4.0f, 2.0f, type, flip});
        }
}

TEST(GetUV, ValuesOfAFaceInItsOwnFrameAndResets) {
    // Coordinates equal to the face's own frame coordinates: Width 1, Height 1, Angle 0, no flips.
    MNMesh quad = kvtest::MakeMesh({{0, 0, 0}, {3, 0, 0}, {2.5f, 2, 0}, {0.5f, 1.5f, 0}}, {{0, 1, 2, 3}});
    SetCoords(quad, [](int, const Point3& p) { return UVVert(p.x, p.y, 0); });
    ModScene s(quad);
    IParamBlock2& pb = s.Block();
    pb.SetValue(PARAM_U_TILE, 0, 3.0f);
    pb.SetValue(PARAM_FIT, 0, 1);
    pb.SetValue(PARAM_MAP_CENTER, 0, 1);
    pb.SetValue(PARAM_EDGE_CENTER, 0, 2);
    s.Evaluate();
    // The frame must start at the first corner: read with "EdgeCenter" "1".
    s.mod->edgeCenter = 0;
    ASSERT_TRUE(s.mod->ReadUVFromFace(0, -1));
    EXPECT_FLOAT_EQ(pb.GetFloat(PARAM_WIDTH), 1.0f);
    EXPECT_FLOAT_EQ(pb.GetFloat(PARAM_HEIGHT), 1.0f);
    EXPECT_FLOAT_EQ(pb.GetFloat(PARAM_K_PROP), 1.0f);
    EXPECT_NEAR(pb.GetFloat(PARAM_ANGLE), 0.0f, 1e-4f);
    EXPECT_EQ(pb.GetInt(PARAM_U_FLIP), 0);
    EXPECT_EQ(pb.GetInt(PARAM_V_FLIP), 0);
    EXPECT_EQ(pb.GetFloat(PARAM_U_TILE), 1.0f);
    EXPECT_EQ(pb.GetInt(PARAM_FIT), 0);
    EXPECT_EQ(pb.GetInt(PARAM_MAP_CENTER), 0);
    EXPECT_EQ(pb.GetInt(PARAM_EDGE_CENTER), 0);
    EXPECT_FALSE(s.mod->ReadUVFromFace(1, -1));
}

TEST(GetUV, DegenerateCoordinatesWriteNothing) {
    MNMesh quad = kvtest::MakeMesh({{0, 0, 0}, {3, 0, 0}, {2.5f, 2, 0}, {0.5f, 1.5f, 0}}, {{0, 1, 2, 3}});
    for (auto coords : std::vector<std::function<UVVert(const Point3&)>>{
             [](const Point3&) { return UVVert(0.5f, 0.5f, 0); },                 // one point
             [](const Point3& p) { return UVVert(p.x, 2 * p.x, 0); }}) {          // on a line
        MNMesh m = quad;
        SetCoords(m, [&](int, const Point3& p) { return coords(p); });
        ModScene s(m);
        s.Evaluate();
        s.Block().SetValue(PARAM_ANGLE, 0, 12.0f);
        s.mod->ReadUVFromFace(0, -1);
        EXPECT_EQ(s.Block().GetFloat(PARAM_ANGLE), 12.0f);
        EXPECT_EQ(s.Block().GetFloat(PARAM_WIDTH), 10.0f);
        for (const ParamDef& p : GetFrameParamsDesc()->Params())
            if (p.type == TYPE_FLOAT) { EXPECT_TRUE(std::isfinite(s.Block().GetFloat(p.id))) << p.int_name; }
    }
}

}  // namespace
