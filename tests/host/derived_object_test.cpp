// The modifier stack's evaluation that takes the base object's mesh instead of copying it.
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// Every vertex, edge, face and map channel, bit for bit.
void ExpectSameMesh(const MNMesh& a, const MNMesh& b) {
    // Counts are asserted first so that a mismatch stops the test before the loops below index
    // past the shorter mesh's arrays.
    ASSERT_EQ(a.VNum(), b.VNum());
    ASSERT_EQ(a.ENum(), b.ENum());
    ASSERT_EQ(a.FNum(), b.FNum());
    ASSERT_EQ(a.MNum(), b.MNum());
    // Coordinates are compared as bit patterns, so 0.0 and -0.0 count as different and a NaN
    // matches itself, unlike float ==.
    auto same = [](const Point3& p, const Point3& q) {
        return std::bit_cast<unsigned>(p.x) == std::bit_cast<unsigned>(q.x) &&
               std::bit_cast<unsigned>(p.y) == std::bit_cast<unsigned>(q.y) &&
               std::bit_cast<unsigned>(p.z) == std::bit_cast<unsigned>(q.z);
    };
    for (int i = 0; i < a.VNum(); ++i) EXPECT_TRUE(same(a.v[i].p, b.v[i].p) && a.v[i].flags == b.v[i].flags) << i;
    for (int i = 0; i < a.ENum(); ++i) {
        const MNEdge &x = a.e[i], &y = b.e[i];
        EXPECT_TRUE(x.v1 == y.v1 && x.v2 == y.v2 && x.f1 == y.f1 && x.f2 == y.f2 && x.flags == y.flags) << i;
    }
    for (int i = 0; i < a.FNum(); ++i) {
        const MNFace &x = a.f[i], &y = b.f[i];
        EXPECT_TRUE(x.deg == y.deg && x.vtx == y.vtx && x.edg == y.edg && x.flags == y.flags &&
                    x.smGroup == y.smGroup && x.material == y.material)
            << i;
    }
    // For each map channel, vertex and face counts must agree before each map vertex is compared
    // by bits and each map face by degree and indices.
    for (int ch = 0; ch < a.MNum(); ++ch) {
        const MNMap &x = a.m[ch], &y = b.m[ch];
        ASSERT_EQ(x.VNum(), y.VNum()) << ch;
        ASSERT_EQ(x.FNum(), y.FNum()) << ch;
        for (int i = 0; i < x.VNum(); ++i) EXPECT_TRUE(same(x.v[i], y.v[i])) << ch << " " << i;
        for (int i = 0; i < x.FNum(); ++i) EXPECT_TRUE(x.f[i].deg == y.f[i].deg && x.f[i].tv == y.f[i].tv) << i;
    }
}

}  // namespace

TEST(DerivedObjectMoveBase, GivesTheCopyingEvaluationsResultAndEmptiesTheBase) {
    kvtest::ModScene s(kvtest::QuadStrip(6));
    // Selecting face 2 checks that face flags pass through the moving evaluation unchanged.
    s.base->mm.f[2].SetFlag(MN_SEL);
    const MNMesh copied = s.Evaluate();
    // The copying evaluation leaves the base whole, which makes `copied` a reference for the
    // moving run.
    EXPECT_EQ(s.base->mm.FNum(), 6);

    s.derived->MoveBaseOnNextEvaluation();
    const MNMesh& moved = dynamic_cast<PolyObject*>(s.Reevaluate())->GetMesh();
    ExpectSameMesh(moved, copied);
    EXPECT_EQ(s.base->mm.FNum(), 0);
    EXPECT_EQ(s.base->mm.VNum(), 0);
}

TEST(DerivedObjectMoveBase, OnlyTheNextEvaluationMoves) {
    kvtest::ModScene s(kvtest::QuadStrip(3));
    s.derived->MoveBaseOnNextEvaluation();
    // Passing false withdraws the earlier request, so this evaluation copies and the base keeps
    // its 3 faces.
    s.derived->MoveBaseOnNextEvaluation(false);
    const MNMesh first = s.Evaluate();
    EXPECT_EQ(s.base->mm.FNum(), 3);
    // After a moving evaluation, the following ones copy again (here: the now empty base).
    s.derived->MoveBaseOnNextEvaluation();
    ExpectSameMesh(dynamic_cast<PolyObject*>(s.Reevaluate())->GetMesh(), first);
    // After a new base mesh is set, the next reevaluation copies it: the result has 2 faces and
    // the base still holds 2.
    s.base->mm = kvtest::QuadStrip(2);
    EXPECT_EQ(dynamic_cast<PolyObject*>(s.Reevaluate())->GetMesh().FNum(), 2);
    EXPECT_EQ(s.base->mm.FNum(), 2);
}
