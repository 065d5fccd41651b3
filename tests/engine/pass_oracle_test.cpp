// The evaluation orders frames on compact keys, groups through candidate lists, floods through
// face adjacency, walks continuity on per-face lists and welds on per-vertex corner lists; with
// literalScans set it sorts the records themselves and scans every frame and face, as the passes
// are plainly described. Both must leave the same result, bit for bit, on random
// meshes under every grouping, flood and order setting.
#include "chains/ChainGrowing.h"
#include "engine/FrameOrder.h"
#include "support/ResultDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A few chains grown across and around faces, with random transforms and alignments; some
// elements repeat a face, lie apart from the one before them or outside the mesh. Chains are laid
// out with each element's own part worked out ahead, or, with literalScans, one at a time.
void RandomChains(kvtest::ModScene& s, const MNMesh& m, kvtest::Rng& rng) {
    IParamBlock2& b = s.Block();
    b.SetValue(PARAM_CHAIN_ON, 0, 1);
    b.SetValue(PARAM_WELD, 0, rng.Below(2));
    const int flagChoices[] = {0, ELEM_ALIGN, ELEM_ALIGN | ELEM_ALIGN_SIDE_U, ELEM_ALIGN | ELEM_ALIGN_SIDE_V,
                               ELEM_ALIGN | ELEM_ALIGN_SHARED_U, ELEM_ALIGN | ELEM_ALIGN_SHARED_V,
                               ELEM_MIRROR_U | ELEM_NO_OFFSET, ELEM_MIRROR_V | ELEM_NO_ROTATE, ELEM_NO_SCALE};
    for (int c = 1 + rng.Below(3); c > 0; --c) {
        std::vector<ChainElement*> elems;
        const int f = rng.Below(m.FNum());
        auto* e = new ChainElement(f);
        e->edge = m.f[f].edg[rng.Below(m.f[f].deg)];
        e->vertex = rng.Below(2) ? m.e[e->edge].v1 : m.e[e->edge].v2;
        elems.push_back(e);
        for (int k = 2 + rng.Below(12); k > 0; --k) {
            ChainElement next(-1);
            const int how = rng.Below(10);
            const ChainElement& last = *elems.back();
            if (how < 5 ? !StepAcrossFace(m, last, next) : how < 8 ? !StepAroundVertex(m, last, next) : false)
                break;
            if (how == 8) next = last;                       // the same face again
            if (how == 9) next.face = rng.Below(m.FNum() + 2);  // anywhere, or outside the mesh
            if (rng.Below(6) == 0) next.vertex = -1;
            next.flags = flagChoices[rng.Below(9)];
            next.angle = 0.3f * rng.Below(7);
            next.offset = Point3(rng.Unit(), rng.Unit(), 0.0f);
            next.scale = Point3(0.5f + rng.Unit(), 0.5f + rng.Unit(), 1.0f);
            elems.push_back(new ChainElement(next));
        }
        s.mod->chains.Append(new Chain(std::move(elems)));
    }
}

