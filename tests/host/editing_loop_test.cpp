// The host's loop: one evaluation and one redraw after a change, a parameter write or a redraw
// request; nothing for a free move that changed nothing, even while the modifier's validity is
// "never"; a redraw clears the XOR overlay. Angle snap and collapsing the stack.
#include "tests/host/EditingFixture.h"

#include "sdk/Gdi.h"
#include "host/HostError.h"
#include "host/editing/ChangeWatcher.h"
#include "shell/FrameParams.h"

#include <cmath>

namespace {

using EditingLoop = kvtest::EditingFixture;
using Lines = std::vector<std::string>;

}  // namespace

TEST_F(EditingLoop, EvaluatesOnceAfterAChangeAndNotForAFreeMove) {
    // The viewports are drawn once at the start.
    const int first = Evaluations();
    runtime->RunLoop();
    EXPECT_EQ(Evaluations(), first + 1);
    EXPECT_EQ(runtime->RedrawCount(), 1);
    const int evals = Evaluations(), redraws = runtime->RedrawCount();
    runtime->RunLoop();
    EXPECT_EQ(Evaluations(), evals) << "nothing changed";

    Lines log;
    kvtest::FakeMode a("a", log);
    runtime->PushCommandMode(&a);
    // The modifier's validity is "never" while it is edited; that alone asks for nothing.
    scene.Mod()->SetAFlag(A_MOD_BEING_EDITED);
    runtime->Mouse(0, MOUSE_FREEMOVE, IPoint2(10, 10), {});
    EXPECT_EQ(Evaluations(), evals);
    EXPECT_EQ(runtime->RedrawCount(), redraws);

    // A parameter written from a mouse procedure: one evaluation, one redraw of every viewport.
    a.onMouse = [&](int) { scene.Block()->SetValue(PARAM_WIDTH, 0, 20.0f); };
    runtime->Mouse(0, MOUSE_POINT, IPoint2(10, 10), {});
    EXPECT_EQ(Evaluations(), evals + 1);
    EXPECT_EQ(runtime->RedrawCount(), redraws + 1);
    runtime->RunLoop();
    EXPECT_EQ(Evaluations(), evals + 1) << "the evaluation's own writes ask for no other";

    // A change notification alone, and a redraw request alone.
    a.onMouse = [&](int) { scene.Mod()->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); };
    runtime->Mouse(0, MOUSE_MOVE, IPoint2(11, 10), {});
    EXPECT_EQ(Evaluations(), evals + 2);
    a.onMouse = [&](int) { runtime->RedrawViews(0); };
    runtime->Mouse(0, MOUSE_MOVE, IPoint2(12, 10), {});
    EXPECT_EQ(runtime->RedrawCount(), redraws + 3);
    a.onMouse = nullptr;
    runtime->Mouse(0, MOUSE_FREEMOVE, IPoint2(13, 10), {});
    EXPECT_EQ(runtime->RedrawCount(), redraws + 3);
    scene.Mod()->ClearAFlag(A_MOD_BEING_EDITED);
    runtime->DeleteMode(&a);
}

TEST_F(EditingLoop, RedrawClearsTheXorOverlay) {
    runtime->RunLoop();
    HWND wnd = runtime->ViewportWindow(1);
    HDC dc = GetDC(wnd);
    SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 10, 10);
    ReleaseDC(wnd, dc);
    ASSERT_EQ(runtime->Overlay(1).size(), 1u);
    runtime->RunLoop();
    EXPECT_EQ(runtime->Overlay(1).size(), 1u) << "no redraw without a reason";
    runtime->RedrawViews(0);
    runtime->RunLoop();
    EXPECT_TRUE(runtime->Overlay(1).empty());
}

TEST_F(EditingLoop, AngleSnapRoundsToTheNearestMultipleHalvesAwayFromZero) {
    const auto rad = [](double deg) { return static_cast<float>(deg * M_PI / 180.0); };
    EXPECT_EQ(runtime->SnapAngle(rad(7.4)), rad(7.4)) << "off at start";
    runtime->SetAngleSnap(5.0f);
    struct Case {
        double in, out;
    };
    for (const Case& c : {Case{7.4, 5.0}, Case{7.5, 10.0}, Case{-7.5, -10.0}, Case{2.4, 0.0}, Case{-2.6, -5.0},
                          Case{12.5, 15.0}, Case{90.0, 90.0}})
        EXPECT_NEAR(runtime->SnapAngle(rad(c.in)), rad(c.out), 1e-6) << c.in;
    runtime->SetAngleSnap(std::nullopt);
    EXPECT_EQ(runtime->SnapAngle(rad(7.4)), rad(7.4));
}

