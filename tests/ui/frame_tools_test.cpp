// The frame tools' mouse procedures: the pick tools' lists, Get UV's current face and forced edge,
// and the move, rotate and scale drags with their key factors, angle snap, size floor and abort.
// The host evaluates after every message, as its loop does.
#include "engine/Kelvane.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"
#include "support/ViewTestHost.h"
#include "ui/MouseProcs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kvtest::HeldKeys;
using kvtest::ViewTestHost;

// An 80 x 80 pixel square, corners (60, 140), (140, 140), (140, 60), (60, 60) of the test camera,
// and a second square beside it to the right (pixels 150 to 190); ten pixels are one unit. Both
// frames start at their first corner with x to the right and y up the screen. Channel 1 carries
// coordinates turned a quarter and scaled, so that Get UV has something to read.
MNMesh TwoSquares() {
    std::vector<Point3> pts;
    for (IPoint2 p : {IPoint2(60, 140), IPoint2(140, 140), IPoint2(140, 60), IPoint2(60, 60), IPoint2(150, 140),
                      IPoint2(190, 140), IPoint2(190, 100), IPoint2(150, 100)})
        pts.push_back(ViewTestHost::AtPixel(p.x, p.y));
    MNMesh m = kvtest::MakeMesh(pts, {{0, 1, 2, 3}, {4, 5, 6, 7}});
    MNMap& map = m.m[1];
    map.ClearAndFree();
    map.f.resize(m.FNum());
    for (int f = 0; f < m.FNum(); ++f) {
        map.f[f].deg = m.f[f].deg;
        for (int v : m.f[f].vtx) map.f[f].tv.push_back(map.NewVert(UVVert(-0.5f * m.P(v).y + 1.0f, 0.25f * m.P(v).x, 0)));
    }
    return m;
}

class FrameTools : public ::testing::Test {
protected:
    FrameTools() {
        Block().SetValue(PARAM_PROP, 0, 0);
        Evaluate();
        mod = scene.mod;
    }
    IParamBlock2& Block() { return scene.Block(); }
    float Param(ParamID id) { return Block().GetFloat(id); }
    void Evaluate() { scene.Reevaluate(); }
    // One message to the procedure with the keys held, then the host's loop.
    void Send(MouseCallBack& proc, int msg, IPoint2 m, const std::string& keys = "") {
        {
            HeldKeys held(keys);
            proc.proc(host.Window(), msg, 0, 0, m);
        }
        scene.Evaluate();
    }
    // A free move to from, then a move with the button held to to: the drag's values stand.
    void Drag(MouseCallBack& proc, IPoint2 from, IPoint2 to, const std::string& keys = "") {
        Send(proc, MOUSE_FREEMOVE, from);
        Send(proc, MOUSE_MOVE, to, keys);
    }
    void SetParams(std::initializer_list<std::pair<ParamID, float>> values) {
        for (const auto& [id, v] : values) Block().SetValue(id, 0, v);
        Evaluate();
    }

    kvtest::ModScene scene{TwoSquares()};
    ViewTestHost host;
    Kelvane* mod = nullptr;
};

TEST_F(FrameTools, MoveInEdgeModeCountsHalfSizesAlongTheTurnedAxes) {
    // A drag of 5 units to the right, along the frame's x axis.
    struct Case {
        float angle;
        int transformType;
        float du, dv;
    };
    for (const Case& c : {Case{0.0f, 0, 1.0f, 0.0f}, Case{90.0f, 0, 0.0f, 2.5f}, Case{90.0f, 1, 5.0f, 0.0f}}) {
        Block().SetValue(PARAM_TRANSFORM_TYPE, 0, c.transformType);
        SetParams({{PARAM_ANGLE, c.angle}, {PARAM_WIDTH, 10.0f}, {PARAM_HEIGHT, 4.0f}, {PARAM_U_OFFSET, 0.5f},
                   {PARAM_V_OFFSET, -0.5f}});
        MoveMouseProc move(mod, &host);
        Drag(move, IPoint2(100, 100), IPoint2(150, 100));
        EXPECT_NEAR(Param(PARAM_U_OFFSET), 0.5f + c.du, 1e-4f) << c.angle << " " << c.transformType;
        EXPECT_NEAR(Param(PARAM_V_OFFSET), -0.5f + c.dv, 1e-4f) << c.angle << " " << c.transformType;
        Send(move, MOUSE_POINT, IPoint2(150, 100));
        EXPECT_FALSE(move.drag.active);
    }
}

