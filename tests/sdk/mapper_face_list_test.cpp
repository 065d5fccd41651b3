// The mapper fed a face list gives exactly what the mapper over the selected faces gives.
#include "sdk/MNMesh.h"
#include "support/MeshBuilders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(SdkMapperFaceList, MatchesSelectionOnRandomMeshes) {
    // A fixed seed makes every run build the same grids, dead faces, mappers and face picks, so a
    // failing round can be repeated.
    std::srand(11);
    for (int round = 0; round < 30; ++round) {
        MNMesh m = testmesh::QuadGrid(1 + std::rand() % 5, 1 + std::rand() % 5);
        // Every third round kills one random face, so both ways of choosing faces meet a dead face
        // they may have to skip.
        if (round % 3 == 0) m.f[std::rand() % m.FNum()].SetFlag(MN_DEAD);
        const UVWMapper mapper(MAP_PLANAR, RotateZMatrix(0.3f * round) * TransMatrix(Point3(0.1f * round, 2, 0)), 1,
                               1.5f, 0.5f, 1, round % 2, 0, 0);
        const int ch = 1 + round % 3;
        MNMesh bySelection = m, byList = m;
        std::vector<int> list;
        // Each face is picked with even odds and goes both into one copy's selection and into the
        // other copy's list, so the two calls are offered the same faces.
        for (int f = 0; f < m.FNum(); ++f)
            if (std::rand() % 2) {
                bySelection.f[f].SetFlag(MN_SEL);
                list.push_back(f);
            }
        bySelection.ApplyMapper(mapper, ch, TRUE);
        byList.ApplyMapper(mapper, ch, list);
        ASSERT_EQ(bySelection.MNum(), byList.MNum());
        const MNMap &a = bySelection.m[ch], &b = byList.m[ch];
        ASSERT_EQ(a.VNum(), b.VNum()) << round;
        for (int v = 0; v < a.VNum(); ++v) EXPECT_EQ(a.v[v], b.v[v]);
        ASSERT_EQ(a.FNum(), b.FNum());
        for (int f = 0; f < a.FNum(); ++f) EXPECT_EQ(a.f[f].tv, b.f[f].tv);
    }
}

}  // namespace