// A random setting of everything that decides the frame order, the groups and the floods.
void RandomSetting(kvtest::ModScene& s, const MNMesh& m, kvtest::Rng& rng, int pass) {
    IParamBlock2& b = s.Block();
    const float thresholds[] = {0.0f, 0.1f, 2.0f, 10.0f, 35.0f, 80.0f, 200.0f};
    b.SetValue(PARAM_TYPE, 0, rng.Below(2));
    b.SetValue(PARAM_CONDITION, 0, rng.Below(2));
    b.SetValue(PARAM_PARALLEL_FACE, 0, rng.Below(2));
    b.SetValue(PARAM_PARALLEL, 0, rng.Below(2));
    b.SetValue(PARAM_BY_SMOOTH, 0, rng.Below(2));
    b.SetValue(PARAM_SMOOTH_TYPE, 0, rng.Below(3));
    b.SetValue(PARAM_TRSH_FACE, 0, thresholds[rng.Below(7)]);
    b.SetValue(PARAM_TRSH, 0, thresholds[rng.Below(7)]);
    b.SetValue(PARAM_GLOBAL, 0, rng.Below(4) == 0);
    b.SetValue(PARAM_GROUP_CENTER, 0, rng.Below(2));
    b.SetValue(PARAM_EDGE_CENTER, 0, rng.Below(3));
    if (rng.Below(2)) {
        for (int k = 0; k < 3; ++k) s.mod->pickedEdges.push_back(rng.Below(m.ENum()));
        b.SetValue(PARAM_LOOP, 0, rng.Below(2));
        b.SetValue(PARAM_LOOP_ANGLE, 0, thresholds[rng.Below(7)]);
    }
    // Sizes and matrices of each projection; often no grouping at all (a projection per face).
    b.SetValue(PARAM_FIT, 0, rng.Below(3) == 0);
    b.SetValue(PARAM_PROP, 0, rng.Below(2));
    b.SetValue(PARAM_AUTO_WIDTH, 0, rng.Below(4) == 0);
    b.SetValue(PARAM_TRANSFORM_TYPE, 0, rng.Below(2));
    b.SetValue(PARAM_MAP_CENTER, 0, rng.Below(2));
    b.SetValue(PARAM_ANGLE, 0, 15.0f * rng.Below(5));
    if (rng.Below(3) == 0) {
        b.SetValue(PARAM_PARALLEL_FACE, 0, 0);
        b.SetValue(PARAM_PARALLEL, 0, 0);
        b.SetValue(PARAM_BY_SMOOTH, 0, 0);
    }
    // Pass 0: grouping; 1: "Group all" with "Chain on" (flood); 2: continuity by group (flood by group).
    if (pass == 1) {
        b.SetValue(PARAM_GROUP_ALL, 0, 1);
        b.SetValue(PARAM_CHAIN_ON, 0, 1);
    } else if (pass == 2) {
        b.SetValue(PARAM_CONTINUED, 0, 1);
        b.SetValue(PARAM_CONTINUITY_BY_GROUP, 0, 1);
        b.SetValue(PARAM_PROGRESSIVE_CONTINUITY, 0, rng.Below(2));
        if (!rng.Below(3)) b.SetValue(PARAM_PARALLEL_FACE, 0, 1);
    }
    // Continuity after the grouping, under several "Level" texts, and the weld at the end.
    if (pass == 0 && rng.Below(2)) {
        const char* levels[] = {"01", "10", "0123", "3210", "25", "4", "0123456", "6"};
        b.SetValue(PARAM_CONTINUED, 0, 1);
        b.SetValue(PARAM_LEVEL, 0, levels[rng.Below(8)]);
        b.SetValue(PARAM_PROGRESSIVE_CONTINUITY, 0, rng.Below(2));
        b.SetValue(PARAM_CONTINUITY_THRESHOLD, 0, thresholds[rng.Below(7)]);
    }
    if (rng.Below(2)) {
        const float weldThresholds[] = {0.0f, 0.001f, 0.05f, 0.3f, 5.0f};
        b.SetValue(PARAM_WELD, 0, 1);
        b.SetValue(PARAM_WELD_THRESHOLD, 0, weldThresholds[rng.Below(5)]);
    }
}