TEST_F(FrameTools, MoveKeyFactorsInTheirOrder) {
    Block().SetValue(PARAM_TRANSFORM_TYPE, 0, 1);  // "Map": the drag in mesh units
    SetParams({{PARAM_U_OFFSET, 0.0f}, {PARAM_V_OFFSET, 0.0f}});
    // The drag is 3 units along the frame's x and 1 along its y.
    struct Case {
        std::string keys;
        float du, dv;
    };
    const Case cases[] = {{"", 3.0f, 1.0f},       {"alt", 0.3f, 0.1f},          {"alt+shift", 0.03f, 0.0f},
                          {"ctrl", 30.0f, 10.0f}, {"ctrl+shift", 300.0f, 0.0f}, {"shift", 3.0f, 0.0f},
                          {"alt+ctrl", 0.3f, 0.1f}};
    for (const Case& c : cases) {
        MoveMouseProc move(mod, &host);
        Drag(move, IPoint2(100, 100), IPoint2(130, 90), c.keys);
        EXPECT_NEAR(Param(PARAM_U_OFFSET), c.du, 1e-3f * std::max(1.0f, c.du)) << c.keys;
        EXPECT_NEAR(Param(PARAM_V_OFFSET), c.dv, 1e-4f) << c.keys;
        Send(move, MOUSE_ABORT, IPoint2(130, 90));
    }
}

TEST_F(FrameTools, MoveSkipsAnOffsetThatIsNotFinite) {
    SetParams({{PARAM_ANGLE, 0.0f}, {PARAM_WIDTH, 10.0f}, {PARAM_HEIGHT, 4.0f}, {PARAM_U_OFFSET, 0.25f},
               {PARAM_V_OFFSET, 0.0f}});
    MoveMouseProc move(mod, &host);
    Send(move, MOUSE_FREEMOVE, IPoint2(100, 100));
    mod->width = 0.0f;  // a zero width cached by the evaluation
    {
        HeldKeys none("");
        move.proc(host.Window(), MOUSE_MOVE, 0, 0, IPoint2(130, 90));
    }
    EXPECT_EQ(Param(PARAM_U_OFFSET), 0.25f);
    EXPECT_NEAR(Param(PARAM_V_OFFSET), 0.5f, 1e-4f);  // 1 unit over half of 4
}

float SnapFive(float a) { return static_cast<float>(std::round(a * 180.0 / M_PI / 5.0) * 5.0 * M_PI / 180.0); }
float SnapThirty(float a) { return static_cast<float>(std::round(a * 180.0 / M_PI / 30.0) * 30.0 * M_PI / 180.0); }

TEST_F(FrameTools, RotateTurnsAgainstTheScreenWithFactorsAndSnap) {
    SetParams({{PARAM_ANGLE, 10.0f}});
    // About the origin corner (60, 140): from (100, 100) a quarter turn counter-clockwise on screen
    // to (20, 100), which lowers "Angle" by 90 degrees.
    struct Case {
        std::string keys;
        float (*snap)(float);
        float angle;
    };
    const Case cases[] = {{"", nullptr, -80.0f},         {"alt", nullptr, 1.0f},        {"ctrl", nullptr, -890.0f},
                          {"shift", nullptr, 55.0f},     {"alt+shift", nullptr, 1.0f},  {"ctrl+shift", nullptr, -890.0f},
                          {"alt", SnapFive, 0.0f},       {"shift", SnapThirty, 70.0f}};
    for (const Case& c : cases) {
        host.snap = c.snap;
        RotateMouseProc rotate(mod, &host);
        Drag(rotate, IPoint2(100, 100), IPoint2(20, 100), c.keys);
        EXPECT_NEAR(Param(PARAM_ANGLE), c.angle, 1e-3f) << c.keys;
        Send(rotate, MOUSE_ABORT, IPoint2(20, 100));
        EXPECT_EQ(Param(PARAM_ANGLE), 10.0f);
    }
    // Shift turns by the fixed eighth however far the mouse went.
    host.snap = nullptr;
    RotateMouseProc rotate(mod, &host);
    Drag(rotate, IPoint2(100, 100), IPoint2(101, 100), "shift");
    EXPECT_NEAR(Param(PARAM_ANGLE), 55.0f, 1e-4f);
}

