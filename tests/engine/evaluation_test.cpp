// The evaluation: parameter repairs and write-backs, the working selection with picks, the loop
// walk, the chain text, "Set size from fit" and the texture channel's validity.
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "sdk/Windows.h"
#include "shell/FrameParams.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"
#include "ui/EditState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using kvtest::ModScene;

// Records which parameters a block announced as changed, in order.
class ChangeLog : public ReferenceMaker {
public:
    explicit ChangeLog(IParamBlock2* pb) : pb_(pb) { ReplaceReference(0, pb, FALSE); }
    ~ChangeLog() override { ReplaceReference(0, nullptr, FALSE); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
        ids.push_back(pb_->LastNotifyParamID());
        return REF_SUCCEED;
    }
    std::vector<int> ids;

private:
    IParamBlock2* pb_;
};

TEST(Evaluation, RepairsAndWritesBackSizeAndAspect) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        int prop;
        float width, height, kProp;
        float cachedWidth, cachedHeight, cachedKProp;
        float blockWidth, blockHeight, blockKProp;
        std::vector<int> writes;
    };
    const Row rows[] = {
        {"prop on keeps aspect", 1, 10, 3, 2, 10, 5, 2, 10, 5, 2, {21, 1}},
        {"prop on with zero aspect", 1, 10, 3, 0, 10, 100000, 0.0001f, 10, 100000, 0.0001f, {21, 1}},
        {"prop off derives aspect", 0, 10, 4, 7, 10, 4, 2.5f, 10, 4, 2.5f, {1, 21}},
        {"prop off with zero height", 0, 10, 0, 7, 10, 0.0001f, 100000, 10, 0.0001f, 100000, {1, 21}},
        {"zero width is repaired but not written", 1, 0, 3, 1, 0.0001f, 0.0001f, 1, 0, 0.0001f, 1, {21, 1}},
        {"a quotient that is not finite is not kept", 1, 1e7f, 5, 1e-45f, 1e7f, 5, 1e-45f, 1e7f, 5, 1e-45f, {21, 1}},
        {"an infinite aspect is never written", 0, 10, inf, 7, 10, inf, 0, 10, inf, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ModScene s(kvtest::QuadStrip(1));
        IParamBlock2& pb = s.Block();
        pb.SetValue(PARAM_PROP, 0, r.prop);
        pb.SetValue(PARAM_WIDTH, 0, r.width);
        pb.SetValue(PARAM_HEIGHT, 0, r.height);
        pb.SetValue(PARAM_K_PROP, 0, r.kProp);
        ChangeLog log(&pb);
        s.Evaluate();
        if (std::string(r.name) == "an infinite aspect is never written") {
            // Width / inf is 0: finite, so the aspect is kept and written; the height is not.
            EXPECT_EQ(s.mod->kProp, 0.0f);
            EXPECT_EQ(pb.GetFloat(PARAM_K_PROP), 0.0f);
            EXPECT_EQ(log.ids, std::vector<int>{21});
            continue;
        }
        EXPECT_EQ(s.mod->width, r.cachedWidth);
        EXPECT_FLOAT_EQ(s.mod->height, r.cachedHeight);
        EXPECT_FLOAT_EQ(s.mod->kProp, r.cachedKProp);
        EXPECT_EQ(pb.GetFloat(PARAM_WIDTH), r.blockWidth);
        EXPECT_FLOAT_EQ(pb.GetFloat(PARAM_HEIGHT), r.blockHeight);
        EXPECT_FLOAT_EQ(pb.GetFloat(PARAM_K_PROP), r.blockKProp);
        EXPECT_EQ(log.ids, r.writes);
        EXPECT_TRUE(std::isfinite(pb.GetFloat(PARAM_HEIGHT)) || !std::isfinite(r.height));
    }
}

