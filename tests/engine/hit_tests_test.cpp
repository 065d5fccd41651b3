// Viewport hit tests of the modifier: edges and faces under the mouse, the picked lists under Alt
// and Ctrl, the nearest face plane, the frames, and the projection into the active viewport. The
// meshes are laid out in pixels of the top-down test camera, so every distance is worked by hand.
#include "engine/HitTests.h"
#include "engine/Kelvane.h"
#include "support/PluginSupport.h"
#include "support/ViewTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kvtest::HeldKeys;
using kvtest::ViewTestHost;

// Triangles given by the pixels of their corners (each corner its own vertex).
MNMesh PixelTriangles(const std::vector<std::vector<IPoint2>>& tris) {
    std::vector<Point3> pts;
    std::vector<std::vector<int>> faces;
    for (const auto& t : tris) {
        faces.emplace_back();
        for (const IPoint2& p : t) {
            faces.back().push_back(static_cast<int>(pts.size()));
            pts.push_back(ViewTestHost::AtPixel(p.x, p.y));
        }
    }
    return kvtest::MakeMesh(pts, faces);
}

// Two triangles: edge 0 runs from pixel (70, 100) to (130, 102), edge 3 from (70, 96) to (130, 96);
// their other edges lie more than 20 pixels from the points the tests click.
MNMesh TwoEdges() { return PixelTriangles({{{70, 100}, {130, 102}, {100, 40}}, {{70, 96}, {130, 96}, {100, 160}}}); }

// Three quads side by side, 10 pixels each, numbered as kvtest::QuadStrip: vertices 2i on the pixel
// row 100 and 2i + 1 on row 90 at x = 100 + 10 i; edge 1 is the shared edge of faces 0 and 1, the
// column x = 110 from y = 100 up to 90; face k's centre is the pixel (105 + 10 k, 95).
MNMesh PixelStrip() {
    std::vector<Point3> pts;
    for (int i = 0; i <= 3; ++i) {
        pts.push_back(ViewTestHost::AtPixel(100 + 10 * i, 100));
        pts.push_back(ViewTestHost::AtPixel(100 + 10 * i, 90));
    }
    return kvtest::MakeMesh(pts, {{0, 2, 3, 1}, {2, 4, 5, 3}, {4, 6, 7, 5}});
}

// A square of side 2 centred on the origin at height z; flipped faces look down -z.
std::vector<std::vector<int>> Square(int base, bool flipped) {
    if (flipped) return {{base, base + 3, base + 2, base + 1}};
    return {{base, base + 1, base + 2, base + 3}};
}
MNMesh StackedSquares(float z0, bool flip0, float z1, bool flip1) {
    std::vector<Point3> pts;
    for (float z : {z0, z1})
        for (Point3 p : {Point3(-1, -1, 0), Point3(1, -1, 0), Point3(1, 1, 0), Point3(-1, 1, 0)})
            pts.push_back(Point3(p.x, p.y, z));
    std::vector<std::vector<int>> faces = Square(0, flip0);
    faces.push_back(Square(4, flip1).front());
    return kvtest::MakeMesh(pts, faces);
}

class HitTests : public ::testing::Test {
protected:
    void Load(const MNMesh& mesh, const Matrix3& tm = Matrix3()) {
        scene = std::make_unique<kvtest::ModScene>(mesh);
        host = std::make_unique<ViewTestHost>();
        scene->node->SetObjectTM(tm);
        scene->Evaluate();
        mod = scene->mod;
    }
    void TearDown() override {
        host.reset();
        scene.reset();
    }
    const MNMesh* Mesh() { return &mod->cachedMesh; }
    ViewExp* View() { return host->View(0); }

    std::unique_ptr<kvtest::ModScene> scene;
    std::unique_ptr<ViewTestHost> host;
    Kelvane* mod = nullptr;
};

TEST_F(HitTests, EdgeIsPickedBelowFourPixelsOnly) {
    // Edge 3 at exactly 4 pixels below (100, 92); edge 0 at 3.998 pixels from (100, 97).
    Load(TwoEdges());
    EXPECT_EQ(mod->PickEdge(Mesh(), View(), IPoint2(100, 97)), 0);
    EXPECT_EQ(mod->PickEdge(Mesh(), View(), IPoint2(100, 92)), -1);
    EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), IPoint2(100, 92), -1, 4), -1);
    EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), IPoint2(100, 92), -1, -1), 3);
    EXPECT_EQ(mod->PickEdge(nullptr, View(), IPoint2(100, 97)), -1);
    EXPECT_EQ(mod->HitTestEdge(nullptr, View(), IPoint2(100, 97), -1, 4), -1);
}

