// The chain mapping pass: strips laid out connected and isometric, each element's transform,
// alignment, the weld along shared edges, crossing chains, short chains and dead faces.
#include "chains/ChainList.h"
#include "engine/Kelvane.h"
#include "shell/FrameParams.h"
#include "support/ChainBuilders.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kvtest::Elem;
using kvtest::EdgeBetween;
using kvtest::SharedEdgeOf;

using kvtest::ModScene;

UVVert CornerUV(const MNMesh& m, int face, int vertex) {
    const MNMap& map = m.m[1];
    for (int c = 0; c < m.f[face].deg; ++c)
        if (m.f[face].vtx[c] == vertex) return map.v[map.f[face].tv[c]];
    ADD_FAILURE() << "vertex " << vertex << " not in face " << face;
    return {};
}

// A scene with "Chain on" whose chains are set before each evaluation.
struct ChainScene : ModScene {
    explicit ChainScene(const MNMesh& m) : ModScene(m) { Block().SetValue(PARAM_CHAIN_ON, 0, 1); }
    const MNMesh& Run() {
        mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        return Evaluate();
    }
};

// A chain along a row of quads: element k on face k, entering across the edge it shares with
// face k - 1, start vertex on the bottom row (the first element on its bottom edge).
Chain* RowChain(const MNMesh& m, int n) {
    std::vector<ChainElement*> elems{Elem(0, m.f[0].edg[0], m.f[0].vtx[0])};
    for (int k = 1; k < n; ++k) {
        int shared = -1;
        for (int e : m.f[k].edg)
            if (m.e[e].f1 == k - 1 || m.e[e].f2 == k - 1) shared = e;
        elems.push_back(Elem(k, shared, m.f[k].vtx[0]));
    }
    return new Chain(elems);
}

// The coordinates a row chain of n plain elements gives: what the transformed cases compare with.
MNMesh PlainLayout(const MNMesh& m, int n) {
    ChainScene plain(m);
    plain.mod->chains.Append(RowChain(m, n));
    return plain.Run();
}

TEST(ChainPass, StripIsLaidOutConnectedAndIsometric) {
    // Five quads of different widths, each mapped alone in its own frame first.
    const MNMesh m = kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, {7, 0, 0}, {8, 0, 0},
                                       {0, 1, 0}, {1, 1, 0}, {3, 1.5f, 0}, {4, 1, 0}, {7, 1, 0}, {8, 2, 0}},
                                      {{0, 1, 7, 6}, {1, 2, 8, 7}, {2, 3, 9, 8}, {3, 4, 10, 9}, {4, 5, 11, 10}});
    ChainScene s(m);
    s.mod->chains.Append(RowChain(m, 5));
    const MNMesh& out = s.Run();
    // Every shared edge meets, and every face keeps its mesh shape at a scale of 1/10.
    for (int k = 1; k < 5; ++k)
        for (int v : {k, k + 6}) EXPECT_TRUE(CornerUV(out, k - 1, v).Equals(CornerUV(out, k, v), 1e-5f)) << k;
    for (int f = 0; f < 5; ++f)
        for (int c = 0; c < 4; ++c) {
            const int a = m.f[f].vtx[c], b = m.f[f].vtx[(c + 2) % 4];
            EXPECT_NEAR(Length(CornerUV(out, f, a) - CornerUV(out, f, b)), Length(m.P(a) - m.P(b)) / 10.0f, 1e-5f);
        }
    // The whole strip is one rigid copy of the mesh: distances across faces hold too.
    EXPECT_NEAR(Length(CornerUV(out, 4, 5) - CornerUV(out, 0, 0)), 0.8f, 1e-5f);
}

// The coordinates the strip gets with plain elements, then with one element transformed.
struct TransformCase {
    const char* name;
    float angle;
    Point3 offset, scale;
    int flags;
};