TEST(Evaluation, ReadsParametersIntoCachedFields) {
    ModScene s(kvtest::QuadStrip(1));
    IParamBlock2& pb = s.Block();
    pb.SetValue(PARAM_LOOP_ANGLE, 0, 90.0f);
    pb.SetValue(PARAM_TRSH, 0, 180.0f);
    pb.SetValue(PARAM_ANGLE, 0, 30.0f);
    pb.SetValue(PARAM_LEVEL, 0, "0123456");
    pb.SetValue(PARAM_CHAIN_LEVEL, 0, -1);
    s.Evaluate();
    EXPECT_FLOAT_EQ(s.mod->loopAngle, 90.0f * kDegToRad);
    EXPECT_FLOAT_EQ(s.mod->trsh, 180.0f * kDegToRad);
    EXPECT_EQ(s.mod->angle, 30.0f);  // stays in degrees
    EXPECT_EQ(s.mod->levels, "0123456");
    EXPECT_EQ(s.mod->chainLevel, -1);
    EXPECT_EQ(s.mod->node, s.node);
    EXPECT_TRUE(s.mod->evaluated);
}

// Two quads and a dead triangle: faces 0, 1 live, face 2 dead.
MNMesh TwoQuadsAndDeadFace() {
    MNMesh m = kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 3, 0}},
                                {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 6, 5}});
    m.f[2].SetFlag(MN_DEAD);
    return m;
}

TEST(Evaluation, ObjectLevelSelectsEveryLiveFace) {
    ModScene s(TwoQuadsAndDeadFace());
    MNMesh& out = s.Evaluate();
    EXPECT_TRUE(out.f[0].GetFlag(MN_SEL) && out.f[0].GetFlag(MESH_WORK));
    EXPECT_TRUE(out.f[1].GetFlag(MN_SEL) && out.f[1].GetFlag(MESH_WORK));
    EXPECT_FALSE(out.f[2].GetFlag(MN_SEL) || out.f[2].GetFlag(MESH_WORK));
    // The cached copy carries the working set.
    EXPECT_TRUE(s.mod->cachedMesh.f[1].GetFlag(MESH_WORK));
    EXPECT_EQ(s.mod->cachedMesh.FNum(), 3);
}

TEST(Evaluation, FaceLevelUsesIncomingSelectionPlusPicks) {
    MNMesh m = kvtest::QuadStrip(4);
    m.selLevel = MNM_SL_FACE;
    m.f[1].SetFlag(MN_SEL);
    m.e[5].SetFlag(MN_SEL);
    ModScene s(m);
    // Picks from an older topology (negative or past the end) are skipped.
    s.mod->pickedFaces = {3, 99, -1};
    s.mod->pickedEdges = {2, 500, -7};
    MNMesh& out = s.Evaluate();
    for (int f = 0; f < 4; ++f) EXPECT_EQ(out.f[f].GetFlag(MESH_WORK), f == 1 || f == 3) << f;
    for (int f = 0; f < 4; ++f) EXPECT_EQ(out.f[f].GetFlag(MN_SEL), f == 1 || f == 3) << f;
    for (int e = 0; e < out.ENum(); ++e) EXPECT_EQ(out.e[e].GetFlag(MN_SEL), e == 2 || e == 5) << e;
}

TEST(Evaluation, FaceLevelWithoutSelectionHasNoWorkingFace) {
    MNMesh m = kvtest::QuadStrip(3);
    m.selLevel = MNM_SL_FACE;
    ModScene s(m);
    MNMesh& out = s.Evaluate();
    for (const MNFace& f : out.f) EXPECT_FALSE(f.GetFlag(MESH_WORK));
}

// Bottom edges of a quad strip: edge 0 then 4, 8, ... (each face adds one bottom edge).
std::vector<int> Walk(ModScene& s, std::vector<int> picks, float angle) {
    s.mod->pickedEdges = std::move(picks);
    s.Block().SetValue(PARAM_LOOP, 0, 1);
    s.Block().SetValue(PARAM_LOOP_ANGLE, 0, angle);
    s.Evaluate();
    return s.mod->loopEdges;
}

