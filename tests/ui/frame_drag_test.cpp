// The frame drag: what a free move over a face notes, the signs and sizes of the dragged
// displacement in the face's own frame, the angle turned on screen, and a drag that outlives the
// evaluations its own parameter writes cause.
#include "engine/Kelvane.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"
#include "support/ViewTestHost.h"
#include "ui/FrameDrag.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kvtest::ViewTestHost;

// One square of 40 x 40 pixels in the top-down test camera, corners (100, 100), (140, 100),
// (140, 60), (100, 60): its frame runs from the first corner along the first edge (screen right),
// with y towards the centre (screen up).
MNMesh PixelSquare() {
    return kvtest::MakeMesh({ViewTestHost::AtPixel(100, 100), ViewTestHost::AtPixel(140, 100),
                             ViewTestHost::AtPixel(140, 60), ViewTestHost::AtPixel(100, 60)},
                            {{0, 1, 2, 3}});
}

class FrameDragTest : public ::testing::Test {
protected:
    explicit FrameDragTest(const Matrix3& tm = Matrix3()) {
        scene.node->SetObjectTM(tm);
        scene.Evaluate();
        mod = scene.mod;
        View()->getGW()->setTransform(Matrix3(true));
    }
    ViewExp* View() { return host.View(0); }

    kvtest::ModScene scene{PixelSquare()};
    ViewTestHost host;
    Kelvane* mod = nullptr;
    FrameDrag drag;
};

