// Continuity searches only the frames around a face's vertices; a search over every frame, as
// the walk is plainly described, must give the same mapping.
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "shell/FrameParams.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ContinuityOracle, NeighbourIndexMatchesFullScanOnRandomMeshes) {
    std::srand(5);
    const char* levels[] = {"01", "10", "0123", "3210", "25", "4", "0123456"};
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        MNMesh m = round % 3 == 2 ? testmesh::CylinderRing(5 + std::rand() % 6)
                                  : testmesh::QuadGrid(2 + std::rand() % 5, 2 + std::rand() % 4);
        for (MNVert& v : m.v) v.p += Point3((std::rand() % 100) / 500.0f, (std::rand() % 100) / 500.0f, 0.0f);
        for (int k = 0; k < 2; ++k) m.e[std::rand() % m.ENum()].SetFlag(MN_SEL);
        m.SetMapNum(2);
        const char* level = levels[round % 7];
        const int progressive = round % 2;
        auto configure = [&](kvtest::ModScene& s) {
            s.Block().SetValue(PARAM_LEVEL, 0, level);
            s.Block().SetValue(PARAM_PROGRESSIVE_CONTINUITY, 0, progressive);
            s.Block().SetValue(PARAM_CONTINUITY_THRESHOLD, 0, 30.0f);
        };
        // With the index: the evaluation's own continuity.
        kvtest::ModScene fast(m);
        configure(fast);
        fast.mod->listBlock = 1 + round % 9;  // the lists in blocks of a few faces, on threads
        fast.Block().SetValue(PARAM_CONTINUED, 0, 1);
        const MNMesh expected = fast.Evaluate();
        // Without it: the same walks run by hand after a mapping without continuity.
        kvtest::ModScene slow(m);
        configure(slow);
        MNMesh& mesh = slow.Evaluate();
        Kelvane& k = *slow.mod;
        mesh.ClearFFlags(MESH_DONE);
        const int n = static_cast<int>(k.frames.size());
        for (int d = 0; d < n; ++d)
            if (k.frames[d].edge >= 0 && mesh.e[k.frames[d].edge].GetFlag(MN_SEL))
                for (int g = 0; g < static_cast<int>(k.levels.size()); ++g) k.PropagateContinuity(mesh, d, g, false);
        for (int d = 0; d < n; ++d)
            if (!mesh.f[k.frames[d].face].GetFlag(MESH_DONE))
                for (int g = 0; g < static_cast<int>(k.levels.size()); ++g) k.PropagateContinuity(mesh, d, g, false);
        ASSERT_EQ(mesh.m[1].VNum(), expected.m[1].VNum());
        for (int v = 0; v < mesh.m[1].VNum(); ++v) EXPECT_EQ(mesh.m[1].v[v], expected.m[1].v[v]) << v;
        // The frames keep the axes the walks reversed, for the tools that read them afterwards.
        ASSERT_EQ(fast.mod->frames.size(), k.frames.size());
        for (size_t i = 0; i < k.frames.size(); ++i) {
            EXPECT_EQ(fast.mod->frames[i].axisX, k.frames[i].axisX) << i;
            EXPECT_EQ(fast.mod->frames[i].axisY, k.frames[i].axisY) << i;
        }
    }
}

}  // namespace