TEST_F(HitTests, PickTakesTheFirstEdgeHitTestTheNearestInWholePixels) {
    Load(TwoEdges());
    struct Case {
        IPoint2 mouse;
        int picked;   // PickEdge: first edge within 4 pixels
        int nearest;  // HitTestEdge, limit 4
    };
    // (100, 97): edge 0 at 3.998, edge 3 at 1. (100, 98): edge 0 at 2.998 keeps a best of 2, which
    // edge 3 at exactly 2 does not beat.
    for (const Case& c : {Case{{100, 97}, 0, 3}, Case{{100, 98}, 0, 0}, Case{{100, 95}, 3, 3}}) {
        EXPECT_EQ(mod->PickEdge(Mesh(), View(), c.mouse), c.picked) << c.mouse.y;
        EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), c.mouse, -1, 4), c.nearest) << c.mouse.y;
    }
    // The face filter lets through only the edges of that face.
    EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), IPoint2(100, 97), 0, 4), 0);
    EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), IPoint2(100, 97), 1, 4), 3);
}

TEST_F(HitTests, PickedListsFollowAltAndCtrl) {
    Load(PixelStrip());
    const int e = 1;
    ASSERT_EQ(mod->cachedMesh.e[e].f2, 1);
    const IPoint2 onEdge(110, 95);
    struct Case {
        std::vector<int> before;
        std::string keys;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{5, e, 7}, "ctrl", {5, 7}},     {{5, 7}, "ctrl", {5, 7, e}}, {{5, 7}, "alt", {5, 7}},
        {{5, e, 7}, "alt", {5, 7}},      {{5, e, 7}, "", {e}},        {{5, 7}, "alt+ctrl", {5, 7}},
        {{5, e, 7}, "alt+ctrl", {5, 7}}, {{}, "", {e}},
    };
    for (const Case& c : cases) {
        mod->pickedEdges = c.before;
        HeldKeys keys(c.keys);
        EXPECT_EQ(mod->PickEdge(Mesh(), View(), onEdge), e) << c.keys;
        EXPECT_EQ(mod->pickedEdges, c.after) << c.keys << " from " << c.before.size();
    }
    // Faces follow the same table: face 1's centre is the pixel (115, 95).
    mod->pickedFaces = {0, 1, 2};
    {
        HeldKeys keys("ctrl");
        EXPECT_EQ(mod->PickFace(Mesh(), View(), IPoint2(115, 95)), 1);
    }
    EXPECT_EQ(mod->pickedFaces, (std::vector<int>{0, 2}));
    EXPECT_EQ(mod->PickFace(Mesh(), View(), IPoint2(115, 95)), 1);
    EXPECT_EQ(mod->pickedFaces, (std::vector<int>{1}));
}

TEST_F(HitTests, AMissAlongsideAnEdgeEmptiesTheEdgeListUnlessAltOrCtrl) {
    Load(PixelStrip());
    // (115, 60) lies above the strip (pixels y 90 to 100), alongside its horizontal edges; (200, 60)
    // is beside every edge's extent.
    struct Case {
        IPoint2 mouse;
        std::string keys;
        bool emptied;
    };
    for (const Case& c : {Case{{115, 60}, "", true}, Case{{115, 60}, "alt", false}, Case{{115, 60}, "ctrl", false},
                          Case{{190, 60}, "", false}}) {
        mod->pickedEdges = {2, 5};
        HeldKeys keys(c.keys);
        EXPECT_EQ(mod->PickEdge(Mesh(), View(), c.mouse), -1);
        EXPECT_EQ(mod->pickedEdges.empty(), c.emptied) << c.mouse.x << " " << c.keys;
    }
    // No mesh changes nothing.
    mod->pickedEdges = {2};
    EXPECT_EQ(mod->PickEdge(nullptr, View(), IPoint2(115, 60)), -1);
    EXPECT_EQ(mod->pickedEdges, std::vector<int>{2});
}

TEST_F(HitTests, HiddenDeadAndInvisibleComponentsAreSkipped) {
    Load(PixelStrip());
    MNMesh& m = mod->cachedMesh;
    m.e[1].SetFlag(MN_EDGE_INVIS);
    EXPECT_EQ(mod->PickEdge(Mesh(), View(), IPoint2(110, 95)), -1);
    m.e[1].ClearFlag(MN_EDGE_INVIS);
    m.e[1].SetFlag(MN_HIDDEN);
    EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), IPoint2(110, 95), -1, 4), -1);
    m.f[1].SetFlag(MN_HIDDEN);
    Point3 hit;
    EXPECT_EQ(mod->PickFace(Mesh(), View(), IPoint2(115, 95)), -1);
    EXPECT_EQ(mod->HitTestFace(Mesh(), View(), IPoint2(115, 95), hit), -1);
    m.f[1].ClearFlag(MN_HIDDEN);
    m.f[1].SetFlag(MN_DEAD);
    EXPECT_EQ(mod->PickFace(Mesh(), View(), IPoint2(115, 95)), -1);
}

