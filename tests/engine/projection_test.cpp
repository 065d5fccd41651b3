// The projection passes: frame order, grouping, sizing and the one-shot requests, the matrix of
// one projection, the mapper's crosswise tiles and flips, the image aspect, and which pass runs.
#include "engine/FrameOrder.h"
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "sdk/Material.h"
#include "shell/FrameParams.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

using kvtest::ModScene;

// Reads a face corner's coordinates in map channel ch (channel 1 by default): the map face's tv
// index picks the map vertex.
UVVert UV(const MNMesh& m, int face, int corner, int ch = 1) {
    const MNMap& map = m.m[ch];
    return map.v[map.f[face].tv[corner]];
}

// Unconnected quads, each with vertices of its own, corners in the given order.
MNMesh SeparateQuads(const std::vector<std::array<Point3, 4>>& quads) {
    std::vector<Point3> pts;
    std::vector<std::vector<int>> faces;
    for (const auto& q : quads) {
        // Each quad's corners follow every earlier point, so the second quad's face is {4, 5, 6,
        // 7}.
        const int base = static_cast<int>(pts.size());
        pts.insert(pts.end(), q.begin(), q.end());
        faces.push_back({base, base + 1, base + 2, base + 3});
    }
    return kvtest::MakeMesh(pts, faces);
}

// An axis-aligned w x h rectangle in the z = 0 plane at (x, y), first edge along +x.
std::array<Point3, 4> Rect(float x, float y, float w, float h) {
    // The corners run counter-clockwise seen from +z, so the normal is +z. Rect(0, 0, 2, 1) gives
    // (0,0), (2,0), (2,1), (0,1).
    return {Point3(x, y, 0), Point3(x + w, y, 0), Point3(x + w, y + h, 0), Point3(x, y + h, 0)};
}

// Faces in the order of the modifier's frames.
std::vector<int> FrameFaces(const Kelvane& k) {
    std::vector<int> out;
    for (const FaceFrame& f : k.frames) out.push_back(f.face);
    return out;
}

// A linear search that returns null when the face got no frame.
const FaceFrame* FrameOf(const Kelvane& k, int face) {
    for (const FaceFrame& f : k.frames)
        if (f.face == face) return &f;
    return nullptr;
}

// Coordinates a point gets in a projection laid in frame r with defaults but the size: the point
// in the frame's axes divided by the size, computed without the matrix code.
UVVert ExpectedUV(const FaceFrame& r, const Point3& p, float w, float h) {
    // With the frame at the origin, axisX along +x and w = 10, the point (2, 0, 0) gets u = 2 / 10
    // = 0.2.
    const Point3 d = p - r.origin;
    return {(d % r.axisX) / w, (d % r.axisY) / h, 0.0f};
}

// u and v are compared within 1e-5; w must be exactly 0.
void ExpectNear(const UVVert& a, const UVVert& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_EQ(a.z, 0.0f) << what;
}

TEST(Projection, CubeWithDefaultsMapsEachFaceInItsOwnFrame) {
    // A cube of side 2, whose six quad faces have equal edges.
    ModScene s(testmesh::Cube(2.0f));
    const MNMesh& out = s.Evaluate();
    ASSERT_EQ(s.mod->frames.size(), 6u);
    for (int f = 0; f < 6; ++f) {
        // "Max len" on equal edges keeps the face's first edge; "1" puts the origin at its first end.
        const MNEdge& e = out.e[out.f[f].edg[0]];
        const Point3 origin = out.P(e.v1);
        const Point3 X = Normalize(out.P(e.v2) - origin);
        Point3 c(0, 0, 0);
        for (int v : out.f[f].vtx) c += out.P(v) / 4.0f;
        const Point3 toC = c - origin;
        // Y is the direction to the face centre with its part along X removed, so it lies in the
        // face at a right angle to X.
        const Point3 Y = Normalize(toC - X * (toC % X));
        for (int k = 0; k < 4; ++k) {
            const Point3 d = out.P(out.f[f].vtx[k]) - origin;
            // Both divisors are 10, the default width and length.
            ExpectNear(UV(out, f, k), UVVert((d % X) / 10.0f, (d % Y) / 10.0f, 0.0f), "cube corner");
        }
        // The orienting edge's origin sits at (0, 0).
        for (int k = 0; k < 4; ++k)
            if (out.f[f].vtx[k] == e.v1) ExpectNear(UV(out, f, k), UVVert(0, 0, 0), "origin");
    }
    // Every working face was mapped once, with map vertices of its own.
    EXPECT_EQ(out.m[1].VNum(), 1 + 6 * 4);
    // Every face worked on is left selected.
    for (int f = 0; f < 6; ++f) EXPECT_TRUE(out.f[f].GetFlag(MN_SEL));
}