TEST(Evaluation, LoopWalk) {
    {
        ModScene s(kvtest::QuadStrip(4));
        EXPECT_EQ(Walk(s, {0}, 45.0f), (std::vector<int>{0, 4, 7, 10}));
        // The walked edges join the edge selection.
        for (int e : {0, 4, 7, 10}) EXPECT_TRUE(s.Evaluate().e[e].GetFlag(MN_SEL)) << e;
    }
    {
        // A second picked edge of the same row stands twice; its own walk finds nothing new.
        ModScene s(kvtest::QuadStrip(4));
        EXPECT_EQ(Walk(s, {0, 7}, 45.0f), (std::vector<int>{0, 4, 7, 10, 7}));
    }
    {
        // From the middle of a row the walk runs to the side of the lowest qualifying edge only.
        ModScene s(kvtest::QuadStrip(4));
        EXPECT_EQ(Walk(s, {4}, 45.0f), (std::vector<int>{4, 0}));
    }
    {
        // Loop off or no selected edge: nothing is walked.
        ModScene s(kvtest::QuadStrip(2));
        EXPECT_TRUE(Walk(s, {}, 45.0f).empty());
        s.Block().SetValue(PARAM_LOOP, 0, 0);
        s.mod->pickedEdges = {0};
        s.Evaluate();
        EXPECT_TRUE(s.mod->loopEdges.empty());
    }
    {
        // Edges stored head to head turn by pi: the walk stops at the first reversal.
        MNMesh m = kvtest::MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                                    {{0, 2, 3, 1}, {2, 3, 5, 4}});
        ModScene s(m);
        EXPECT_EQ(Walk(s, {0}, 45.0f), std::vector<int>{0});
    }
    {
        // Loop angle 0 follows only edges of the very same direction.
        ModScene s(kvtest::QuadStrip(3));
        EXPECT_EQ(Walk(s, {0}, 0.0f), (std::vector<int>{0, 4, 7}));
    }
}

TEST(Evaluation, LoopWalkOnALongRowDoesNotRecurse) {
    // A row of 3000 quads walks 3000 edges in one loop, whatever the stack size.
    ModScene s(kvtest::QuadStrip(3000));
    EXPECT_EQ(Walk(s, {0}, 10.0f).size(), 3000u);
}

TEST(Evaluation, ChainTextShowsActiveChainOnlyWithRolloutWindow) {
    ModScene s(kvtest::QuadStrip(1));
    s.Block().SetValue(PARAM_CHAIN_ON, 0, 1);
    HWND wnd = CreateWindowHandle(nullptr, 0, "dialog", "");
    HWND text = CreateWindowHandle(wnd, 1046, "static", "n");
    chainsRolloutWnd = wnd;
    s.Evaluate();
    EXPECT_EQ(GetWindowTextString(text), "-1");
    auto* chain = new Chain();
    s.mod->chains.chains.push_back(new Chain());
    s.mod->chains.chains.push_back(chain);
    chain->flags |= CHAIN_ACTIVE;
    s.mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    s.Evaluate();
    EXPECT_EQ(GetWindowTextString(text), "1");
    // Without a rollout window nothing is written (and nothing fails).
    chainsRolloutWnd = nullptr;
    SetWindowTextA(text, "n");
    s.mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    s.Evaluate();
    EXPECT_EQ(GetWindowTextString(text), "n");
    DestroyWindow(wnd);
}

TEST(Evaluation, SetSizeFromFitWritesLastAppliedSizeOnce) {
    {
        // A mapped group: its size is written back.
        ModScene s(kvtest::QuadStrip(1));
        s.mod->setSizeFromFitRequested = true;
        s.Block().SetValue(PARAM_WIDTH, 0, 3.0f);
        s.Block().SetValue(PARAM_LENGTH, 0, 4.0f);
        s.Evaluate();
        EXPECT_FALSE(s.mod->setSizeFromFitRequested);
        EXPECT_EQ(s.Block().GetFloat(PARAM_WIDTH), 3.0f);
        EXPECT_EQ(s.Block().GetFloat(PARAM_HEIGHT), 3.0f);
        EXPECT_EQ(s.Block().GetFloat(PARAM_LENGTH), 4.0f);
    }
    {
        // No group mapped on a new modifier: the initial applied size, 10 each.
        MNMesh m = kvtest::QuadStrip(1);
        m.selLevel = MNM_SL_FACE;
        ModScene s(m);
        s.mod->setSizeFromFitRequested = true;
        s.Block().SetValue(PARAM_WIDTH, 0, 3.0f);
        s.Block().SetValue(PARAM_LENGTH, 0, 4.0f);
        s.Evaluate();
        EXPECT_FALSE(s.mod->setSizeFromFitRequested);
        EXPECT_EQ(s.Block().GetFloat(PARAM_WIDTH), 10.0f);
        EXPECT_EQ(s.Block().GetFloat(PARAM_HEIGHT), 10.0f);
        EXPECT_EQ(s.Block().GetFloat(PARAM_LENGTH), 10.0f);
    }
}

