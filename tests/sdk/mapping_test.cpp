// The planar mapper, MNMesh::ApplyMapper writing map channels, and the clean-up of dead faces and
// unused map vertices.
#include "sdk/MNMesh.h"
#include "support/MeshBuilders.h"
#include "support/ResultDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

// Two quads and a triangle in z = 0; degrees 4, 4, 3 (11 corners).
MNMesh MixedStrip() {
    return testmesh::FromFaces({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                                {1.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {3.0f, 0.5f, 0.0f}},
                               {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 6, 5}});
}

// Identity transform: (x, y) -> (0.5 + 0.5 x, 0.5 + 0.5 y).
UVVert Plain(const Point3& p) { return {0.5f + 0.5f * p.x, 0.5f + 0.5f * p.y, 0.0f}; }

// Reads the UV of one corner of a map face by following that corner's tv index into the map's
// vertex array.
UVVert Corner(const MNMap& map, int face, int corner) { return map.V(map.F(face)->tv[corner]); }

}  // namespace

// The expected values show the argument order: after the type and transform, the unnamed fourth
// argument, then u, v and w tiles, then u, v and w flips.
TEST(SdkPlanarMapper, TransformThenFlipThenTile) {
    struct Case {
        const char* name;
        UVWMapper mapper;
        Point3 p;
        UVVert expected;
    };
    const Matrix3 id;
    const std::vector<Case> cases = {
        {"origin maps to the centre", UVWMapper(MAP_PLANAR, id), {0, 0, 0}, {0.5f, 0.5f, 0}},
        {"z is dropped", UVWMapper(MAP_PLANAR, id), {1, -1, 7}, {1, 0, 0}},
        {"scaled", UVWMapper(MAP_PLANAR, ScaleMatrix(Point3(0.5f, 0.25f, 1))), {1, 2, 0}, {0.75f, 0.75f, 0}},
        {"translated", UVWMapper(MAP_PLANAR, TransMatrix(Point3(1, -1, 0))), {0, 0, 0}, {1, 0, 0}},
        {"rotated", UVWMapper(MAP_PLANAR, RotateZMatrix(std::numbers::pi_v<float> / 2)), {1, 0, 0}, {0.5f, 1, 0}},
        {"tiled", UVWMapper(MAP_PLANAR, id, 0, 2, 3), {0, 0, 0}, {1, 1.5f, 0}},
        {"u flipped", UVWMapper(MAP_PLANAR, id, 0, 1, 1, 1, 1, 0), {0.5f, 0.5f, 0}, {0.25f, 0.75f, 0}},
        {"v flipped", UVWMapper(MAP_PLANAR, id, 0, 1, 1, 1, 0, 1), {0.5f, 0.5f, 0}, {0.75f, 0.25f, 0}},
        {"flip comes before the tile", UVWMapper(MAP_PLANAR, id, 0, 2, 4, 1, 1, 1), {0.5f, 0.5f, 0}, {0.5f, 1, 0}},
        {"w tile and flip leave w at 0", UVWMapper(MAP_PLANAR, id, 1, 1, 1, 5, 0, 0, 1), {0, 0, 3}, {0.5f, 0.5f, 0}},
        {"transform, flip and tile", UVWMapper(MAP_PLANAR, ScaleMatrix(Point3(0.1f, 0.1f, 0.1f)), 1, 3, 2, 1, 0, 1),
         {5, -5, 0}, {2.25f, 1.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked case "transform, flip and tile": scaling (5, -5, 0) by 0.1 gives (0.5, -0.5), the
        // planar step gives (0.75, 0.25), the v flip gives (0.75, 0.75), and tiles 3 and 2 give
        // (2.25, 1.5).
        const UVVert uv = c.mapper.MapPoint(c.p);
        EXPECT_TRUE(uv.Equals(c.expected, 1e-6f)) << uv.x << ", " << uv.y << ", " << uv.z;
    }
}

TEST(SdkApplyMapper, NewChannelGivesEveryCornerAMapVertexOfItsOwn) {
    MNMesh m = MixedStrip();
    // Channel 2 is asked for on a mesh without channels; the channels below it are created as well
    // and are checked to be non-null below.
    m.ApplyMapper(UVWMapper(), 2);
    ASSERT_GE(m.MNum(), 3);
    EXPECT_NE(m.M(0), nullptr);
    EXPECT_NE(m.M(1), nullptr);
    EXPECT_TRUE(m.MapHasData(2));
    const MNMap& map = *m.M(2);
    ASSERT_EQ(map.FNum(), m.FNum());
    // Gathers every map vertex index that any corner uses, so their number can be compared with
    // the count of corners.
    std::set<int> used;
    for (int f = 0; f < m.FNum(); ++f) {
        ASSERT_EQ(map.F(f)->deg, m.f[f].deg);
        ASSERT_EQ(static_cast<int>(map.F(f)->tv.size()), m.f[f].deg);
        for (int c = 0; c < m.f[f].deg; ++c) {
            const int t = map.F(f)->tv[c];
            ASSERT_GE(t, 0);
            ASSERT_LT(t, map.VNum());
            used.insert(t);
            // With no transform given, the default mapper gives the same UVs as Plain, so each
            // corner is checked against its own mesh vertex.
            EXPECT_EQ(map.V(t), Plain(m.P(m.f[f].vtx[c]))) << "face " << f << " corner " << c;
        }
    }
    // No two corners share a map vertex, not even corners on one mesh vertex.
    EXPECT_EQ(used.size(), 11u);

    // Mapping again appends another vertex for every corner.
    const int before = map.VNum();
    // map still refers to the channel inside m, so after this call it shows the vertex count the
    // second mapping left.
    m.ApplyMapper(UVWMapper(), 2);
    EXPECT_EQ(map.VNum(), before + 11);
    for (int f = 0; f < m.FNum(); ++f)
        for (int t : map.F(f)->tv) EXPECT_GE(t, before);
}

TEST(SdkApplyMapper, SelectionOnNewChannelLeavesOtherCornersOnOneZeroVertex) {
    MNMesh m = MixedStrip();
    m.f[1].SetFlag(MN_SEL);
    // Only face 1 is selected, and TRUE limits the mapping to the selection on a channel that does
    // not exist yet.
    m.ApplyMapper(UVWMapper(), 1, TRUE);
    const MNMap* map = m.M(1);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->FNum(), 3);
    // Face 0's first corner gives the index of the shared zero vertex; every corner of faces 0 and
    // 2 must hold that same index.
    const int zero = map->F(0)->tv[0];
    for (int f : {0, 2}) {
        SCOPED_TRACE("face " + std::to_string(f));
        ASSERT_EQ(map->F(f)->deg, m.f[f].deg);
        ASSERT_EQ(static_cast<int>(map->F(f)->tv.size()), m.f[f].deg);
        for (int t : map->F(f)->tv) EXPECT_EQ(t, zero);
    }
    EXPECT_EQ(map->V(zero), UVVert(0, 0, 0));
    std::set<int> mapped;
    // Face 1 is the mapped face: each of its four corners gets a vertex that differs from the zero
    // vertex and from the other three.
    for (int c = 0; c < 4; ++c) {
        const int t = map->F(1)->tv[c];
        EXPECT_NE(t, zero);
        mapped.insert(t);
        EXPECT_EQ(map->V(t), Plain(m.P(m.f[1].vtx[c])));
    }
    EXPECT_EQ(mapped.size(), 4u);
}

TEST(SdkApplyMapper, UnselectedAndDeadFacesKeepTheirMapFaces) {
    MNMesh m = MixedStrip();
    m.ApplyMapper(UVWMapper(), 1);
    // Taken as a copy, so the later mappings cannot change what the results are compared against.
    const MNMap before = *m.M(1);

    const UVWMapper other(MAP_PLANAR, TransMatrix(Point3(4, 4, 0)), 0, 2, 2);
    m.f[0].SetFlag(MN_SEL);
    // Face 1 is selected and dead at once; being dead keeps it out of the mapping, so only face
    // 0's four corners add vertices.
    m.f[1].SetFlag(MN_SEL | MN_DEAD);
    m.ApplyMapper(other, 1, TRUE);
    const MNMap& after = *m.M(1);
    EXPECT_EQ(after.VNum(), before.VNum() + 4);  // face 0 only
    for (int f : {1, 2}) {
        SCOPED_TRACE("face " + std::to_string(f));
        // The unmapped faces keep the same indices and therefore the same UVs as before.
        EXPECT_EQ(after.F(f)->tv, before.F(f)->tv);
        for (int c = 0; c < m.f[f].deg; ++c) EXPECT_EQ(Corner(after, f, c), Corner(before, f, c));
    }
    for (int c = 0; c < 4; ++c) {
        // Face 0's new corners index past the old array, so they were appended and no old vertex
        // was reused.
        EXPECT_GE(after.F(0)->tv[c], before.VNum());
        EXPECT_EQ(Corner(after, 0, c), other.MapPoint(m.P(m.f[0].vtx[c])));
    }

    // Without the selection every live face is mapped, the dead one still not.
    m.ApplyMapper(other, 1, FALSE);
    EXPECT_EQ(m.M(1)->F(1)->tv, before.F(1)->tv);
    // Faces 0 and 2 are live with 4 and 3 corners, so 7 vertices are added, while dead face 1 adds
    // none.
    EXPECT_EQ(m.M(1)->VNum(), before.VNum() + 4 + 7);
}

TEST(SdkApplyMapper, DeadFaceOnNewChannelGetsAMapFaceOfItsDegree) {
    MNMesh m = MixedStrip();
    m.f[2].SetFlag(MN_DEAD);
    // Face 2 is dead before channel 3 exists; the new channel still gives it a triangle whose
    // corners all read (0, 0, 0).
    m.ApplyMapper(UVWMapper(), 3);
    const MNMap& map = *m.M(3);
    ASSERT_EQ(map.FNum(), 3);
    ASSERT_EQ(map.F(2)->deg, 3);
    ASSERT_EQ(map.F(2)->tv.size(), 3u);
    for (int t : map.F(2)->tv) EXPECT_EQ(map.V(t), UVVert(0, 0, 0));
}

TEST(SdkApplyMapper, HigherChannelKeepsTheChannelsBelow) {
    MNMesh m = MixedStrip();
    m.ApplyMapper(UVWMapper(), 1);
    const MNMap one = *m.M(1);
    // Mapping channel 4 grows the channel array to at least 5; channels 0 to 3 must exist
    // afterwards and channel 1 must equal the copy.
    m.ApplyMapper(UVWMapper(MAP_PLANAR, ScaleMatrix(Point3(2, 2, 2))), 4);
    ASSERT_GE(m.MNum(), 5);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NE(m.M(ch), nullptr) << "channel " << ch;
    EXPECT_EQ(m.M(1)->v, one.v);
    for (int f = 0; f < m.FNum(); ++f) EXPECT_EQ(m.M(1)->F(f)->tv, one.F(f)->tv);
    EXPECT_TRUE(m.MapHasData(4));
}

TEST(SdkApplyMapper, ChannelNumbersOutsideTheRangeDoNothing) {
    MNMesh m = MixedStrip();
    // Negative channels and any channel from MAX_MESHMAPS on are ignored, so no channel is created
    // and MNum stays 0.
    for (int ch : {-1, -100, MAX_MESHMAPS, 1000}) {
        m.ApplyMapper(UVWMapper(), ch);
        EXPECT_EQ(m.MNum(), 0) << "channel " << ch;
    }
    m.ApplyMapper(UVWMapper(), 1);
    const MNMap one = *m.M(1);
    // With channels 0 and 1 present, an out-of-range channel leaves MNum at 2 and channel 1's
    // vertices unchanged.
    m.ApplyMapper(UVWMapper(), MAX_MESHMAPS);
    EXPECT_EQ(m.MNum(), 2);
    EXPECT_EQ(m.M(1)->v, one.v);

    // MAX_MESHMAPS - 1 is the highest channel that is taken; mapping it brings MNum up to
    // MAX_MESHMAPS.
    m.ApplyMapper(UVWMapper(), MAX_MESHMAPS - 1);
    EXPECT_EQ(m.MNum(), MAX_MESHMAPS);
    EXPECT_TRUE(m.MapHasData(MAX_MESHMAPS - 1));
}

TEST(SdkApplyMapper, FaceListMapsTheListedLiveFacesOnly) {
    MNMesh m = MixedStrip();
    m.f[0].SetFlag(MN_SEL);  // the selection plays no part here
    m.f[2].SetFlag(MN_DEAD);
    // Of the list, 1 is live and mapped, 2 is dead and skipped, and -1, 3 and 99 lie outside the
    // three faces and are ignored.
    m.ApplyMapper(UVWMapper(), 1, std::vector<int>{1, 2, -1, 3, 99});
    const MNMap& map = *m.M(1);
    ASSERT_EQ(map.FNum(), 3);
    EXPECT_EQ(map.VNum(), 1 + 4);  // the zero vertex and face 1's corners
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Corner(map, 1, c), Plain(m.P(m.f[1].vtx[c])));
    for (int f : {0, 2})
        for (int c = 0; c < m.f[f].deg; ++c) EXPECT_EQ(Corner(map, f, c), UVVert(0, 0, 0));

    // An out-of-range channel is ignored with a face list too, so MNum stays 2.
    m.ApplyMapper(UVWMapper(), MAX_MESHMAPS, std::vector<int>{0});
    EXPECT_EQ(m.MNum(), 2);
}