TEST(Projection, FrameOrder) {
    // Rectangles (w x h): shortest edges 1, 3, 0.5, 2.5; longest 2, 4, 1, 3.
    const MNMesh quads = SeparateQuads({Rect(0, 0, 2, 1), Rect(5, 0, 4, 3), Rect(10, 0, 1, 0.5f), Rect(15, 0, 3, 2.5f)});
    struct Row {
        int type;
        std::vector<int> picks;
        std::vector<int> order;
    };
    // Face 3's top edge (its third edge) is edge 14.
    const Row rows[] = {{1, {}, {1, 3, 0, 2}}, {0, {}, {2, 0, 3, 1}}, {1, {14}, {3, 1, 0, 2}}, {0, {14}, {3, 2, 0, 1}}};
    for (const Row& r : rows) {
        ModScene s(quads);
        s.Block().SetValue(PARAM_TYPE, 0, r.type);
        s.mod->pickedEdges = r.picks;
        s.Evaluate();
        EXPECT_EQ(FrameFaces(*s.mod), r.order) << "type " << r.type << " picks " << r.picks.size();
    }
}

TEST(Projection, LoopOrderReplacesLengthOrder) {
    // Four quads in a row and a big separate quad (face 4) off the loop.
    MNMesh m = testmesh::QuadStrip(4);
    ModScene s(m);
    // Walking from the last bottom edge runs back along the row.
    const int lastBottom = m.f[3].edg[0];
    s.mod->pickedEdges = {lastBottom};
    s.Block().SetValue(PARAM_LOOP, 0, 1);
    s.Evaluate();
    // One loop edge for each quad of the row.
    EXPECT_EQ(s.mod->loopEdges.size(), 4u);
    EXPECT_EQ(FrameFaces(*s.mod), (std::vector<int>{3, 2, 1, 0}));
    // Each frame's order key is its edge's position in the loop, so the loop order replaces
    // length.
    for (const FaceFrame& f : s.mod->frames) EXPECT_EQ(f.orderKey, s.mod->LoopEdgeIndex(f.edge));
}

// Five separate unit-ish quads: normals and orienting directions chosen per case.
//  0: normal +z, edge +x, smoothing 1      1: normal +z, edge +y, smoothing 2
//  2: normal -z, edge +x, smoothing 1      3: normal +z, edge -x, smoothing 4
//  4: normal +x, edge +y, smoothing 1
MNMesh GroupingQuads() {
    MNMesh m = SeparateQuads({
        Rect(0, 0, 2, 1),
        {Point3(10, 0, 0), Point3(10, 2, 0), Point3(9, 2, 0), Point3(9, 0, 0)},
        {Point3(20, 0, 0), Point3(22, 0, 0), Point3(22, -1, 0), Point3(20, -1, 0)},
        {Point3(32, 0, 0), Point3(30, 0, 0), Point3(30, -1, 0), Point3(32, -1, 0)},
        {Point3(40, 0, 0), Point3(40, 2, 0), Point3(40, 2, 1), Point3(40, 0, 1)},
    });
    // Faces 0, 2 and 4 share smoothing bit 1. Faces 1 and 3 have bits of their own.
    const DWORD sm[] = {1, 2, 1, 4, 1};
    for (int f = 0; f < 5; ++f) m.f[f].smGroup = sm[f];
    return m;
}

