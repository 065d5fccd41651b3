// The host's camera navigation: what stays put and what follows the cursor.
#include "window/CameraNav.h"

#include "host/session/ViewProjection.h"

#include <gtest/gtest.h>

namespace {

kvhost::ViewportCamera Camera() {
    kvhost::ViewportCamera c;
    c.eye = Point3(10.0f, -10.0f, 10.0f);
    c.target = Point3(1.0f, 2.0f, 0.5f);
    c.width = 800;
    c.height = 600;
    return c;
}

float Distance(const kvhost::ViewportCamera& c) { return (c.eye - c.target).Length(); }

TEST(CameraNav, OrbitKeepsTheTargetAndDistanceAndStopsShortOfThePoles) {
    kvhost::ViewportCamera c = Camera();
    const float d = Distance(c);
    kvwindow::Orbit(c, 37.0f, -12.0f);
    EXPECT_EQ(c.target, Camera().target);
    EXPECT_NEAR(Distance(c), d, 1e-3f);
    EXPECT_FALSE(c.eye == Camera().eye);
    for (int i = 0; i < 100; ++i) kvwindow::Orbit(c, 0.0f, 50.0f);  // far past the pole
    const Point3 dir = Normalize(c.eye - c.target);
    EXPECT_LT(std::fabs(dir % Point3(0.0f, 0.0f, 1.0f)), 0.9951f);
    EXPECT_NEAR(Distance(c), d, 1e-3f);
}

TEST(CameraNav, PanMovesTheSceneWithTheCursor) {
    kvhost::ViewportCamera c = Camera();
    const Point3 world = c.target;
    const auto before = kvhost::ViewProjection(c).Project(world);
    kvwindow::Pan(c, 25.0f, -40.0f);
    const auto after = kvhost::ViewProjection(c).Project(world);
    ASSERT_TRUE(before && after);
    EXPECT_NEAR(after->x - before->x, 25.0, 1e-2);
    EXPECT_NEAR(after->y - before->y, -40.0, 1e-2);
    EXPECT_NEAR(Distance(c), Distance(Camera()), 1e-3f);
}

TEST(CameraNav, ZoomScalesTheDistanceAndFrameAllCentresTheSphere) {
    kvhost::ViewportCamera c = Camera();
    kvwindow::Zoom(c, 0.5f);
    EXPECT_NEAR(Distance(c), Distance(Camera()) * 0.5f, 1e-3f);
    EXPECT_EQ(c.target, Camera().target);

    kvwindow::FrameAll(c, Point3(5.0f, 5.0f, 5.0f), 2.0f);
    EXPECT_EQ(c.target, Point3(5.0f, 5.0f, 5.0f));
    // 800 x 600 at 45 degrees across: the height's half angle, atan(tan(22.5) * 3 / 4), is the
    // narrower; the sphere fits it with a tenth to spare, along the same direction.
    const auto distance = [](float half) { return 1.1f * 2.0f / std::sin(half); };
    EXPECT_NEAR(Distance(c), distance(std::atan(std::tan(22.5f * 3.14159265f / 180.0f) * 0.75f)), 1e-3f);
    const Point3 dir = Normalize(c.eye - c.target), was = Normalize(Camera().eye - Camera().target);
    EXPECT_NEAR(dir % was, 1.0f, 1e-5f);

    // A tall viewport: the width's half angle is the narrower.
    c.width = 300;
    c.fovDegrees = 90.0f;
    kvwindow::FrameAll(c, Point3(5.0f, 5.0f, 5.0f), 2.0f);
    EXPECT_NEAR(Distance(c), distance(45.0f * 3.14159265f / 180.0f), 1e-3f);
}

}  // namespace