TEST(Evaluation, TextureChannelValidityAndLazyEvaluation) {
    ModScene s(kvtest::QuadStrip(2));
    s.Evaluate();
    auto* obj = dynamic_cast<PolyObject*>(s.node->EvalWorldState(0).obj);
    EXPECT_EQ(obj->ChannelValidity(0, TEXMAP_CHAN_NUM), FOREVER);
    // The write-backs made during the evaluation do not ask for another one.
    const int count = s.node->EvaluationCount();
    s.Evaluate();
    EXPECT_EQ(s.node->EvaluationCount(), count);
    // While the modifier is being edited every request evaluates again.
    s.mod->SetAFlag(A_MOD_BEING_EDITED);
    s.Evaluate();
    s.Evaluate();
    EXPECT_EQ(s.node->EvaluationCount(), count + 2);
}

TEST(Evaluation, ChannelOutsideOneToNinetyNineMapsNothing) {
    for (int ch : {0, 100, -5}) {
        ModScene s(kvtest::QuadStrip(2));
        s.Block().SetValue(PARAM_MAP_CH, 0, ch);
        s.Block().SetValue(PARAM_CHAIN_ON, 0, 1);
        s.Block().SetValue(PARAM_WELD, 0, 1);
        s.mod->chains.Append(new Chain({new ChainElement(0), new ChainElement(1)}));
        MNMesh& out = s.Evaluate();
        EXPECT_EQ(s.mod->mapCh, ch);
        EXPECT_TRUE(s.mod->frames.empty());
        EXPECT_EQ(out.MNum(), 2);
        EXPECT_EQ(out.M(1)->FNum(), 0);
        EXPECT_EQ(out.M(0)->FNum(), 0);
        EXPECT_TRUE(out.f[0].GetFlag(MN_SEL));
        EXPECT_FALSE(out.v[0].GetFlag(MN_SEL));  // no weld ran
    }
}

}  // namespace

namespace {

// The walk as plainly described: every step scans all edges in ascending order and takes the
// first unmarked one that shares a vertex with the current edge and turns by no more than the
// loop angle.
std::vector<int> LiteralLoopWalks(MNMesh mesh, float angleLimit) {
    std::vector<int> out;
    for (int start = 0; start < mesh.ENum(); ++start) {
        if (!mesh.e[start].GetFlag(MN_SEL)) continue;
        int current = start;
        while (current >= 0) {
            MNEdge& ce = mesh.e[current];
            ce.SetFlag(MESH_WORK);
            out.push_back(current);
            const Point3 dir = Normalize(mesh.P(ce.v2) - mesh.P(ce.v1));
            int next = -1;
            for (int k = 0; k < mesh.ENum() && next < 0; ++k) {
                const MNEdge& ck = mesh.e[k];
                if (k == current || ck.GetFlag(MESH_WORK)) continue;
                if (ck.v1 != ce.v1 && ck.v1 != ce.v2 && ck.v2 != ce.v1 && ck.v2 != ce.v2) continue;
                if (std::acos(dir % Normalize(mesh.P(ck.v2) - mesh.P(ck.v1))) > angleLimit) continue;
                next = k;
            }
            current = next;
        }
    }
    return out;
}

TEST(Evaluation, LoopWalkMatchesTheFullScanOnRandomMeshes) {
    std::srand(7);
    for (int round = 0; round < 40; ++round) {
        // A jittered grid with a few random selected edges and a random loop angle.
        const int nx = 2 + std::rand() % 6, ny = 1 + std::rand() % 5;
        MNMesh m = testmesh::QuadGrid(nx, ny);
        for (MNVert& v : m.v) v.p += Point3((std::rand() % 100) / 400.0f, (std::rand() % 100) / 400.0f, 0.0f);
        for (int k = 0; k < 3; ++k) m.e[std::rand() % m.ENum()].SetFlag(MN_SEL);
        const float angle = static_cast<float>(std::rand() % 180);
        m.SetMapNum(2);
        ModScene s(m);
        s.Block().SetValue(PARAM_LOOP, 0, 1);
        s.Block().SetValue(PARAM_LOOP_ANGLE, 0, angle);
        s.Evaluate();
        EXPECT_EQ(s.mod->loopEdges, LiteralLoopWalks(m, angle * kDegToRad)) << "round " << round;
    }
}

}  // namespace