TEST(Projection, GroupingCriteria) {
    struct Row {
        const char* name;
        int parallelFace, parallel, bySmooth, condition;
        std::vector<std::vector<int>> groups;  // leader first
    };
    // Members join when they match the leader, not a member, so a shared criterion between
    // non-leaders does not count. In "faces or edges", face 1 joins face 0 by normal and face 2
    // joins by edge axis, yet face 4 stays alone. Condition 0 requires all chosen criteria,
    // condition 1 any one.
    const Row rows[] = {
        {"faces only: same direction normals", 1, 0, 0, 0, {{0, 1, 3}, {2}, {4}}},
        {"edges only: either direction", 0, 1, 0, 0, {{0, 2, 3}, {1, 4}}},
        {"smoothing groups equal", 0, 0, 1, 1, {{0, 2, 4}, {1}, {3}}},
        {"faces and edges", 1, 1, 0, 0, {{0, 3}, {1}, {2}, {4}}},
        {"faces or edges", 1, 1, 0, 1, {{0, 1, 2, 3}, {4}}},
        {"no criterion: one face each", 0, 0, 0, 1, {{0}, {1}, {2}, {3}, {4}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ModScene s(GroupingQuads());
        s.Block().SetValue(PARAM_PARALLEL_FACE, 0, r.parallelFace);
        s.Block().SetValue(PARAM_PARALLEL, 0, r.parallel);
        s.Block().SetValue(PARAM_BY_SMOOTH, 0, r.bySmooth);
        s.Block().SetValue(PARAM_CONDITION, 0, r.condition);
        // One centre per projection makes mapCenters' size the number of groups.
        s.Block().SetValue(PARAM_TRANSFORM_TYPE, 0, 1);  // one map centre per projection
        const MNMesh& out = s.Evaluate();
        EXPECT_EQ(s.mod->mapCenters.size(), r.groups.size());
        for (const auto& g : r.groups) {
            const FaceFrame* leader = FrameOf(*s.mod, g[0]);
            ASSERT_NE(leader, nullptr);
            for (int f : g)
                for (int k = 0; k < 4; ++k)
                    ExpectNear(UV(out, f, k), ExpectedUV(*leader, out.P(out.f[f].vtx[k]), 10, 10), "member");
        }
        // Each face mapped exactly once.
        EXPECT_EQ(out.m[1].VNum(), 1 + 5 * 4);
    }
}

TEST(Projection, SmoothGroupMatching) {
    ModScene s(testmesh::QuadStrip(1));
    Kelvane& k = *s.mod;
    // Only smGroup is set on these faces, and only MatchSmoothGroups is called, with no
    // evaluation.
    MNFace a, b;
    struct Row {
        int bySmooth, type;
        DWORD sa, sb;
        bool match;
    };
    // With bySmooth off nothing matches. Type 0 matches when a bit is shared (1 and 3), type 1
    // when none is (1 and 2, or 0 and 0). Type 2 with 1 and 1 does not match.
    const Row rows[] = {{0, 0, 1, 1, false}, {1, 0, 1, 3, true}, {1, 0, 1, 2, false}, {1, 1, 1, 2, true},
                        {1, 1, 1, 1, false}, {1, 0, 0, 0, false}, {1, 1, 0, 0, true},  {1, 2, 1, 1, false}};
    for (const Row& r : rows) {
        k.bySmooth = r.bySmooth;
        k.smoothType = r.type;
        a.smGroup = r.sa;
        b.smGroup = r.sb;
        EXPECT_EQ(k.MatchSmoothGroups(a, b), r.match) << r.sa << " " << r.sb << " type " << r.type;
    }
}

// One 2 x 1 rectangle at the origin, first edge along +x.
MNMesh OneRect() { return SeparateQuads({Rect(0, 0, 2, 1)}); }

TEST(Projection, Sizing) {
    struct Row {
        const char* name;
        std::vector<std::pair<ParamID, float>> set;
        bool fitW, fitH;
        float w, h, l;                  // applied size
        float blockW, blockH;           // block after the evaluation
    };
    // Fitting the 2 x 1 rectangle applies 2 x 1. With aspect kProp the block's height is width /
    // kProp: 10 / 2 = 5. With both requests the width wins: 2 / 4 = 0.5.
    const Row rows[] = {
        {"parameters as they are", {}, false, false, 10, 10, 10, 10, 10},
        {"fit", {{PARAM_FIT, 1}}, false, false, 2, 1, 1e-6f, 10, 10},
        {"fit with aspect 2", {{PARAM_FIT, 1}, {PARAM_K_PROP, 2}}, false, false, 4, 2, 1e-6f, 10, 5},
        {"fit height request", {{PARAM_K_PROP, 2}}, false, true, 2, 1, 10, 2, 1},
        {"fit width request", {{PARAM_K_PROP, 2}}, true, false, 2, 1, 10, 2, 1},
        {"both requests: the width's stay", {{PARAM_K_PROP, 4}}, true, true, 2, 0.5f, 10, 2, 0.5f},
        {"auto width", {{PARAM_AUTO_WIDTH, 1}, {PARAM_K_PROP, 3}}, false, false, 0.6f, 0.2f, 10.0f / 3, 10, 10.0f / 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ModScene s(OneRect());
        for (const auto& [id, v] : r.set) {
            // Fit and auto width are integer parameters, so the row's float is cast; the others
            // are floats.
            if (id == PARAM_FIT || id == PARAM_AUTO_WIDTH) s.Block().SetValue(id, 0, static_cast<int>(v));
            else s.Block().SetValue(id, 0, v);
        }
        s.mod->fitWidthRequested = r.fitW;
        s.mod->fitHeightRequested = r.fitH;
        s.Evaluate();
        EXPECT_FLOAT_EQ(s.mod->appliedWidth, r.w);
        EXPECT_FLOAT_EQ(s.mod->appliedHeight, r.h);
        EXPECT_FLOAT_EQ(s.mod->appliedLength, r.l);
        EXPECT_FLOAT_EQ(s.Block().GetFloat(PARAM_WIDTH), r.blockW);
        EXPECT_FLOAT_EQ(s.Block().GetFloat(PARAM_HEIGHT), r.blockH);
        // Each request is used up by the evaluation that applies it.
        EXPECT_FALSE(s.mod->fitWidthRequested || s.mod->fitHeightRequested);
    }
}

TEST(Projection, RequestWithoutWorkingFaceStaysPending) {
    MNMesh m = OneRect();
    // Face selection level with no face selected leaves no face to work on.
    m.selLevel = MNM_SL_FACE;
    ModScene s(m);
    s.mod->fitWidthRequested = true;
    s.mod->imageAspectRequested = true;
    s.Evaluate();
    // Requests that find no working face stay set for a later evaluation.
    EXPECT_TRUE(s.mod->fitWidthRequested);
    EXPECT_TRUE(s.mod->imageAspectRequested);
}

// A standard material whose diffuse map is a bitmap of w x h. The material takes ownership of the
// texture.
std::unique_ptr<Mtl> BitmapMaterial(WORD w, WORD h) {
    auto mtl = std::make_unique<StdMtl>();
    auto tex = std::make_unique<BitmapTex>();
    tex->SetBitmap(w, h);
    mtl->SetSubTexmap(StdMtl::ID_DI, std::move(tex));
    return mtl;
}

TEST(Projection, ImageAspectRequest) {
    struct Row {
        const char* name;
        std::function<std::unique_ptr<Mtl>()> material;
        int materialId;
        float kProp;  // in the block afterwards (it starts at 1.5)
    };
    // The aspect is width / height: 512 / 256 = 2. Where no size is found, the value stays 1.5.
    // Without a material it becomes 1.
    const Row rows[] = {
        {"no material", [] { return std::unique_ptr<Mtl>(); }, 0, 1.0f},
        {"512 x 256 bitmap", [] { return BitmapMaterial(512, 256); }, 0, 2.0f},
        {"bitmap of height 0", [] { return BitmapMaterial(512, 0); }, 0, 1.5f},
        {"bitmap of width 0", [] { return BitmapMaterial(0, 256); }, 0, 1.5f},
        {"no bitmap", [] { return std::unique_ptr<Mtl>(new StdMtl()); }, 0, 1.5f},
        {"an empty bitmap is not passed over for the active map",
         [] {
             auto mtl = BitmapMaterial(512, 0);
             // Static, so the active map outlives this lambda while the material points at it.
             static BitmapTex active;
             active.SetBitmap(300, 100);
             mtl->activeTexmap = &active;
             return mtl;
         },
         0, 1.5f},
        {"multi/sub-object: id modulo count",
         [] {
             auto multi = std::make_unique<MultiMtl>();
             // Material ID 3 modulo two sub-materials picks the second, 300 / 100 = 3.
             multi->AddSubMtl(BitmapMaterial(100, 100));
             multi->AddSubMtl(BitmapMaterial(300, 100));
             return std::unique_ptr<Mtl>(multi.release());
         },
         3, 3.0f},
        {"multi/sub-object without sub-materials", [] { return std::unique_ptr<Mtl>(new MultiMtl()); }, 0, 1.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MNMesh m = OneRect();
        m.f[0].material = static_cast<MtlID>(r.materialId);
        ModScene s(m);
        // The node's material is where the aspect request looks for the bitmap.
        s.node->SetMtl(r.material());
        s.Block().SetValue(PARAM_K_PROP, 0, 1.5f);
        s.mod->imageAspectRequested = true;
        s.Evaluate();
        // The request is cleared in every row, even where the aspect stays unchanged.
        EXPECT_FALSE(s.mod->imageAspectRequested);
        EXPECT_FLOAT_EQ(s.Block().GetFloat(PARAM_K_PROP), r.kProp);
        // The height always follows as 10 / kProp, 6.667 where the aspect stayed 1.5.
        EXPECT_FLOAT_EQ(s.Block().GetFloat(PARAM_HEIGHT), 10.0f / r.kProp);
    }
}

TEST(Projection, MatrixOffsetsAngleAndTextureCentre) {
    struct Row {
        const char* name;
        int transformType, mapCenter;
        float angle, uOffset, vOffset;
        UVVert corner1;  // coordinates of corner (2, 0)
        UVVert corner3;  // coordinates of corner (0, 1)
    };
    // Defaults give corner (2, 0) u = 0.2. Edge offsets shift by half sizes: u 0.2 - 0.5 = -0.3, v
    // 0 - 0.25. Map offsets shift by offset / 10: 0.2 - 0.1 = 0.1. Texture centre adds 0.5 to
    // each. Angle 90 turns (0.2, 0) into (0, 0.2).
    const Row rows[] = {
        {"defaults", 0, 0, 0, 0, 0, {0.2f, 0, 0}, {0, 0.1f, 0}},
        {"edge: offsets in half sizes", 0, 0, 0, 1, 0.5f, {-0.3f, -0.25f, 0}, {-0.5f, -0.15f, 0}},
        {"map: offsets in mesh units", 1, 0, 0, 1, 0.5f, {0.1f, -0.05f, 0}, {-0.1f, 0.05f, 0}},
        {"texture centre", 0, 1, 0, 0, 0, {0.7f, 0.5f, 0}, {0.5f, 0.6f, 0}},
        {"angle 90", 0, 0, 90, 0, 0, {0, 0.2f, 0}, {-0.1f, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ModScene s(OneRect());
        s.Block().SetValue(PARAM_TRANSFORM_TYPE, 0, r.transformType);
        s.Block().SetValue(PARAM_MAP_CENTER, 0, r.mapCenter);
        s.Block().SetValue(PARAM_ANGLE, 0, r.angle);
        s.Block().SetValue(PARAM_U_OFFSET, 0, r.uOffset);
        s.Block().SetValue(PARAM_V_OFFSET, 0, r.vOffset);
        const MNMesh& out = s.Evaluate();
        ExpectNear(UV(out, 0, 1), r.corner1, "corner 1");
        ExpectNear(UV(out, 0, 3), r.corner3, "corner 3");
        // Map transforms record the offsets as the one projection's centre. Edge transforms record
        // none.
        if (r.transformType == 1) {
            ASSERT_EQ(s.mod->mapCenters.size(), 1u);
            EXPECT_TRUE(s.mod->mapCenters[0].Equals(Point3(r.uOffset, r.vOffset, 0), 1e-5f));
        } else {
            EXPECT_TRUE(s.mod->mapCenters.empty());
        }
    }
}

TEST(Projection, TilesAndFlipsCrosswise) {
    struct Row {
        const char* name;
        float uTile, vTile;
        int uFlip, vFlip;
        UVVert corner2;  // coordinates of corner (2, 1)
    };
    // Corner (2, 1) is plain (0.2, 0.1). UTile scales v and VTile scales u. UFlip gives v = 1 -
    // 0.1. VFlip gives u = 1 - 0.2. The last row flips and then tiles: (1 - 0.2) × 3 = 2.4.
    const Row rows[] = {
        {"plain", 1, 1, 0, 0, {0.2f, 0.1f, 0}},
        {"UTile repeats across the edge", 2, 1, 0, 0, {0.2f, 0.2f, 0}},
        {"VTile repeats along the edge", 1, 2, 0, 0, {0.4f, 0.1f, 0}},
        {"UFlip reverses v", 1, 1, 1, 0, {0.2f, 0.9f, 0}},
        {"VFlip reverses u", 1, 1, 0, 1, {0.8f, 0.1f, 0}},
        {"flip before tile", 1, 3, 0, 1, {2.4f, 0.1f, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ModScene s(OneRect());
        s.Block().SetValue(PARAM_U_TILE, 0, r.uTile);
        s.Block().SetValue(PARAM_V_TILE, 0, r.vTile);
        s.Block().SetValue(PARAM_U_FLIP, 0, r.uFlip);
        s.Block().SetValue(PARAM_V_FLIP, 0, r.vFlip);
        ExpectNear(UV(s.Evaluate(), 0, 2), r.corner2, "corner 2");
    }
}

TEST(Projection, OneForAllUsesOneOrigin) {
    // Two rectangles; the second is longer so "Max len" puts it first.
    MNMesh m = SeparateQuads({Rect(0, 0, 2, 1), Rect(10, 0, 3, 1)});
    {
        ModScene s(m);
        s.Block().SetValue(PARAM_GLOBAL, 0, 1);
        const MNMesh& out = s.Evaluate();
        // Face 1 has the longer edge, 3 against 2, so it is first.
        ASSERT_EQ(FrameFaces(*s.mod), (std::vector<int>{1, 0}));
        // Face 0 keeps its axes but takes the first frame's origin, (10, 0, 0).
        ExpectNear(UV(out, 0, 0), UVVert(-1.0f, 0, 0), "face 0 corner 0");
    }
    {
        // A selected vertex moves the frame that touches it to the front.
        MNMesh sel = m;
        // Vertex 0 is face 0's first corner.
        sel.v[0].SetFlag(MN_SEL);
        ModScene s(sel);
        s.Block().SetValue(PARAM_GLOBAL, 0, 1);
        const MNMesh& out = s.Evaluate();
        EXPECT_EQ(FrameFaces(*s.mod), (std::vector<int>{0, 1}));
        // Face 1's corner (10, 0, 0) lies 10 from the origin (0, 0, 0) of face 0's frame, so u =
        // 10 / 10 = 1.
        ExpectNear(UV(out, 1, 0), UVVert(1.0f, 0, 0), "face 1 corner 0");
    }
    {
        // Without working faces there is no frame to read.
        MNMesh none = m;
        none.selLevel = MNM_SL_FACE;
        ModScene s(none);
        s.Block().SetValue(PARAM_GLOBAL, 0, 1);
        s.Evaluate();
        EXPECT_TRUE(s.mod->frames.empty());
        // Continuity by group finds no frame either.
        s.Block().SetValue(PARAM_CONTINUED, 0, 1);
        s.Block().SetValue(PARAM_CONTINUITY_BY_GROUP, 0, 1);
        s.Evaluate();
        EXPECT_TRUE(s.mod->frames.empty());
    }
}

TEST(Projection, WhichPassRuns) {
    // Two coplanar rectangles that "By compl faces" puts in one group; "Fit" shows the box size.
    struct Row {
        const char* name;
        int groupAll, chainOn, continued, byGroup;
        size_t centres;
        float width;
    };
    // With chains, "group all" groups both rectangles, whose box spans x from 0 to 5. Without
    // chains, one projection fits the first face's box of width 2. Continuity by group maps each
    // face alone.
    const Row rows[] = {
        {"group all with chains: groups", 1, 1, 0, 0, 1, 5},
        {"group all: one for all, first face's box", 1, 0, 0, 0, 1, 2},
        {"continuity by group: each face", 0, 0, 1, 1, 2, 2},
        {"otherwise: groups", 0, 0, 1, 0, 1, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ModScene s(SeparateQuads({Rect(0, 0, 2, 1), Rect(3, 0, 2, 1)}));
        s.Block().SetValue(PARAM_PARALLEL_FACE, 0, 1);
        s.Block().SetValue(PARAM_TRANSFORM_TYPE, 0, 1);
        s.Block().SetValue(PARAM_FIT, 0, 1);
        s.Block().SetValue(PARAM_PROP, 0, 0);
        s.Block().SetValue(PARAM_GROUP_ALL, 0, r.groupAll);
        s.Block().SetValue(PARAM_CHAIN_ON, 0, r.chainOn);
        s.Block().SetValue(PARAM_CONTINUED, 0, r.continued);
        s.Block().SetValue(PARAM_CONTINUITY_BY_GROUP, 0, r.byGroup);
        s.Evaluate();
        EXPECT_EQ(s.mod->mapCenters.size(), r.centres);
        EXPECT_FLOAT_EQ(s.mod->appliedWidth, r.width);
    }
}

TEST(Projection, DegenerateFacesNeverWriteValuesThatAreNotFinite) {
    // A face with all corners at one point, and a face with all corners on a line.
    MNMesh m = kvtest::MakeMesh({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}, {3, 4, 5}});
    for (int fit : {0, 1}) {
        ModScene s(m);
        s.Block().SetValue(PARAM_FIT, 0, fit);
        // All three requests are set, so their results are checked for finite values too.
        s.mod->fitWidthRequested = s.mod->fitHeightRequested = s.mod->imageAspectRequested = true;
        const MNMesh& out = s.Evaluate();
        for (const UVVert& uv : out.m[1].v)
            EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y) && std::isfinite(uv.z)) << "fit " << fit;
        // Every float parameter left in the block must also be finite.
        for (const ParamDef& p : GetFrameParamsDesc()->Params())
            if (p.type == TYPE_FLOAT) { EXPECT_TRUE(std::isfinite(s.Block().GetFloat(p.id))) << p.int_name; }
    }
}

}  // namespace