TEST_F(EditingLoop, CollapseLeavesTheEvaluatedMeshWithoutTheModifier) {
    scene.Block()->SetValue(PARAM_WIDTH, 0, 4.0f);
    runtime->RunLoop();
    const MNMesh before = dynamic_cast<PolyObject*>(scene.Node()->EvalWorldState(0).obj)->mm;
    runtime->Collapse();
    EXPECT_TRUE(runtime->Collapsed());
    EXPECT_EQ(runtime->CurrentTool(), -1);
    auto* poly = dynamic_cast<PolyObject*>(scene.Node()->GetObjectRef());
    ASSERT_NE(poly, nullptr) << "the node holds the mesh alone";
    ASSERT_EQ(poly->mm.MNum(), before.MNum());
    EXPECT_THROW(runtime->Open(), kvhost::HostError);
    EXPECT_THROW(runtime->Collapse(), kvhost::HostError);
    runtime->RedrawViews(0);
    runtime->RunLoop();
}

TEST(EditingChangeWatcher, RemembersChangesOutsideTheHostsOwnWorkAndTheModifiersDisplay) {
    ReferenceTarget node;
    kvhost::ChangeWatcher w(&node);
    EXPECT_FALSE(w.TakeChange());
    node.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_TRUE(w.TakeChange());
    EXPECT_FALSE(w.TakeChange()) << "taken once";
    w.Ignore(true);
    node.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    w.Ignore(false);
    EXPECT_FALSE(w.TakeChange()) << "the host's own drawing asks for nothing";
    EXPECT_FALSE(w.ModDisplayOn());
    node.NotifyDependents(FOREVER, PART_ALL, REFMSG_MOD_DISPLAY_ON);
    EXPECT_TRUE(w.ModDisplayOn());
    EXPECT_TRUE(w.TakeChange()) << "the display going on asks for a redraw";
    node.NotifyDependents(FOREVER, PART_ALL, REFMSG_MOD_DISPLAY_ON);
    EXPECT_FALSE(w.TakeChange()) << "staying on does not";
    node.NotifyDependents(FOREVER, PART_ALL, REFMSG_MOD_DISPLAY_OFF);
    EXPECT_FALSE(w.ModDisplayOn());
    EXPECT_TRUE(w.TakeChange());
}

TEST_F(EditingLoop, AnEvaluationOutsideTheLoopAsksForNoRedraw) {
    runtime->RunLoop();
    const int redraws = runtime->RedrawCount();
    HWND wnd = runtime->ViewportWindow(0);
    HDC dc = GetDC(wnd);
    SetROP2(dc, R2_XORPEN);
    LineTo(dc, 4, 4);
    ReleaseDC(wnd, dc);
    // Evaluations asked for by someone else (a report) write "Height" and "kProp" back; with the
    // validity "never" each one runs. None of that is a change.
    scene.Mod()->SetAFlag(A_MOD_BEING_EDITED);
    const int evals = Evaluations();
    runtime->GetScene().Evaluate();
    runtime->GetScene().Evaluate();
    EXPECT_EQ(Evaluations(), evals + 2);
    runtime->RunLoop();
    EXPECT_EQ(runtime->RedrawCount(), redraws);
    EXPECT_EQ(runtime->Overlay(0).size(), 1u);
    scene.Mod()->ClearAFlag(A_MOD_BEING_EDITED);
}

TEST_F(EditingLoop, EvaluatingForTheHostsDrawingAsksForNoRedrawAndKeepsAPendingOne) {
    runtime->Open();  // the modifier's validity is "never" while it is open
    const int redraws = runtime->RedrawCount(), evals = Evaluations();
    ASSERT_NE(runtime->EvaluateForDrawing(), nullptr);
    EXPECT_EQ(Evaluations(), evals + 1);
    runtime->RunLoop();
    EXPECT_EQ(runtime->RedrawCount(), redraws);

    scene.Block()->SetValue(PARAM_WIDTH, 0, 20.0f);
    runtime->EvaluateForDrawing();
    runtime->RunLoop();
    EXPECT_EQ(runtime->RedrawCount(), redraws + 1) << "the write before still asks for its redraw";
    runtime->Close();
}