TEST(ChainPass, ElementTransformActsInTheFaceFrame) {
    const MNMesh m = testmesh::QuadStrip(3);
    const MNMesh base = PlainLayout(m, 3);
    const int V = m.f[1].vtx[0], W = m.f[0].vtx[1] == V ? m.f[0].vtx[2] : m.f[1].vtx[3];
    // Face 1 enters across its left edge; its frame starts at V (bottom) with X up the edge.
    const UVVert O = CornerUV(base, 1, V);
    const Point3 X = Normalize(CornerUV(base, 1, W) - O);
    // The frame's Y points towards the face's third vertex (here the frame is mirrored in UV).
    const Point3 toThird = CornerUV(base, 1, m.f[1].vtx[1]) - O;
    const Point3 Y = Normalize(toThird - X * (toThird % X));
    const TransformCase cases[] = {
        {"offset along the entry edge", 0, Point3(0.05f, 0, 0), Point3(1, 1, 1), 0},
        {"scale across it", 0, Point3(0, 0, 0), Point3(1, 2, 1), 0},
        {"mirror", 0, Point3(0, 0, 0), Point3(1, 1, 1), ELEM_MIRROR_U},
        {"rotation", 0.5f, Point3(0, 0, 0), Point3(1, 1, 1), 0},
        {"all switched off", 0.5f, Point3(3, 3, 0), Point3(2, 2, 2), ELEM_NO_ROTATE | ELEM_NO_SCALE | ELEM_NO_OFFSET},
    };
    for (const TransformCase& t : cases) {
        SCOPED_TRACE(t.name);
        ChainScene s(m);
        Chain* c = RowChain(m, 3);
        c->elements[1]->angle = t.angle;
        c->elements[1]->offset = t.offset;
        c->elements[1]->scale = t.scale;
        c->elements[1]->flags = t.flags;
        s.mod->chains.Append(c);
        const MNMesh& out = s.Run();
        const Matrix3 G = c->elements[1]->GetTM();
        for (int v : m.f[1].vtx) {
            const Point3 d = CornerUV(base, 1, v) - O;
            const Point3 local = Point3(d % X, d % Y, 0.0f) * G;
            const Point3 expected = O + X * local.x + Y * local.y;
            EXPECT_TRUE(CornerUV(out, 1, v).Equals(expected, 1e-5f)) << "vertex " << v;
        }
        // Face 0 keeps its place; face 2 follows face 1 as transformed.
        for (int v : m.f[0].vtx) EXPECT_TRUE(CornerUV(out, 0, v).Equals(CornerUV(base, 0, v), 1e-6f));
    }
}