TEST_F(FrameTools, ScaleKeepsTheAspectWithShiftAndOneSideWithAspt) {
    struct Case {
        int prop;
        std::string keys;
        IPoint2 to;
        float width, height;
    };
    // From (100, 100): 2 units along x and half a unit along y to (120, 95).
    const Case cases[] = {
        {0, "shift", {120, 100}, 12.0f, 6.0f},   // the start's aspect 2
        {1, "shift", {120, 100}, 12.0f, 6.0f},   // whatever "Aspt:" says
        {1, "", {120, 95}, 12.0f, 5.0f},         // "Aspt:" alone: the larger axis only
        {0, "", {120, 95}, 12.0f, 5.5f},         // both axes
        {0, "alt", {120, 95}, 10.2f, 5.05f},
        {0, "ctrl", {60, 140}, 1e-5f, 1e-5f},    // far past zero: both stop at the floor
    };
    for (const Case& c : cases) {
        Block().SetValue(PARAM_PROP, 0, c.prop);
        SetParams({{PARAM_ANGLE, 0.0f}, {PARAM_WIDTH, 10.0f}, {PARAM_HEIGHT, 5.0f}, {PARAM_K_PROP, 2.0f}});
        ScaleMouseProc scale(mod, &host);
        Drag(scale, IPoint2(100, 100), c.to, c.keys);
        const float w = Param(PARAM_WIDTH), h = Param(PARAM_HEIGHT);
        EXPECT_NEAR(w, c.width, 1e-4f) << c.prop << " " << c.keys;
        EXPECT_NEAR(h, c.height, 1e-4f) << c.prop << " " << c.keys;
        EXPECT_FLOAT_EQ(Param(PARAM_K_PROP), w / h) << c.prop << " " << c.keys;
    }
}

TEST_F(FrameTools, AbortRestoresTheValuesOfTheLastFreeMove) {
    SetParams({{PARAM_U_OFFSET, 0.123457f}, {PARAM_V_OFFSET, -7.65432f}, {PARAM_ANGLE, 33.3333f},
               {PARAM_WIDTH, 3.14159f}, {PARAM_HEIGHT, 2.71828f}, {PARAM_K_PROP, 3.14159f / 2.71828f}});
    const ParamID ids[] = {PARAM_U_OFFSET, PARAM_V_OFFSET, PARAM_ANGLE, PARAM_WIDTH, PARAM_HEIGHT, PARAM_K_PROP};
    float before[6];
    for (int i = 0; i < 6; ++i) before[i] = Param(ids[i]);
    MoveMouseProc move(mod, &host);
    RotateMouseProc rotate(mod, &host);
    ScaleMouseProc scale(mod, &host);
    for (FrameDragMouseProc* proc : {static_cast<FrameDragMouseProc*>(&move), static_cast<FrameDragMouseProc*>(&rotate),
                                     static_cast<FrameDragMouseProc*>(&scale)}) {
        Send(*proc, MOUSE_FREEMOVE, IPoint2(100, 100));
        Send(*proc, MOUSE_MOVE, IPoint2(120, 70));
        Send(*proc, MOUSE_MOVE, IPoint2(130, 60));
        const int redraws = host.redraws;
        Send(*proc, MOUSE_ABORT, IPoint2(130, 60));
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Param(ids[i]), before[i]) << i;
        EXPECT_FALSE(proc->drag.active);
        EXPECT_EQ(proc->drag.mod, nullptr);
        EXPECT_EQ(host.redraws, redraws + 1);
    }
}

TEST_F(FrameTools, ADragStartingOffTheMeshWritesTheStartValues) {
    SetParams({{PARAM_U_OFFSET, 0.5f}, {PARAM_V_OFFSET, 0.5f}});
    MoveMouseProc move(mod, &host);
    Drag(move, IPoint2(100, 100), IPoint2(110, 100));
    Drag(move, IPoint2(10, 10), IPoint2(100, 100));  // a later free move off the mesh
    EXPECT_FALSE(move.drag.active);
    const float u = Param(PARAM_U_OFFSET);
    Send(move, MOUSE_MOVE, IPoint2(150, 100));
    EXPECT_EQ(Param(PARAM_U_OFFSET), u);
}

