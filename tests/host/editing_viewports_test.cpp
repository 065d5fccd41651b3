// Viewports of the editing runtime: the default framing, cameras, the projection of the graphics
// window and its exact inverse, window sizes, and what the recording graphics window keeps.
#include "tests/host/EditingFixture.h"

#include "host/HostError.h"
#include "host/editing/RecordingGraphicsWindow.h"
#include "sdk/Windows.h"

#include <cmath>

namespace {

using EditingViewports = kvtest::EditingFixture;

// With a 90 degree field of view on a 200-pixel width, the focal length in pixels is 100 /
// tan(45°) = 100. The projection cases below use it about the centre (100, 50).
kvhost::ViewportCamera SimpleCamera() {
    kvhost::ViewportCamera cam;
    cam.eye = Point3(0.0f, 0.0f, 10.0f);
    cam.target = Point3(0.0f, 0.0f, 0.0f);
    cam.up = Point3(0.0f, 1.0f, 0.0f);
    cam.fovDegrees = 90.0f;
    cam.width = 200;
    cam.height = 100;
    return cam;
}

}  // namespace

TEST_F(EditingViewports, DefaultCameraFramesTheMeshBoundingBox) {
    // The strip of three quads spans (0, 0, 0) to (3, 1, 0).
    const kvhost::ViewportCamera& cam = runtime->Camera(0);
    EXPECT_TRUE(cam.target.Equals(Point3(1.5f, 0.5f, 0.0f)));
    // r is half the box diagonal, from the centre (1.5, 0.5, 0) to a corner. The eye distance 1.1
    // * r / sin(22.5°) uses half the 45 degree view. Dividing by √3 spreads it equally over the
    // three axes along (1, -1, 1). Worked: r ≈ 1.581 gives s ≈ 2.62, so the eye is near (4.12,
    // -2.12, 2.62).
    const double r = std::sqrt(1.5 * 1.5 + 0.5 * 0.5);
    const double s = 1.1 * r / std::sin(22.5 * M_PI / 180.0) / std::sqrt(3.0);
    EXPECT_TRUE(cam.eye.Equals(Point3(1.5 + s, 0.5 - s, s), 1e-5f));
    EXPECT_EQ(cam.fovDegrees, 45.0f);
    RECT rc;
    ASSERT_TRUE(GetWindowRect(runtime->ViewportWindow(0), &rc));
    EXPECT_EQ(rc.right - rc.left, 640);
    EXPECT_EQ(rc.bottom - rc.top, 480);
    EXPECT_EQ(runtime->ViewportCount(), 4);
    // Viewport 0 starts active. GetViewport maps a window to its viewport and a null window to
    // null.
    EXPECT_EQ(runtime->GetActiveViewport(), runtime->GetViewport(runtime->ViewportWindow(0)));
    runtime->SetActiveViewport(2);
    EXPECT_EQ(runtime->GetActiveViewport(), runtime->GetViewport(runtime->ViewportWindow(2)));
    EXPECT_EQ(runtime->GetViewport(nullptr), nullptr);
}