TEST(ChainPass, FirstElementTransformAndItsSwitches) {
    const MNMesh m = testmesh::QuadStrip(2);
    const MNMesh base = PlainLayout(m, 2);
    struct Row {
        const char* name;
        int edge;  // -2: the element's own edge
        int flags;
        Point3 shift;  // of the first face in UV
    };
    // The first face's frame runs along its bottom edge, so the offset moves it along u; an edge
    // the mesh does not have gives the identity frame, so the offset acts straight in UV.
    const Row rows[] = {
        {"offset in the face frame", -2, 0, {0.2f, 0, 0}},
        {"everything switched off", -2, ELEM_NO_ROTATE | ELEM_NO_SCALE | ELEM_NO_OFFSET, {0, 0, 0}},
        {"edge outside the mesh", 999, 0, {0.2f, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ChainScene s(m);
        Chain* c = RowChain(m, 2);
        if (r.edge != -2) c->elements[0]->edge = r.edge;
        c->elements[0]->offset = Point3(0.2f, 0, 0);
        c->elements[0]->flags = r.flags;
        s.mod->chains.Append(c);
        const MNMesh& out = s.Run();
        for (int v : m.f[0].vtx) EXPECT_TRUE(CornerUV(out, 0, v).Equals(CornerUV(base, 0, v) + r.shift, 1e-5f)) << v;
    }
}

TEST(ChainPass, AlignmentTurnsTheSideEdge) {
    // A unit square and a parallelogram beside it: the parallelogram's side edges point along
    // (0.6, 0.8) on the right, or (-0.6, 0.8) when it is built on the left.
    const MNMesh right = kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1.6f, 0.8f, 0}, {1.6f, 1.8f, 0}},
                                          {{0, 1, 2, 3}, {1, 4, 5, 2}});
    const MNMesh left = kvtest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-0.6f, 0.8f, 0}, {-0.6f, 1.8f, 0}},
                                         {{0, 1, 2, 3}, {0, 3, 5, 4}});
    struct Row {
        const char* name;
        const MNMesh* mesh;
        int start;      // start vertex of the second element (an end of the shared edge)
        int side;       // the far end of the side edge at that vertex
        int flags;
        Point3 direction;  // where the side edge points afterwards
    };
    const Row rows[] = {
        {"side along U", &right, 1, 4, ELEM_ALIGN | ELEM_ALIGN_SIDE_U, {1, 0, 0}},
        {"side along U, mirrored frame", &right, 2, 5, ELEM_ALIGN | ELEM_ALIGN_SIDE_U, {1, 0, 0}},
        {"side along U, pointing left", &left, 0, 4, ELEM_ALIGN | ELEM_ALIGN_SIDE_U, {-1, 0, 0}},
        {"side along V", &right, 1, 4, ELEM_ALIGN | ELEM_ALIGN_SIDE_V, {0, 1, 0}},
        {"no alignment", &right, 1, 4, 0, {0.6f, 0.8f, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const MNMesh& m = *r.mesh;
        ChainScene s(m);
        s.mod->chains.Append(new Chain({Elem(0, 0, 0), Elem(1, -1, r.start, r.flags)}));
        // The entry edge of the second element is the one shared with face 0.
        for (int e : m.f[1].edg)
            if (m.e[e].f1 == 0 && m.e[e].f2 == 1) s.mod->chains.chains[0]->elements[1]->edge = e;
        const MNMesh& out = s.Run();
        const Point3 d = Normalize(CornerUV(out, 1, r.side) - CornerUV(out, 1, r.start));
        EXPECT_TRUE(d.Equals(r.direction, 1e-5f)) << d.x << ", " << d.y;
        // The face turns about its start vertex, which stays on face 0's corner.
        EXPECT_TRUE(CornerUV(out, 1, r.start).Equals(CornerUV(out, 0, r.start), 1e-5f));
    }
}

TEST(ChainPass, AlignmentOnAStraightStripChangesNothing) {
    const MNMesh m = testmesh::QuadStrip(3);
    const MNMesh base = PlainLayout(m, 3);
    ChainScene s(m);
    Chain* c = RowChain(m, 3);
    for (ChainElement* e : c->elements) e->flags = ELEM_ALIGN;
    s.mod->chains.Append(c);
    const MNMesh& out = s.Run();
    for (int f = 0; f < 3; ++f)
        for (int v : m.f[f].vtx) EXPECT_TRUE(CornerUV(out, f, v).Equals(CornerUV(base, f, v), 1e-5f));
}

TEST(ChainPass, WeldSnapsOntoTheFaceBefore) {
    // The second face scaled by its element: without the weld its far corner of the shared edge
    // would not meet; with it, both corners take face 0's coordinates.
    const MNMesh m = testmesh::QuadStrip(2);
    ChainScene s(m);
    s.Block().SetValue(PARAM_WELD, 0, 1);
    s.Block().SetValue(PARAM_WELD_THRESHOLD, 0, 0.0f);
    Chain* c = RowChain(m, 2);
    c->elements[1]->scale = Point3(1.5f, 1, 1);
    s.mod->chains.Append(c);
    const MNMesh& out = s.Run();
    const MNEdge& shared = out.e[c->elements[1]->edge];
    for (int v : {shared.v1, shared.v2}) EXPECT_TRUE(CornerUV(out, 1, v).Equals(CornerUV(out, 0, v), 0.0f)) << v;
}

TEST(ChainPass, CrossingChainsAndShortChains) {
    // Chains 0 -> 1 and 4 -> 1 -> 2 on a 3 x 2 grid (faces 0 1 2 / 3 4 5): the second chain's
    // pair ending on face 1 is skipped, and face 2 is unfolded next to face 1 as the first left it.
    const MNMesh m = testmesh::QuadGrid(3, 2);
    ChainScene s(m);
    auto shared = [&](int a, int b) {
        for (int e : m.f[b].edg)
            if ((m.e[e].f1 == a && m.e[e].f2 == b) || (m.e[e].f1 == b && m.e[e].f2 == a)) return e;
        return -1;
    };
    const int e01 = shared(0, 1), e41 = shared(4, 1), e12 = shared(1, 2);
    s.mod->chains.Append(new Chain({Elem(0, m.f[0].edg[0], m.f[0].vtx[0]), Elem(1, e01, m.e[e01].v1)}));
    Chain* second = new Chain({Elem(4, m.f[4].edg[0], m.f[4].vtx[0]), Elem(1, e41, m.e[e41].v1),
                               Elem(2, e12, m.e[e12].v1)});
    second->elements[1]->angle = 1.0f;  // would turn face 1 if the pair were not skipped
    s.mod->chains.Append(second);
    s.mod->chains.Append(new Chain({Elem(5, -1, -1)}));  // a chain of one element
    s.mod->chains.Append(new Chain());                    // and an empty one
    const MNMesh& out = s.Run();
    EXPECT_EQ(s.mod->chains.Count(), 2);
    // Face 1 continues face 0 unturned, and face 2 continues face 1.
    EXPECT_TRUE(CornerUV(out, 1, m.e[e01].v1).Equals(CornerUV(out, 0, m.e[e01].v1), 1e-5f));
    EXPECT_TRUE(CornerUV(out, 1, m.e[e01].v2).Equals(CornerUV(out, 0, m.e[e01].v2), 1e-5f));
    for (int v : {m.e[e12].v1, m.e[e12].v2}) EXPECT_TRUE(CornerUV(out, 2, v).Equals(CornerUV(out, 1, v), 1e-5f));
}

TEST(ChainPass, DeadFaceKeepsChannelsAlignedAndBadIndicesAreSkipped) {
    MNMesh m = testmesh::QuadStrip(4);
    m.f[2].SetFlag(MN_DEAD);
    ChainScene s(m);
    s.mod->chains.Append(RowChain(m, 2));
    // Elements from an older topology: faces, edges and vertices that the mesh does not have.
    s.mod->chains.Append(new Chain({Elem(99, 5000, -3), Elem(-1, -1, 77), Elem(3, 999, 999)}));
    s.mod->chains.Append(new Chain({Elem(3, -1, -1), Elem(1, 7, 9999)}));
    const MNMesh& out = s.Run();
    const MNMap& map = out.m[1];
    ASSERT_EQ(map.FNum(), out.FNum());
    EXPECT_EQ(map.f[2].deg, 0);
    for (int f : {0, 1, 3}) {
        EXPECT_EQ(map.f[f].deg, 4);
        for (int t : map.f[f].tv) EXPECT_TRUE(t >= 0 && t < map.VNum());
    }
    // No map vertex is left that no face uses.
    std::vector<bool> used(map.VNum(), false);
    for (const MNMapFace& f : map.f)
        for (int t : f.tv) used[t] = true;
    for (bool u : used) EXPECT_TRUE(u);
}

}  // namespace