TEST_F(HitTests, PickFaceSkipsBackFacesInObjectSpace) {
    // Face 0 at z = 0 looks down -z, face 1 under it at z = -0.5 looks up at the camera.
    const MNMesh mesh = StackedSquares(0.0f, true, -0.5f, false);
    Load(mesh);
    EXPECT_EQ(mod->PickFace(Mesh(), View(), IPoint2(100, 100)), 1);
    EXPECT_EQ(mod->pickedFaces, std::vector<int>{1});
    // Turned over by the node (half a turn about x), face 0 faces the camera and face 1 away.
    Load(mesh, Matrix3(Point3(1, 0, 0), Point3(0, -1, 0), Point3(0, 0, -1), Point3(0, 0, 0)));
    EXPECT_EQ(mod->PickFace(Mesh(), View(), IPoint2(100, 100)), 0);
    // Off the squares nothing is picked and the list stays.
    EXPECT_EQ(mod->PickFace(Mesh(), View(), IPoint2(150, 100)), -1);
    EXPECT_EQ(mod->pickedFaces, std::vector<int>{0});
}

TEST_F(HitTests, HitTestFaceTakesTheNearestPlaneAndAnswersObjectSpace) {
    Load(StackedSquares(0.0f, false, 1.0f, false));
    Point3 hit(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(mod->HitTestFace(Mesh(), View(), IPoint2(150, 100), hit), -1);
    EXPECT_EQ(hit, Point3(7.0f, 7.0f, 7.0f));  // a miss leaves it
    EXPECT_EQ(mod->HitTestFace(Mesh(), View(), IPoint2(100, 100), hit), 1);
    EXPECT_TRUE(hit.Equals(Point3(0.0f, 0.0f, 1.0f), 1e-5f)) << hit.x << " " << hit.y << " " << hit.z;
    // Scaled by 2 and raised by 1, face 1 lies at world z = 3: its object point is still z = 1.
    Matrix3 tm = ScaleMatrix(Point3(2.0f, 2.0f, 2.0f));
    tm.Translate(Point3(0.0f, 0.0f, 1.0f));
    Load(StackedSquares(0.0f, false, 1.0f, false), tm);
    EXPECT_EQ(mod->HitTestFace(Mesh(), View(), IPoint2(100, 100), hit), 1);
    EXPECT_TRUE(hit.Equals(Point3(0.0f, 0.0f, 1.0f), 1e-5f)) << hit.z;
    EXPECT_EQ(mod->HitTestFace(nullptr, View(), IPoint2(100, 100), hit), -1);
}

TEST_F(HitTests, HitTestFaceNeedsAPlane) {
    // A face whose corners lie on one line is never hit; a face whose first two corners coincide
    // takes its plane from the next corners.
    const std::vector<Point3> pts = {Point3(-1, 0, 0),  Point3(0, 0, 0),   Point3(1, 0, 0),
                                     Point3(-1, -1, 1), Point3(-1, -1, 1), Point3(1, -1, 1), Point3(1, 1, 1),
                                     Point3(-1, 1, 1)};
    Load(kvtest::MakeMesh(pts, {{0, 1, 2}, {3, 4, 5, 6, 7}}));
    Point3 hit;
    EXPECT_EQ(mod->HitTestFace(Mesh(), View(), IPoint2(100, 100), hit), 1);
    EXPECT_TRUE(hit.Equals(Point3(0.0f, 0.0f, 1.0f), 1e-5f));
    mod->cachedMesh.f[1].SetFlag(MN_HIDDEN);
    EXPECT_EQ(mod->HitTestFace(Mesh(), View(), IPoint2(100, 100), hit), -1);

    // A third corner on the first corner's spot is not parallel to anything: it becomes the third
    // plane point, the plane has no normal, and the face is missed.
    const std::vector<Point3> back = {Point3(-1, -1, 1), Point3(1, -1, 1), Point3(-1, -1, 1), Point3(1, 1, 1),
                                      Point3(-1, 1, 1)};
    Load(kvtest::MakeMesh(back, {{0, 1, 2, 3, 4}}));
    EXPECT_EQ(mod->HitTestFace(Mesh(), View(), IPoint2(100, 100), hit), -1);
}

TEST_F(HitTests, WorldToScreenUsesTheActiveViewportAndClipsPastTheWindow) {
    Load(kvtest::QuadStrip(1));
    // The active viewport is 300 x 120 (pixel (150 + 15 X, 60 - 15 Y) for z = 0); the message's
    // viewport plays no part.
    host->views[1]->SetCamera(ViewTestHost::TopCamera(300, 120));
    host->active = 1;
    struct Case {
        Point3 p;
        bool clipped, unclipped;
        int x, y;
    };
    const Case cases[] = {
        {Point3(150.5f / 15.0f, 0.0f, 0.0f), true, true, 300, 60},    // x = w is inside
        {Point3(151.5f / 15.0f, 0.0f, 0.0f), false, true, 301, 60},   // x = w + 1 is not
        {Point3(0.0f, -60.5f / 15.0f, 0.0f), true, true, 150, 120},   // y = h
        {Point3(0.0f, -61.5f / 15.0f, 0.0f), false, true, 150, 121},  // y = h + 1
        {Point3(-150.5f / 15.0f, 0.0f, 0.0f), true, true, 0, 60},     // -0.5 truncates to 0
        {Point3(-151.5f / 15.0f, 0.0f, 0.0f), false, true, -1, 60},
    };
    for (const Case& c : cases) {
        for (bool clip : {true, false}) {
            IPoint2 s(-7, -7);
            float d = -1.0f;
            EXPECT_EQ(WorldToScreen(c.p, s, d, clip), clip ? c.clipped : c.unclipped) << c.p.x << " " << c.p.y;
            EXPECT_EQ(s, IPoint2(c.x, c.y)) << c.p.x << " " << c.p.y;
            EXPECT_NEAR(d, Length(c.p - Point3(0.0f, 0.0f, 10.0f)), 1e-4f);
        }
    }
    // Behind the eye and on the eye plane: false, the distance written, the point untouched.
    for (const Point3& p : {Point3(0.0f, 0.0f, 12.0f), Point3(1.0f, 0.0f, 10.0f)}) {
        IPoint2 s(-7, -7);
        float d = -1.0f;
        EXPECT_FALSE(WorldToScreen(p, s, d, false));
        EXPECT_EQ(s, IPoint2(-7, -7));
        EXPECT_NEAR(d, Length(p - Point3(0.0f, 0.0f, 10.0f)), 1e-5f);
    }
}

TEST_F(HitTests, HitTestEdgeProjectsInTheActiveViewport) {
    // The same pixel names another place when the active viewport is wider: the edge under (110, 95)
    // of viewport 0 is not under it in a 300-pixel-wide active viewport.
    Load(PixelStrip());
    EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), IPoint2(110, 95), -1, 4), 1);
    host->views[1]->SetCamera(ViewTestHost::TopCamera(300, 200));
    host->active = 1;
    EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), IPoint2(110, 95), -1, 4), -1);
    EXPECT_EQ(mod->HitTestEdge(Mesh(), View(), IPoint2(165, 95), -1, 4), 1);
}

