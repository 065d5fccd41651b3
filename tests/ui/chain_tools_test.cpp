// The chain editing tools against re-evaluation: a dragged element is used only while it still
// stands in the chains, a drag component that is not finite leaves the element's own, and a
// click without an element or an entry edge changes nothing.
// The host evaluates after every message, as its loop does.
#include "engine/Kelvane.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"
#include "support/ViewTestHost.h"
#include "ui/MouseProcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kvtest::HeldKeys;
using kvtest::ViewTestHost;

// Two 80 x 80 pixel squares side by side (ten pixels a unit), sharing an edge; each frame starts
// at its first corner with x to the right and y up the screen.
MNMesh TwoSquares() {
    std::vector<Point3> pts;
    for (IPoint2 p : {IPoint2(20, 140), IPoint2(100, 140), IPoint2(100, 60), IPoint2(20, 60), IPoint2(180, 140),
                      IPoint2(180, 60)})
        pts.push_back(ViewTestHost::AtPixel(p.x, p.y));
    return kvtest::MakeMesh(pts, {{0, 1, 2, 3}, {1, 4, 5, 2}});
}

class ChainEditTools : public ::testing::Test {
protected:
    ChainEditTools() {
        Block().SetValue(PARAM_PROP, 0, 0);
        Block().SetValue(PARAM_WIDTH, 0, 10.0f);
        Block().SetValue(PARAM_HEIGHT, 0, 20.0f);
        Block().SetValue(PARAM_CHANGE_MAP, 0, 0);
        mod = scene.mod;
        scene.Reevaluate();
    }
    IParamBlock2& Block() { return scene.Block(); }
    // One message to the procedure with the keys held, then the host's loop.
    void Send(MouseCallBack& proc, int msg, IPoint2 m, const std::string& keys = "") {
        {
            HeldKeys held(keys);
            proc.proc(host.Window(), msg, 0, 0, m);
        }
        scene.Evaluate();
    }
    // A chain over both squares, or over the right one alone.
    ChainElement* AddChain(bool both) {
        std::vector<ChainElement*> elems;
        if (both) elems.push_back(new ChainElement(0));
        elems.push_back(new ChainElement(1));
        mod->chains.Append(new Chain(elems));
        return elems.back();
    }

    kvtest::ModScene scene{TwoSquares()};
    ViewTestHost host;
    Kelvane* mod = nullptr;
};

TEST_F(ChainEditTools, ComponentsThatAreNotFiniteAreNotWritten) {
    // 4 units right and 2 up: (-0.4, -0.1) in map units over Width 10 and Height 20.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float width, height;
        Point3 offset;
    };
    for (const Case& c : {Case{10.0f, 20.0f, Point3(0.5f - 0.4f, 0.5f - 0.1f, 0.5f)},
                          Case{0.0f, 20.0f, Point3(0.5f, 0.5f - 0.1f, 0.5f)},
                          Case{10.0f, nan, Point3(0.5f - 0.4f, 0.5f, 0.5f)}}) {
        ChainElement* e = AddChain(true);
        e->offset = Point3(0.5f, 0.5f, 0.5f);
        ChainMoveMouseProc move(mod, &host);
        Send(move, MOUSE_FREEMOVE, IPoint2(120, 120));
        ASSERT_EQ(move.Element(), e);
        mod->width = c.width;  // as cached by the evaluation
        mod->height = c.height;
        {
            HeldKeys none("");
            move.proc(host.Window(), MOUSE_MOVE, 0, 0, IPoint2(160, 100));
        }
        EXPECT_NEAR(e->offset.x, c.offset.x, 1e-5f) << c.width << " " << c.height;
        EXPECT_NEAR(e->offset.y, c.offset.y, 1e-5f) << c.width << " " << c.height;
        EXPECT_EQ(e->offset.z, 0.5f);
        mod->chains.Clear();
        scene.Reevaluate();
    }
}