TEST(PassOracle, ListsAndAdjacencyMatchFullScansOnRandomMeshes) {
    // Rounds 90 to 92 have over 20000 faces, so that the frame pass grows its records beside the
    // key pass, orders by counting and splits its loops over threads; without grouping or
    // floods, whose full scans would take too long there. The last two group such a mesh into
    // few large groups by any criterion with "By compl faces" among them, with a tolerance that
    // takes a leader's candidates from many cells of the lists.
    for (int round = 0; round < 95; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const bool large = round >= 90, largeGroups = round >= 93;
        kvtest::Rng meshRng(100 + round);
        MNMesh m = large ? kvtest::RandomMixedMesh(200 + round, 140, 100)
                         : kvtest::RandomMixedMesh(200 + round, 3 + meshRng.Below(6), 2 + meshRng.Below(5));
        // Some faces share directions exactly, so that ties in the order and the lists matter.
        if (round % 3 == 0)
            for (MNVert& v : m.v) v.p.z = 0.0f;
        // A sliver face gives a zero normal.
        if (round % 5 == 0) m.v[m.f[0].vtx[2]].p = (m.P(m.f[0].vtx[0]) + m.P(m.f[0].vtx[1])) * 0.5f;
        // A vertex far out: the matrices of the faces around it overflow, and those faces keep
        // their coordinates.
        if (round % 7 == 3) m.v[m.VNum() / 2].p.x = 3e38f;
        // Selected vertices, so that "Global" moves a frame first; dead faces, which get no frame.
        if (round % 4 == 1)
            for (int k = 0; k < 3; ++k) m.v[meshRng.Below(m.VNum())].SetFlag(MN_SEL);
        if (round % 6 == 4)
            for (int k = 0; k < 3; ++k) m.f[meshRng.Below(m.FNum())].SetFlag(MN_DEAD);
        // The channel the frames read their UV side from and the projections write: missing,
        // empty, covering only some faces, or with a map face naming vertices past its end.
        switch (round % 10) {
        case 2: m.SetMapNum(1); break;
        case 5: m.m[1].ClearAndFree(); break;
        case 6: m.m[1].f.resize(m.m[1].f.size() / 2); break;
        case 8: m.m[1].f[meshRng.Below(m.FNum())].tv[0] = m.m[1].VNum() + 1; break;
        default: break;
        }
        std::string results[2];
        for (int literal = 0; literal < 2; ++literal) {
            kvtest::ModScene s(m);
            kvtest::Rng rng(round);
            RandomSetting(s, m, rng, large ? 0 : round % 3);
            if (large && !largeGroups)
                for (ParamID id : {PARAM_PARALLEL_FACE, PARAM_PARALLEL, PARAM_BY_SMOOTH}) s.Block().SetValue(id, 0, 0);
            if (largeGroups) {
                s.Block().SetValue(PARAM_CONDITION, 0, 1);
                s.Block().SetValue(PARAM_PARALLEL_FACE, 0, 1);
                s.Block().SetValue(PARAM_TRSH_FACE, 0, 10.0f);
                s.Block().SetValue(PARAM_CONTINUED, 0, 0);
            }
            s.mod->literalScans = literal != 0;
            s.mod->unfoldBlock = 1 + round % 9;
            // Continuity's lists and the weld's corner lists in blocks of a few faces, on threads.
            s.mod->listBlock = large ? 4096 : 1 + (round / 3) % 6;
            kvtest::Rng chainRng(round * 13 + 5);
            if (round % 2 == 1) RandomChains(s, m, chainRng);
            results[literal] = kvtest::Dump(s, s.Evaluate());
            s.Reevaluate();
            results[literal] += kvtest::Dump(s, s.Evaluate());
        }
        ASSERT_EQ(results[0], results[1]);
    }
}