// A strip of three quads whose faces 1 and 2 are mapped on channel 1 (face 0 stays on the zero
// vertex 0); then face 1 dies and face 2 takes the zero vertex for its first corner, so that
// vertices before and inside face 2's run fall unused.
TEST(SdkMapCollapse, DeadFacesEmptyInPlaceThenUnusedVerticesGo) {
    MNMesh m = testmesh::QuadStrip(3);
    m.f[1].SetFlag(MN_SEL);
    m.f[2].SetFlag(MN_SEL);
    // Channel 1 is new and faces 1 and 2 are selected: face 0 sits on zero vertex 0, face 1 gets 1
    // to 4, and face 2 gets 5 to 8, for 9 vertices.
    m.ApplyMapper(UVWMapper(MAP_PLANAR, Matrix3(), 0, 2, 3), 1, TRUE);
    MNMap& map = *m.M(1);
    ASSERT_EQ(map.VNum(), 9);
    // Face 2's first corner now points at the zero vertex, so vertex 5 is no longer used by any
    // face.
    map.F(2)->tv[0] = map.F(0)->tv[0];
    m.f[1].SetFlag(MN_DEAD);
    // Saves every corner's UV so it can be shown later that renumbering leaves each corner on the
    // same UV.
    std::vector<std::vector<UVVert>> uv(3);
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 4; ++c) uv[f].push_back(Corner(map, f, c));

    // This step only empties the dead face's map face; vertices and the other indices stay as they
    // were, so VNum is still 9.
    map.CollapseDeadFaces(m.F(0), m.FNum());
    ASSERT_EQ(map.FNum(), 3);
    EXPECT_EQ(map.F(1)->deg, 0);
    EXPECT_TRUE(map.F(1)->tv.empty());
    EXPECT_EQ(map.F(0)->tv, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(map.F(2)->tv, (std::vector<int>{0, 6, 7, 8}));
    EXPECT_EQ(map.VNum(), 9);

    // Vertices 1 to 5 are now unused (face 1's four and face 2's old first); the kept 0, 6, 7 and
    // 8 are renumbered to 0, 1, 2 and 3.
    map.CollapseDeadVerts(m.F(0), m.FNum());
    ASSERT_EQ(map.FNum(), 3);
    EXPECT_EQ(map.F(1)->deg, 0);
    EXPECT_EQ(map.VNum(), 4);  // the zero vertex and three of face 2's, in their old order
    EXPECT_EQ(map.F(0)->tv, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(map.F(2)->tv, (std::vector<int>{0, 1, 2, 3}));
    for (int f : {0, 2})
        for (int c = 0; c < 4; ++c) EXPECT_EQ(Corner(map, f, c), uv[f][c]) << "face " << f << " corner " << c;
}

namespace {

// The clean-up as plainly stated: dead faces emptied, then the used vertices kept in order and
// every index renumbered (-1 for one outside the channel).
void CollapsePlainly(MNMap& map, const MNFace* faces, int numFaces) {
    // Only faces present in both the mesh list and the map are checked, so map faces past numFaces
    // stay as they are, even when their mesh face is dead.
    for (int i = 0; i < std::min(numFaces, map.FNum()); ++i)
        if (faces[i].GetFlag(MN_DEAD)) map.f[i] = MNMapFace();
    // count bounds the indices: anything below 0, or at count or above it, is outside the channel
    // and marks nothing.
    const int count = map.VNum();
    // remap serves as a mark first (-1 unused, 0 used) and is then overwritten with each used
    // vertex's new index.
    std::vector<int> remap(map.v.size(), -1);
    for (const MNMapFace& mf : map.f)
        for (int t : mf.tv)
            if (t >= 0 && t < count) remap[t] = 0;
    std::vector<UVVert> kept;
    // Vertices are walked in order so the kept ones keep their order; used 0, 6, 7, 8 become 0, 1,
    // 2, 3.
    for (int i = 0; i < count; ++i)
        if (remap[i] >= 0) {
            remap[i] = static_cast<int>(kept.size());
            kept.push_back(map.v[i]);
        }
    map.v = kept;
    // Indices outside the channel become -1 in the result, and never a renumbered value.
    for (MNMapFace& mf : map.f)
        for (int& t : mf.tv) t = (t >= 0 && t < count) ? remap[t] : -1;
}

}  // namespace

// Random channels, small and large enough (over a million vertices) to be cleaned on threads:
// every vertex used, the first left unused (as after a whole mapping), a few or many scattered
// ones unused, indices outside the channel, dead faces, and a face count below the map's.
TEST(SdkMapCollapse, UnusedVerticesGoAsInAPlainRenumbering) {
    struct Case {
        const char* name;
        int faces;
        bool firstUnused;
        int scatterPerMille, outsidePerMille, deadPerMille, fewerFaces;
    };
    const std::vector<Case> cases = {
        {"small, every vertex used", 40, false, 0, 0, 0, 0},
        {"small, all kinds", 60, true, 100, 50, 100, 5},
        {"large, every vertex used", 280000, false, 0, 0, 0, 0},
        {"large, every vertex used, indices outside", 280000, false, 0, 2, 0, 0},
        {"large, the first vertex unused", 280000, true, 0, 0, 0, 0},
        {"large, a few scattered unused, dead faces", 280000, true, 2, 1, 2, 7},
        {"large, many unused", 280000, false, 300, 10, 50, 0},
    };
    // A fixed seed makes each case build the same channel on every run.
    kvtest::Rng rng(23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MNFace> meshFaces(static_cast<size_t>(c.faces));
        MNMap map;
        map.f.resize(static_cast<size_t>(c.faces));
        // With firstUnused, numbering starts at 1, so vertex 0 is used only if scattering later
        // happens to choose it.
        int next = c.firstUnused ? 1 : 0;
        for (MNMapFace& mf : map.f) {
            mf.deg = 3 + rng.Below(3);  // degree 5 keeps its corners on the heap
            for (int k = 0; k < mf.deg; ++k) mf.tv.push_back(next++);
        }
        // next is now the number of corners, plus one when firstUnused, so every index handed out
        // so far is in range.
        map.v.resize(static_cast<size_t>(next));
        for (UVVert& p : map.v) p = UVVert(rng.Unit(), rng.Unit(), rng.Unit());
        for (MNMapFace& mf : map.f)
            for (int& t : mf.tv) {
                // Scattering moves a corner to a random existing vertex, which can leave the
                // vertex it held unused and give another vertex several users.
                if (rng.Below(1000) < c.scatterPerMille) t = rng.Below(next);
                // Outside indices are -1 to -5 or next to next + 4, all beyond the vertex array.
                if (rng.Below(1000) < c.outsidePerMille) t = rng.Below(2) ? -1 - rng.Below(5) : next + rng.Below(5);
            }
        for (MNFace& fc : meshFaces)
            if (rng.Below(1000) < c.deadPerMille) fc.SetFlag(MN_DEAD);
        // With fewerFaces, the last map faces are outside the dead-face check, so they stay even
        // when their mesh face is dead.
        const int numFaces = c.faces - c.fewerFaces;

        // The plain version runs on a copy, and the real one must match it vertex for vertex and
        // index for index.
        MNMap expected = map;
        CollapsePlainly(expected, meshFaces.data(), numFaces);
        map.CollapseDeadVerts(meshFaces.data(), numFaces);
        ASSERT_EQ(map.VNum(), expected.VNum());
        EXPECT_TRUE(map.v == expected.v);
        ASSERT_EQ(map.FNum(), expected.FNum());
        for (int i = 0; i < map.FNum(); ++i) {
            ASSERT_EQ(map.f[i].deg, expected.f[i].deg) << "face " << i;
            ASSERT_EQ(map.f[i].tv, expected.f[i].tv) << "face " << i;
        }
    }
}