TEST_F(EditingViewports, ProjectionFollowsTheFormulaAndTheRayIsItsInverse) {
    runtime->SetCamera(1, SimpleCamera());
    ViewExp* vp = runtime->GetViewport(runtime->ViewportWindow(1));
    GraphicsWindow* gw = vp->getGW();
    EXPECT_EQ(gw->getHWnd(), runtime->ViewportWindow(1));
    // GetFOV reports radians, so 90 degrees reads as π/2.
    EXPECT_FLOAT_EQ(vp->GetFOV(), static_cast<float>(M_PI / 2.0));
    // k = 100; (1.05, 2.05, 0) is 10 in front: x = 100 + 100 * 1.05 / 10, y = 50 - 100 * 2.05 / 10.
    struct Case {
        Point3 p;
        int x, y;
    };
    // Fractions are dropped and y grows downward. (1.05, 2.05, 0) at depth 10 gives x 110.5 → 110
    // and y 29.5 → 29. (-0.55, -0.55, 0) gives 94.5 → 94 and 55.5 → 55. (0, 0, 5) lies on the
    // axis, so it lands on the centre.
    for (const Case& c : {Case{Point3(1.05f, 2.05f, 0.0f), 110, 29}, Case{Point3(-0.55f, -0.55f, 0.0f), 94, 55},
                          Case{Point3(0.0f, 0.0f, 5.0f), 100, 50}}) {
        IPoint3 out;
        EXPECT_EQ(gw->wTransPoint(&c.p, &out), 0u);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y);
        EXPECT_EQ(runtime->ProjectPoint(1, c.p), std::optional<IPoint2>(IPoint2(c.x, c.y)));
    }
    // z = 11 lies past the eye at z = 10, behind the camera. wTransPoint then returns nonzero, and
    // ProjectPoint gives no pixel.
    const Point3 behind(0.0f, 0.0f, 11.0f);
    IPoint3 out;
    EXPECT_NE(gw->wTransPoint(&behind, &out), 0u);
    EXPECT_FALSE(runtime->ProjectPoint(1, behind).has_value());
    // The set transform applies before the camera.
    gw->setTransform(TransMatrix(Point3(1.0f, 0.0f, 0.0f)));
    // Shifted by +1 in x, this point becomes the first case's (1.05, 2.05, 0), so x is again 110.
    // The identity is set back afterwards for the ray checks.
    const Point3 moved(0.05f, 2.05f, 0.0f);
    gw->wTransPoint(&moved, &out);
    EXPECT_EQ(out.x, 110);
    gw->setTransform(Matrix3());

    // A point along the ray through a float pixel projects back to that pixel.
    for (const auto& px : {std::pair{100.25f, 40.75f}, std::pair{3.5f, 97.0f}, std::pair{199.9f, 0.1f}}) {
        Ray ray;
        vp->MapScreenToWorldRay(px.first, px.second, ray);
        EXPECT_NEAR(ray.dir.Length(), 1.0f, 1e-6f);
        EXPECT_TRUE(ray.p.Equals(Point3(0.0f, 0.0f, 10.0f)));
        // A point 7 units along the unit ray from the eye must truncate back to the pixel it came
        // from.
        const Point3 p = ray.p + ray.dir * 7.0f;
        gw->wTransPoint(&p, &out);
        EXPECT_EQ(out.x, static_cast<int>(px.first));
        EXPECT_EQ(out.y, static_cast<int>(px.second));
    }
    Matrix3 tm;
    vp->GetAffineTM(tm);
    // GetAffineTM maps world to view space, with the eye at the origin looking down -z. So (1, 2,
    // 0), 10 in front, becomes (1, 2, -10).
    EXPECT_TRUE((Point3(1.0f, 2.0f, 0.0f) * tm).Equals(Point3(1.0f, 2.0f, -10.0f), 1e-5f));
}

TEST_F(EditingViewports, DegenerateCamerasAreRefused) {
    kvhost::ViewportCamera same = SimpleCamera();
    // An eye on its target gives no view direction. An up vector along the view axis gives no side
    // axis. Both throw HostError.
    same.target = same.eye;
    EXPECT_THROW(runtime->SetCamera(0, same), kvhost::HostError);
    kvhost::ViewportCamera parallel = SimpleCamera();
    parallel.up = Point3(0.0f, 0.0f, 2.0f);
    EXPECT_THROW(runtime->SetCamera(0, parallel), kvhost::HostError);
    // Only viewports 0 to 3 exist, so index 4 throws std::out_of_range.
    EXPECT_THROW(runtime->SetCamera(4, SimpleCamera()), std::out_of_range);
}

TEST(EditingGraphicsWindow, RecordsWorldSpaceLinesAndMarkersWithTheirColour) {
    const kvhost::ViewportCamera cam = SimpleCamera();
    kvhost::RecordingGraphicsWindow gw(nullptr, &cam);
    // Items keep points after the transform, so (0, 0, 0) is recorded as (0, 0, 1).
    gw.setTransform(TransMatrix(Point3(0.0f, 0.0f, 1.0f)));
    gw.setColor(LINE_COLOR, 1.0f, 0.5f, 0.0f);
    Point3 pts[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // es flags each segment of the closed outline as visible or hidden. Hiding segment p1–p2
    // leaves two runs: p0–p1, and p2–p3–p0, which returns to the start.
    int es[4] = {1, 0, 1, 1};
    gw.polyline(4, pts, nullptr, TRUE, es);
    gw.marker(&pts[2], HOLLOW_BOX_MRKR);
    const auto& items = gw.Items();
    ASSERT_EQ(items.size(), 3u);
    // The hidden second segment splits the closed outline into two visible runs.
    EXPECT_EQ(items[0].points.size(), 2u);
    EXPECT_TRUE(items[0].points[0].Equals(Point3(0, 0, 1)));
    EXPECT_EQ(items[1].points.size(), 3u);
    EXPECT_TRUE(items[1].points[2].Equals(Point3(0, 0, 1)));
    EXPECT_TRUE(items[1].color.Equals(Point3(1.0f, 0.5f, 0.0f)));
    EXPECT_EQ(items[2].kind, kvhost::DisplayItem::Marker);
    EXPECT_EQ(items[2].markerType, static_cast<int>(HOLLOW_BOX_MRKR));
    EXPECT_TRUE(items[2].points[0].Equals(Point3(1, 1, 1)));
    gw.setRndLimits(GW_WIREFRAME);
    EXPECT_EQ(gw.getRndLimits(), DWORD(GW_WIREFRAME));
    // Reset empties the items and restores the identity transform.
    gw.Reset();
    EXPECT_TRUE(gw.Items().empty());
    EXPECT_TRUE(gw.getTransform().IsIdentity());
}