TEST(PassOracle, PassOrderOnKeysMatchesSortingTheRecords) {
    kvtest::Rng rng(7);
    for (int round = 0; round < 200; ++round) {
        // Every fifth round has enough frames for the order to be found by counting; half of
        // those without NaN lengths, which are left to comparisons.
        const int n = round % 5 == 0 ? 4096 + rng.Below(3000) : rng.Below(40);
        const int lengthChoices = round % 10 == 0 ? 8 : 9;
        MNMesh mesh;
        mesh.e.resize(static_cast<size_t>(n));
        std::vector<FaceFrame> frames(static_cast<size_t>(n));
        std::vector<FrameSortKey> keys(static_cast<size_t>(n));
        const float lengths[] = {1.0f, 2.0f, 2.0f, 3.0f, 0.0f, -0.0f, INFINITY, 1e-30f, NAN};
        for (int i = 0; i < n; ++i) {
            FaceFrame& f = frames[i];
            f.face = i;
            f.edge = rng.Below(5) ? i : -1;
            if (f.edge >= 0 && rng.Below(3) == 0) mesh.e[i].SetFlag(MN_SEL);
            f.orderKey = rng.Below(3) ? -1 : rng.Below(n > 100 ? 3000 : 6);
            f.edgeLength = lengths[rng.Below(lengthChoices)] * (n > 100 ? 1.0f + rng.Below(50) : 1.0f);
            keys[i] = {f.orderKey, f.edgeLength, f.edge >= 0 && mesh.e[i].GetFlag(MN_SEL)};
        }
        const bool haveLoop = rng.Below(2), loop = rng.Below(2);
        const int rule = rng.Below(2);
        std::vector<int> order;
        FramePassOrder(keys, haveLoop, loop, rule, order);
        OrderFrames(mesh, frames, haveLoop, loop, rule);
        ASSERT_EQ(order.size(), frames.size());
        for (int k = 0; k < n; ++k) ASSERT_EQ(order[k], frames[k].face) << "round " << round << " position " << k;
    }
}

}  // namespace

namespace {

// Extending the active chain as plainly described: each step searches the active chain and the
// chains before it for the new face.
void ExtendByScanning(Kelvane& k, int count) {
    for (long long step = 0; count < 0 || step < count; ++step) {
        const int a = k.chains.FindFlaggedIndex(CHAIN_ACTIVE);
        if (a < 0) return;
        Chain* active = k.chains.chains[a];
        if (active->elements.empty()) return;
        const ChainElement& last = *active->elements.back();
        ChainElement n(-1);
        if (!StepAcrossFace(k.cachedMesh, last, n)) return;
        if (active->FindElement(n.face)) return;
        const int b = k.chains.FindChainIndex(n.face);
        if (b >= 0 && b <= a) return;
        n.flags = last.flags;
        active->elements.push_back(new ChainElement(n));
    }
}

std::string ChainText(const ChainList& l) {
    std::string out;
    for (const Chain* c : l.chains) {
        out += "chain " + std::to_string(c->flags) + ":";
        for (const ChainElement* e : c->elements) {
            out += ' ';
            out += std::to_string(e->face) + "/" + std::to_string(e->edge) + "/" + std::to_string(e->vertex);
        }
        out += "\n";
    }
    return out;
}

TEST(PassOracle, ExtendingWithASetMatchesSearchingTheChains) {
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        kvtest::Rng rng(round);
        const MNMesh m = round % 2 ? kvtest::RandomMixedMesh(round, 3 + rng.Below(6), 2 + rng.Below(6))
                                   : testmesh::QuadGrid(2 + rng.Below(7), 2 + rng.Below(7));
        std::string results[2];
        for (int scan = 0; scan < 2; ++scan) {
            kvtest::ModScene s(m);
            s.Evaluate();
            kvtest::Rng r(round * 7 + 1);
            // A few chains from random faces, entering by a random edge; one of them active.
            const int chainCount = 1 + r.Below(4);
            for (int c = 0; c < chainCount; ++c) {
                const int f = r.Below(m.FNum());
                auto* e = new ChainElement(f);
                e->edge = m.f[f].edg[r.Below(m.f[f].deg)];
                e->vertex = r.Below(2) ? m.e[e->edge].v1 : m.e[e->edge].v2;
                s.mod->chains.Append(new Chain({e}));
            }
            s.mod->chains.Activate(r.Below(chainCount), CHAIN_ACTIVE);
            const int count = r.Below(3) == 0 ? -1 : r.Below(6);
            if (scan) ExtendByScanning(*s.mod, count);
            else s.mod->ExtendActiveChain(count);
            results[scan] = ChainText(s.mod->chains);
        }
        ASSERT_EQ(results[0], results[1]);
    }
}

}  // namespace