TEST_F(HitTests, FrameHitTestNeedsACompletedEvaluation) {
    auto fresh = kvtest::NewModifier();
    ViewTestHost h;
    Point3 hit;
    EXPECT_EQ(fresh->HitTestFrame(h.View(), IPoint2(100, 100), hit), nullptr);

    // Stacked squares: the frame of the upper face is nearer; the hit is in world space.
    Matrix3 tm = TransMatrix(Point3(0.0f, 0.0f, 2.0f));
    Load(StackedSquares(0.0f, false, 1.0f, false), tm);
    ASSERT_EQ(mod->frames.size(), 2u);
    const FaceFrame* rec = mod->HitTestFrame(View(), IPoint2(100, 100), hit);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->face, 1);
    EXPECT_TRUE(hit.Equals(Point3(0.0f, 0.0f, 3.0f), 1e-5f));
    EXPECT_EQ(mod->HitTestFrame(View(), IPoint2(150, 100), hit), nullptr);
    // Two records on one plane: the later one wins the tie.
    mod->frames.push_back(mod->frames[1]);
    EXPECT_EQ(mod->HitTestFrame(View(), IPoint2(100, 100), hit), &mod->frames[2]);

    // An evaluation that stops before it reaches a mesh leaves nothing to hit.
    ModContext stray;
    ObjectState os(scene->base);
    mod->ModifyObject(0, stray, &os, nullptr);
    EXPECT_FALSE(mod->evaluated);
    EXPECT_EQ(mod->HitTestFrame(View(), IPoint2(100, 100), hit), nullptr);
}

}  // namespace