TEST_F(FrameTools, PickToolsEditTheListsAndAlwaysRedraw) {
    PickFaceMouseProc pickFace(mod, &host);
    PickEdgeMouseProc pickEdge(mod, &host);
    mod->pickedFaces = {0, 1};
    mod->pickedEdges = {0, 2};
    const int evaluations = scene.node->EvaluationCount(), redraws = host.redraws;
    // Ctrl on empty space (beside every edge's extent): the face list empties, the edge list stays.
    Send(pickFace, MOUSE_FREEMOVE, IPoint2(10, 10), "ctrl");
    Send(pickFace, MOUSE_POINT, IPoint2(10, 10), "ctrl");
    EXPECT_TRUE(mod->pickedFaces.empty());
    Send(pickEdge, MOUSE_POINT, IPoint2(10, 10), "ctrl");
    EXPECT_EQ(mod->pickedEdges, (std::vector<int>{0, 2}));
    EXPECT_EQ(host.redraws, redraws + 2);
    EXPECT_EQ(scene.node->EvaluationCount(), evaluations + 2);
    // A plain click on face 1 and on the first square's right edge (edge 1).
    Send(pickFace, MOUSE_POINT, IPoint2(170, 120));
    EXPECT_EQ(mod->pickedFaces, std::vector<int>{1});
    Send(pickEdge, MOUSE_POINT, IPoint2(141, 100), "ctrl");
    EXPECT_EQ(mod->pickedEdges, (std::vector<int>{0, 2, 1}));
}

// Parameters Get UV writes, for comparing two modifiers.
std::vector<float> ReadBack(IParamBlock2& pb) {
    std::vector<float> v;
    for (ParamID id : {PARAM_U_OFFSET, PARAM_V_OFFSET, PARAM_WIDTH, PARAM_HEIGHT, PARAM_ANGLE, PARAM_K_PROP})
        v.push_back(pb.GetFloat(id));
    for (ParamID id : {PARAM_U_FLIP, PARAM_V_FLIP, PARAM_EDGE_CENTER}) v.push_back(static_cast<float>(pb.GetInt(id)));
    return v;
}

TEST_F(FrameTools, GetUVReadsTheClickedFaceWithTheForcedEdge) {
    // The reference: the published request on a twin scene (whose core interface is put back
    // to the test host afterwards).
    const auto expected = [&](int face, int edge) {
        std::vector<float> values;
        {
            kvtest::ModScene twin(TwoSquares());
            twin.Block().SetValue(PARAM_PROP, 0, 0);
            twin.Reevaluate();
            EXPECT_TRUE(twin.mod->ReadUVFromFace(face, edge));
            values = ReadBack(twin.Block());
        }
        SetCOREInterface(&host);
        return values;
    };
    const std::vector<float> untouched = ReadBack(Block());
    GetUVMouseProc getUV(mod, &host);

    // Ctrl before any face: no face, nothing read; the nearest edge of any face within 4 pixels.
    // (142, 100) is 2 pixels right of the first square's right edge (1) and 8 from face 1's left edge.
    Send(getUV, MOUSE_POINT, IPoint2(142, 100), "ctrl");
    EXPECT_EQ(getUV.currentFace, -1);
    EXPECT_EQ(getUV.forcedEdge, 1);
    EXPECT_EQ(ReadBack(Block()), untouched);

    // A plain click reads the face with the forced edge, which is one of its edges.
    const int redraws = host.redraws;
    Send(getUV, MOUSE_POINT, IPoint2(100, 100));
    EXPECT_EQ(getUV.currentFace, 0);
    EXPECT_EQ(getUV.forcedEdge, 1);
    EXPECT_EQ(ReadBack(Block()), expected(0, 1));
    EXPECT_EQ(host.redraws, redraws + 1);
    EXPECT_NE(expected(0, 1), expected(0, -1));

    // Ctrl far from the face's edges: no forced edge, the face read by its own edge.
    Send(getUV, MOUSE_POINT, IPoint2(100, 100), "ctrl");
    EXPECT_EQ(getUV.forcedEdge, -1);
    EXPECT_EQ(getUV.currentFace, 0);
    EXPECT_EQ(ReadBack(Block()), expected(0, -1));

    // A forced edge of another face is handed on as none.
    Send(getUV, MOUSE_POINT, IPoint2(142, 100), "ctrl");
    EXPECT_EQ(getUV.forcedEdge, 1);
    Send(getUV, MOUSE_POINT, IPoint2(170, 120));
    EXPECT_EQ(getUV.currentFace, 1);
    EXPECT_EQ(ReadBack(Block()), expected(1, -1));

    // Empty space: no face, nothing read, still redrawn.
    const std::vector<float> now = ReadBack(Block());
    const int before = host.redraws;
    Send(getUV, MOUSE_POINT, IPoint2(10, 10));
    EXPECT_EQ(getUV.currentFace, -1);
    EXPECT_EQ(ReadBack(Block()), now);
    EXPECT_EQ(host.redraws, before + 1);
}

}  // namespace