TEST_F(ChainEditTools, AnElementTheEvaluationDeletesIsLeftAlone) {
    // "Chain on": the pass deletes a chain of one element with its element at the next evaluation,
    // while the drag tools still hold it from the free move.
    Block().SetValue(PARAM_CHAIN_ON, 0, 1);
    scene.Reevaluate();
    ChainMoveMouseProc move(mod, &host);
    ChainScaleMouseProc scale(mod, &host);
    ChainRotateMouseProc rotate(mod, &host);
    for (ChainDragMouseProc* proc : {static_cast<ChainDragMouseProc*>(&move), static_cast<ChainDragMouseProc*>(&scale),
                                     static_cast<ChainDragMouseProc*>(&rotate)}) {
        AddChain(false);
        {
            HeldKeys none("");
            proc->proc(host.Window(), MOUSE_FREEMOVE, 0, 0, IPoint2(120, 120));
        }
        ASSERT_NE(proc->Element(), nullptr);
        scene.Reevaluate();  // the one-element chain goes
        EXPECT_EQ(mod->chains.Count(), 0);
        EXPECT_EQ(proc->Element(), nullptr);
        // Every later message finds no element and writes nothing.
        Send(*proc, MOUSE_MOVE, IPoint2(150, 110));
        Send(*proc, MOUSE_MOVE, IPoint2(160, 100), "ctrl");
        Send(*proc, MOUSE_POINT, IPoint2(160, 100), "ctrl");
        EXPECT_EQ(mod->chains.Count(), 0);
    }
}

TEST_F(ChainEditTools, AKeptElementFollowsEveryMoveOfTheDrag) {
    ChainElement* e = AddChain(true);
    ChainMoveMouseProc move(mod, &host);
    Send(move, MOUSE_FREEMOVE, IPoint2(120, 120));
    for (int step = 1; step <= 4; ++step) {
        Send(move, MOUSE_MOVE, IPoint2(120 + 10 * step, 120));
        EXPECT_NEAR(e->offset.x, -0.1f * static_cast<float>(step), 1e-5f);
    }
    Send(move, MOUSE_ABORT, IPoint2(160, 120));
    EXPECT_NEAR(e->offset.x, -0.4f, 1e-5f);  // abort keeps the dragged value
    EXPECT_EQ(move.Element(), nullptr);
}

TEST_F(ChainEditTools, NoEntryEdgeOrNoElementChangesNothing) {
    // Elements made in code carry no entry edge: the point tool's click and the rotate tool's
    // Ctrl-click have no end to choose. A click where no element lies changes no chain.
    Block().SetValue(PARAM_CHANGE_MAP, 0, 1);
    scene.Reevaluate();
    ChainElement* e = AddChain(true);
    mod->chains.Activate(0, CHAIN_ACTIVE);
    ChainPointMouseProc point(mod, &host);
    Send(point, MOUSE_POINT, IPoint2(120, 120));
    EXPECT_EQ(e->vertex, -1);
    ChainRotateMouseProc rotate(mod, &host);
    Send(rotate, MOUSE_FREEMOVE, IPoint2(120, 120));
    Send(rotate, MOUSE_POINT, IPoint2(120, 120), "ctrl");
    EXPECT_EQ(e->vertex, -1);
    mod->chains.Clear();
    AddChain(false);
    mod->chains.chains[0]->elements[0]->face = 0;  // only the left square holds an element
    ChainMoveMouseProc move(mod, &host);
    Send(move, MOUSE_FREEMOVE, IPoint2(120, 120));
    EXPECT_EQ(move.Element(), nullptr);
    Send(move, MOUSE_MOVE, IPoint2(160, 100));
    Send(move, MOUSE_DBLCLICK, IPoint2(160, 100));
    const ChainElement& kept = *mod->chains.chains[0]->elements[0];
    EXPECT_EQ(kept.offset.x, 0.0f);
    EXPECT_EQ(kept.offset.y, 0.0f);
}

}  // namespace