TEST_F(FrameDragTest, BeginNotesTheFrameUnderTheCursor) {
    drag.Begin(mod, View(), IPoint2(120, 80));
    ASSERT_TRUE(drag.active);
    ASSERT_NE(drag.Frame(), nullptr);
    EXPECT_EQ(drag.Frame()->face, 0);
    EXPECT_EQ(drag.mod, mod);
    EXPECT_EQ(drag.startMouse, IPoint2(120, 80));
    EXPECT_TRUE(drag.screenAxisX.Equals(Point3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(drag.screenAxisY.Equals(Point3(0.0f, -1.0f, 0.0f)));
    // The ray through (120, 80) meets the face at (2, 2), 1.95 and 2.05 from the first corner.
    EXPECT_TRUE(drag.hitLocal.Equals(Point3(1.95f, 2.05f, 0.0f), 1e-5f));

    // A free move off the face ends it.
    drag.Begin(mod, View(), IPoint2(160, 80));
    EXPECT_FALSE(drag.active);
    EXPECT_EQ(drag.mod, nullptr);
    EXPECT_EQ(drag.Frame(), nullptr);
    EXPECT_EQ(drag.element, nullptr);
    // Nothing under the start: nothing is dragged, even over the face.
    EXPECT_EQ(drag.DragDelta(IPoint2(120, 80), View()), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(drag.DragAngle(IPoint2(120, 80), View()), 0.0f);
}

TEST_F(FrameDragTest, DeltaSignsFollowTheMouseAgainstTheScreenAxes) {
    struct Case {
        IPoint2 to;
        Point3 delta;
    };
    // 10 pixels are one unit on the face.
    const Case cases[] = {
        {{130, 80}, Point3(1.0f, 0.0f, 0.0f)},   // along the edge
        {{110, 80}, Point3(-1.0f, 0.0f, 0.0f)},  // against it
        {{120, 70}, Point3(0.0f, 1.0f, 0.0f)},   // toward the centre side
        {{120, 90}, Point3(0.0f, -1.0f, 0.0f)},
        {{135, 60}, Point3(1.5f, 2.0f, 0.0f)},   // off the face: the plane still counts
        {{120, 80}, Point3(0.0f, 0.0f, 0.0f)},   // back on the start point
    };
    drag.Begin(mod, View(), IPoint2(120, 80));
    for (const Case& c : cases) {
        const Point3 d = drag.DragDelta(c.to, View());
        EXPECT_TRUE(d.Equals(c.delta, 1e-4f)) << c.to.x << "," << c.to.y << ": " << d.x << " " << d.y << " " << d.z;
    }
    EXPECT_EQ(drag.DragDelta(IPoint2(130, 80), nullptr), Point3(0.0f, 0.0f, 0.0f));
}

TEST_F(FrameDragTest, AngleIsCounterClockwiseOnScreenAboutTheOriginVertex) {
    // The origin vertex is on the pixel (100, 100); the start (120, 80) lies up and to the right.
    drag.Begin(mod, View(), IPoint2(120, 80));
    struct Case {
        IPoint2 to;
        float angle;
    };
    for (const Case& c : {Case{{80, 80}, static_cast<float>(M_PI / 2)}, Case{{120, 120}, static_cast<float>(-M_PI / 2)},
                          Case{{80, 120}, static_cast<float>(M_PI)}, Case{{120, 80}, 0.0f},
                          Case{{100, 100}, 0.0f}}) {  // on the origin's pixel: no direction
        EXPECT_NEAR(drag.DragAngle(c.to, View()), c.angle, 1e-6f) << c.to.x << "," << c.to.y;
    }
}

// Turned a quarter about z and doubled: object +x is world +y, so the edge runs up the screen.
class FrameDragTurned : public FrameDragTest {
protected:
    FrameDragTurned()
        : FrameDragTest(Matrix3(Point3(0, 2, 0), Point3(-2, 0, 0), Point3(0, 0, 2), Point3(0, 0, 0))) {}
};

TEST_F(FrameDragTurned, DisplacementIsMeasuredInTheFacesOwnFrame) {
    // The centre (2.05, 1.95) lands on the pixel (61, 59); one unit on the face is 20 pixels.
    drag.Begin(mod, View(), IPoint2(61, 59));
    ASSERT_TRUE(drag.active);
    EXPECT_TRUE(drag.screenAxisX.Equals(Point3(0.0f, -1.0f, 0.0f)));
    const Point3 along = drag.DragDelta(IPoint2(61, 39), View());
    EXPECT_NEAR(along.x, 1.0f, 1e-4f);
    EXPECT_NEAR(along.y, 0.0f, 1e-4f);
    const Point3 across = drag.DragDelta(IPoint2(81, 59), View());
    EXPECT_NEAR(across.x, 0.0f, 1e-4f);
    EXPECT_NEAR(across.y, -1.0f, 1e-4f);
}

TEST_F(FrameDragTest, TheFrameIsFoundAgainAfterEveryEvaluation) {
    drag.Begin(mod, View(), IPoint2(120, 80));
    // An evaluation rebuilds the frames; the drag reads the new record of its face.
    scene.Reevaluate();
    ASSERT_NE(drag.Frame(), nullptr);
    EXPECT_EQ(drag.Frame(), &mod->frames[0]);
    EXPECT_TRUE(drag.DragDelta(IPoint2(130, 80), View()).Equals(Point3(1.0f, 0.0f, 0.0f), 1e-4f));
    // Records that moved to new storage are found by their face (under the sanitizer, a pointer
    // kept from before would read freed memory here).
    FaceFrame other = mod->frames[0];
    other.face = 5;
    mod->frames.shrink_to_fit();
    mod->frames.insert(mod->frames.begin(), other);
    EXPECT_EQ(drag.Frame(), &mod->frames[1]);
    EXPECT_TRUE(drag.DragDelta(IPoint2(130, 80), View()).Equals(Point3(1.0f, 0.0f, 0.0f), 1e-4f));
    // An evaluation that maps nothing leaves no frame to drag: the drag gives nothing.
    scene.Block().SetValue(PARAM_MAP_CH, 0, 0);
    scene.Reevaluate();
    EXPECT_TRUE(mod->frames.empty());
    EXPECT_EQ(drag.Frame(), nullptr);
    EXPECT_EQ(drag.DragDelta(IPoint2(130, 80), View()), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(drag.DragAngle(IPoint2(80, 80), View()), 0.0f);
}

}  // namespace
