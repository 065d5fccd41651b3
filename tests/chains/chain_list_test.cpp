// Chain records and the list operations: the element transform, stepping an element around its
// face, erasing, reversing, activation, moving, deleting, joining, cutting, passing a transform
// on to the chains behind ("Apply to next chains"), resetting, and the lookups.
#include "chains/ChainList.h"
#include "support/ChainBuilders.h"
#include "support/MeshBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using kvtest::Elem;
using kvtest::EdgeBetween;
using kvtest::SharedEdgeOf;

constexpr float kPi = std::numbers::pi_v<float>;

Chain* MakeChain(const std::vector<int>& faces, int flags = 0) {
    std::vector<ChainElement*> elems;
    for (int f : faces) elems.push_back(Elem(f));
    auto* c = new Chain(elems);
    c->flags = flags;
    return c;
}

std::vector<int> Faces(const Chain& c) {
    std::vector<int> out;
    for (const ChainElement* e : c.elements) out.push_back(e ? e->face : -1000);
    return out;
}

std::vector<std::vector<int>> Layout(const ChainList& l) {
    std::vector<std::vector<int>> out;
    for (const Chain* c : l.chains) out.push_back(Faces(*c));
    return out;
}

// A list whose chain k holds the given faces.
void Fill(ChainList& l, const std::vector<std::vector<int>>& chains) {
    for (const auto& faces : chains) l.Append(MakeChain(faces));
}

std::vector<int> ActiveIndices(const ChainList& l) {
    std::vector<int> out;
    for (int i = 0; i < l.Count(); ++i)
        if (l.chains[i]->flags & CHAIN_ACTIVE) out.push_back(i);
    return out;
}

void ExpectPoint(const Point3& got, const Point3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// ---------------------------------------------------------------------------------------------
// Element transform

TEST(ChainElementTransform, DefaultElementIsIdentity) {
    const ChainElement e(3);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.edge, -1);
    EXPECT_EQ(e.vertex, -1);
    EXPECT_TRUE(e.GetTM() == Matrix3());
}

TEST(ChainElementTransform, MirrorBitsNegateScaleAxes) {
    struct Case {
        int flags;
        Point3 diag;
    } cases[] = {
        {0, {2, 3, 4}},
        {ELEM_MIRROR_U, {-2, 3, 4}},
        {ELEM_MIRROR_V, {2, -3, 4}},
        {ELEM_MIRROR_U | ELEM_MIRROR_V, {-2, -3, 4}},
        // The mirror acts through the scale only.
        {ELEM_MIRROR_U | ELEM_MIRROR_V | ELEM_NO_SCALE, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        ChainElement e(0);
        e.scale = Point3(2, 3, 4);
        e.flags = c.flags;
        const Matrix3 m = e.GetTM();
        const std::string what = "flags " + std::to_string(c.flags);
        ExpectPoint(m.GetRow(0), Point3(c.diag.x, 0, 0), what);
        ExpectPoint(m.GetRow(1), Point3(0, c.diag.y, 0), what);
        ExpectPoint(m.GetRow(2), Point3(0, 0, c.diag.z), what);
        ExpectPoint(m.GetRow(3), Point3(0, 0, 0), what);
    }
}

TEST(ChainElementTransform, AllNoBitsGiveIdentityWhateverTheFields) {
    ChainElement e(0);
    e.angle = 0.7f;
    e.scale = Point3(2, 3, 4);
    e.offset = Point3(5, 6, 7);
    e.flags = ELEM_NO_ROTATE | ELEM_NO_SCALE | ELEM_NO_OFFSET | ELEM_MIRROR_U | ELEM_MIRROR_V | ELEM_ALIGN;
    EXPECT_TRUE(e.GetTM() == Matrix3());
}

// A point is turned about the frame origin, then scaled along the unturned axes, then moved.
TEST(ChainElementTransform, RotateThenScaleThenTranslate) {
    struct Case {
        int flags;
        Point3 in, out;
    } cases[] = {
        {0, {1, 0, 0}, {10, 23, 0}},  // turned to (0, 1), scaled to (0, 3), moved
        {0, {0, 1, 0}, {8, 20, 0}},   // turned to (-1, 0), scaled to (-2, 0), moved
        {ELEM_NO_ROTATE, {1, 0, 0}, {12, 20, 0}},
        {ELEM_NO_SCALE, {1, 0, 0}, {10, 21, 0}},
        {ELEM_NO_OFFSET, {1, 0, 0}, {0, 3, 0}},
        {ELEM_MIRROR_U, {0, 1, 0}, {12, 20, 0}},
        {ELEM_MIRROR_V, {1, 0, 0}, {10, 17, 0}},
    };
    for (const Case& c : cases) {
        ChainElement e(0);
        e.angle = kPi / 2;
        e.scale = Point3(2, 3, 1);
        e.offset = Point3(10, 20, 0);
        e.flags = c.flags;
        ExpectPoint(c.in * e.GetTM(), c.out, "flags " + std::to_string(c.flags));
    }
}

// ---------------------------------------------------------------------------------------------
// Stepping an element around its face

// One quad: corners 0, 1, 3, 2 counter-clockwise.
class ChainElementStep : public ::testing::Test {
protected:
    MNMesh quad = testmesh::QuadGrid(1, 1);
};

TEST_F(ChainElementStep, FlipVertexTakesTheOtherEnd) {
    const int e01 = EdgeBetween(quad, 0, 1);
    ChainElement e(0);
    e.edge = e01;
    e.vertex = 0;
    e.FlipVertex(quad);
    EXPECT_EQ(e.vertex, 1);
    e.FlipVertex(quad);
    EXPECT_EQ(e.vertex, 0);
    // A vertex that is not on the edge becomes the edge's first end.
    e.vertex = 3;
    e.FlipVertex(quad);
    EXPECT_EQ(e.vertex, quad.e[e01].v1);
}

TEST_F(ChainElementStep, NextEdgeWalksAroundTheFaceAndBack) {
    ChainElement e(0);
    e.edge = EdgeBetween(quad, 0, 1);
    e.vertex = 0;
    // Each step takes the face's other edge at the start vertex and moves to its far end.
    const std::pair<int, int> expected[] = {{EdgeBetween(quad, 2, 0), 2},
                                            {EdgeBetween(quad, 3, 2), 3},
                                            {EdgeBetween(quad, 1, 3), 1},
                                            {EdgeBetween(quad, 0, 1), 0}};
    for (int step = 0; step < 4; ++step) {
        e.NextEdge(quad);
        EXPECT_EQ(e.edge, expected[step].first) << "step " << step;
        EXPECT_EQ(e.vertex, expected[step].second) << "step " << step;
    }
}

TEST_F(ChainElementStep, NextEdgeOnTriangleReturnsAfterThreeSteps) {
    const MNMesh tri = testmesh::Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ChainElement e(0);
    e.edge = EdgeBetween(tri, 0, 1);
    e.vertex = 0;
    e.NextEdge(tri);
    EXPECT_EQ(e.edge, EdgeBetween(tri, 2, 0));
    EXPECT_EQ(e.vertex, 2);
    e.NextEdge(tri);
    e.NextEdge(tri);
    EXPECT_EQ(e.edge, EdgeBetween(tri, 0, 1));
    EXPECT_EQ(e.vertex, 0);
}

// Indices from a file or an older topology: nothing outside the mesh is read.
TEST_F(ChainElementStep, IndicesOutsideTheMeshAreSkipped) {
    const int e01 = EdgeBetween(quad, 0, 1);
    struct Case {
        int face, edge, vertex;
        int nextEdge, nextVertex;  // after NextEdge
        int flipVertex;            // after FlipVertex alone
    } cases[] = {
        {-1, e01, 0, e01, 0, 1},
        {99, e01, 0, e01, 0, 1},
        {0, -1, 0, e01, 1, 0},    // no entry edge: the first edge at the vertex is taken
        {0, 99, 0, e01, 1, 0},
        {0, e01, -1, e01, -1, quad.e[e01].v1},
        {0, e01, 99, e01, 99, quad.e[e01].v1},
        {0, -1, -1, -1, -1, -1},
        {99, 99, 99, 99, 99, 99},
    };
    for (const Case& c : cases) {
        const std::string what = "face " + std::to_string(c.face) + " edge " + std::to_string(c.edge) + " vertex " +
                                 std::to_string(c.vertex);
        ChainElement n(c.face);
        n.edge = c.edge;
        n.vertex = c.vertex;
        n.NextEdge(quad);
        EXPECT_EQ(n.face, c.face) << what;
        EXPECT_EQ(n.edge, c.nextEdge) << what;
        EXPECT_EQ(n.vertex, c.nextVertex) << what;

        ChainElement f(c.face);
        f.edge = c.edge;
        f.vertex = c.vertex;
        f.FlipVertex(quad);
        EXPECT_EQ(f.edge, c.edge) << what;
        EXPECT_EQ(f.vertex, c.flipVertex) << what;
    }
}

TEST_F(ChainElementStep, FaceEdgeListWithStaleIndexIsSkipped) {
    MNMesh m = quad;
    const int e01 = EdgeBetween(m, 0, 1), e20 = EdgeBetween(m, 2, 0);
    for (int& k : m.f[0].edg)
        if (k == e01) k = 99;
    ChainElement e(0);
    e.edge = e20;
    e.vertex = 2;
    e.NextEdge(m);  // the stale entry is passed over
    EXPECT_EQ(e.edge, EdgeBetween(m, 3, 2));
    EXPECT_EQ(e.vertex, 3);
}

// ---------------------------------------------------------------------------------------------
// Chain records

TEST(ChainRecord, EraseElementsOnlyWithinBounds) {
    struct Case {
        int first, last;
        std::vector<int> left;
    } cases[] = {
        {1, 2, {10, 13, 14}}, {0, 4, {}},  {4, 4, {10, 11, 12, 13}}, {0, 0, {11, 12, 13, 14}},
        {-1, 2, {10, 11, 12, 13, 14}},    {3, 2, {10, 11, 12, 13, 14}}, {2, 5, {10, 11, 12, 13, 14}},
        {5, 5, {10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        Chain chain({Elem(10), Elem(11), Elem(12), Elem(13), Elem(14)});
        ChainElement* kept = chain.elements.back();
        chain.EraseElements(c.first, c.last);
        EXPECT_EQ(Faces(chain), c.left) << c.first << ".." << c.last;
        if (!c.left.empty() && c.left.back() == 14) { EXPECT_EQ(chain.elements.back(), kept); }
    }
}

TEST(ChainRecord, EraseRemovesNullPointersAndClearEmpties) {
    Chain chain({Elem(1), nullptr, Elem(2)});
    chain.EraseElements(1, 1);
    EXPECT_EQ(Faces(chain), (std::vector<int>{1, 2}));
    chain.Clear();
    EXPECT_EQ(chain.Count(), 0);
    chain.Clear();
    EXPECT_EQ(chain.Count(), 0);
}

TEST(ChainRecord, ClearFlagsActsOnChainAndElementsAlike) {
    Chain chain({Elem(1), Elem(2)});
    chain.flags = CHAIN_ACTIVE | 0x100;
    chain.elements[0]->flags = int{CHAIN_ACTIVE} | ELEM_ALIGN;
    chain.elements[1]->flags = CHAIN_ACTIVE | 0x40000;
    chain.ClearFlags(CHAIN_ACTIVE);
    EXPECT_EQ(chain.flags, 0x100);
    EXPECT_EQ(chain.elements[0]->flags, ELEM_ALIGN);
    EXPECT_EQ(chain.elements[1]->flags, 0x40000);
}

// ---------------------------------------------------------------------------------------------
// Reverse

TEST(ChainReverse, EmptyChainStaysEmpty) {
    const MNMesh m = testmesh::QuadStrip(3);
    Chain chain;
    chain.Reverse(m);
    EXPECT_EQ(chain.Count(), 0);
}

TEST(ChainReverse, SingleElementOnQuadStepsTwiceAroundItsFace) {
    const MNMesh m = testmesh::QuadGrid(1, 1);  // corners 0, 1, 3, 2
    ChainElement* e = Elem(0, EdgeBetween(m, 0, 1), 0);
    e->angle = 0.25f;
    e->flags = ELEM_ALIGN;
    Chain chain({e});
    chain.Reverse(m);
    ASSERT_EQ(chain.Count(), 1);
    EXPECT_EQ(chain.elements[0], e);
    // Across the face: the opposite edge, from the corner diagonal to the old start.
    EXPECT_EQ(e->edge, EdgeBetween(m, 3, 2));
    EXPECT_EQ(e->vertex, 3);
    EXPECT_FLOAT_EQ(e->angle, 0.25f);
    EXPECT_EQ(e->flags, ELEM_ALIGN);
}

TEST(ChainReverse, SingleElementOnTriangleStepsOnce) {
    const MNMesh tri = testmesh::Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ChainElement* e = Elem(0, EdgeBetween(tri, 0, 1), 0);
    Chain chain({e});
    chain.Reverse(tri);
    EXPECT_EQ(e->edge, EdgeBetween(tri, 2, 0));
    EXPECT_EQ(e->vertex, 2);
}

// Three quads of a strip of three, as the extension makes them: each later entry edge is the edge
// shared with the face in front, start vertices on the bottom row.
TEST(ChainReverse, ChainOfThreeKeepsEntryEdgesFacingTheElementInFront) {
    const MNMesh m = testmesh::QuadStrip(3);  // bottom row 0..3, top row 4..7
    ChainElement* a = Elem(0, EdgeBetween(m, 0, 4), 0);
    ChainElement* b = Elem(1, SharedEdgeOf(m, 0, 1), 1);
    ChainElement* c = Elem(2, SharedEdgeOf(m, 1, 2), 2);
    a->offset = Point3(1, 0, 0);
    b->offset = Point3(2, 0, 0);
    c->offset = Point3(3, 0, 0);
    c->flags = ELEM_MIRROR_U;
    Chain chain({a, b, c});
    chain.Reverse(m);
    ASSERT_EQ(chain.Count(), 3);
    EXPECT_EQ(chain.elements[0], c);
    EXPECT_EQ(chain.elements[1], b);
    EXPECT_EQ(chain.elements[2], a);
    // The new first element lies across its face from the edge shared with the second one.
    EXPECT_EQ(c->edge, EdgeBetween(m, 3, 7));
    EXPECT_EQ(c->vertex, 7);
    EXPECT_EQ(b->edge, SharedEdgeOf(m, 2, 1));
    EXPECT_EQ(b->vertex, 2);
    EXPECT_EQ(a->edge, SharedEdgeOf(m, 1, 0));
    EXPECT_EQ(a->vertex, 1);
    // Transforms and flags stay with their elements.
    EXPECT_EQ(a->offset, Point3(1, 0, 0));
    EXPECT_EQ(c->offset, Point3(3, 0, 0));
    EXPECT_EQ(c->flags, ELEM_MIRROR_U);
}

TEST(ChainReverse, IndicesOutsideTheMeshAreSkipped) {
    const MNMesh m = testmesh::QuadStrip(3);
    for (const int face : {-1, 99}) {
        Chain chain({Elem(0, 0, 0), Elem(1, 99, 99), Elem(face, 99, -1)});
        chain.Reverse(m);
        EXPECT_EQ(Faces(chain), (std::vector<int>{face, 1, 0})) << face;
        EXPECT_EQ(chain.elements[0]->edge, 99);  // a face that is not there is not stepped around
    }
    Chain bad({Elem(2, 99, 2), Elem(1, -1, 99)});
    bad.Reverse(m);  // the first element's face exists, its entry edge and vertex do not
    EXPECT_EQ(Faces(bad), (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------------------------------------
// Activation

TEST(ChainActivate, EmptyListDoesNothing) {
    ChainList l;
    l.Activate(0, CHAIN_ACTIVE);
    l.Activate(-1, CHAIN_ACTIVE);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.FindFlaggedIndex(CHAIN_ACTIVE), -1);
}

TEST(ChainActivate, IndexIsClampedIntoTheList) {
    const std::pair<int, int> cases[] = {{-2, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}};
    for (const auto& [index, active] : cases) {
        ChainList l;
        Fill(l, {{0}, {1}, {2}});
        l.chains[1]->flags = CHAIN_ACTIVE | 0x100;
        l.chains[1]->elements[0]->flags = int{CHAIN_ACTIVE} | ELEM_ALIGN;
        l.Activate(index, CHAIN_ACTIVE);
        EXPECT_EQ(ActiveIndices(l), std::vector<int>{active}) << "index " << index;
        EXPECT_EQ(l.chains[1]->flags & 0x100, 0x100) << "other bits stay";
        EXPECT_EQ(l.chains[1]->elements[0]->flags, ELEM_ALIGN) << "the mask is cleared on elements too";
    }
}

TEST(ChainActivate, CycleActiveWalksTheChainsHoldingTheFace) {
    // Face 7 is held by chains 1, 3 and 4.
    struct Case {
        int face, active, result;
    } cases[] = {
        {7, 4, 1},   // the mark wraps around to the first holding chain
        {7, 1, 3},   // the next holding chain after the marked one
        {7, 3, 4},
        {7, -1, 0},  // no chain marked
        {7, 0, 0},   // the marked chain does not hold the face
        {8, 2, 0},   // a face that no chain holds
    };
    for (const Case& c : cases) {
        ChainList l;
        Fill(l, {{1, 2}, {6, 7}, {2, 3}, {7}, {5, 7, 9}});
        if (c.active >= 0) l.chains[c.active]->flags = CHAIN_ACTIVE;
        EXPECT_EQ(l.CycleActive(c.face, CHAIN_ACTIVE), c.result) << "face " << c.face << " active " << c.active;
        EXPECT_EQ(ActiveIndices(l), std::vector<int>{c.result}) << "face " << c.face << " active " << c.active;
    }
    ChainList empty;
    EXPECT_EQ(empty.CycleActive(7, CHAIN_ACTIVE), 0);
    EXPECT_EQ(empty.Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Moving and deleting

TEST(ChainListOrder, MoveChainBySwapsOfNeighbours) {
    struct Case {
        int from, to;
        std::vector<int> order;  // first face of each chain afterwards
    } cases[] = {
        {1, 3, {0, 2, 3, 1, 4}}, {3, 1, {0, 3, 1, 2, 4}},  {2, 5, {0, 1, 3, 4, 2}},  {2, 99, {0, 1, 3, 4, 2}},
        {2, -3, {2, 0, 1, 3, 4}}, {0, 4, {1, 2, 3, 4, 0}}, {4, 0, {4, 0, 1, 2, 3}},  {2, 2, {0, 1, 2, 3, 4}},
        {-1, 2, {0, 1, 2, 3, 4}}, {5, 0, {0, 1, 2, 3, 4}}, {-1, -1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        ChainList l;
        Fill(l, {{0}, {1}, {2}, {3}, {4}});
        l.chains[c.from >= 0 && c.from < 5 ? c.from : 0]->flags = CHAIN_ACTIVE;
        const Chain* moved = c.from >= 0 && c.from < 5 ? l.chains[c.from] : nullptr;
        l.MoveChain(c.from, c.to);
        std::vector<int> order;
        for (const Chain* ch : l.chains) order.push_back(ch->elements[0]->face);
        EXPECT_EQ(order, c.order) << c.from << " -> " << c.to;
        if (moved) { EXPECT_EQ(moved->flags, CHAIN_ACTIVE) << "the active mark travels with its chain"; }
        EXPECT_EQ(ActiveIndices(l).size(), 1u);
    }
}

TEST(ChainListOrder, DeleteChainOnlyWithinBounds) {
    const std::pair<int, std::vector<int>> cases[] = {
        {-1, {0, 1, 2, 3, 4}}, {5, {0, 1, 2, 3, 4}}, {0, {1, 2, 3, 4}}, {2, {0, 1, 3, 4}}, {4, {0, 1, 2, 3}}};
    for (const auto& [index, left] : cases) {
        ChainList l;
        Fill(l, {{0}, {1}, {2}, {3}, {4}});
        l.DeleteChain(index);
        std::vector<int> order;
        for (const Chain* ch : l.chains) order.push_back(ch->elements[0]->face);
        EXPECT_EQ(order, left) << "index " << index;
    }
}

TEST(ChainListOrder, DeleteChainsOnlyWithinBounds) {
    struct Case {
        int first, last;
        std::vector<int> left;
    } cases[] = {
        {1, 3, {0, 4}}, {0, 4, {}}, {2, 2, {0, 1, 3, 4}}, {3, 1, {0, 1, 2, 3, 4}}, {-1, 2, {0, 1, 2, 3, 4}},
        {2, 5, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        ChainList l;
        Fill(l, {{0}, {1}, {2}, {3}, {4}});
        l.DeleteChains(c.first, c.last);
        std::vector<int> order;
        for (const Chain* ch : l.chains) order.push_back(ch->elements[0]->face);
        EXPECT_EQ(order, c.left) << c.first << ".." << c.last;
    }
    ChainList l;
    Fill(l, {{0}, {1, 2}});
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Joining

TEST(ChainJoin, FourEndCombinationsMeetAtTheTouchingEnds) {
    struct Case {
        int faceA, faceB;
        int resultIndex;
        std::vector<int> joined;
    } cases[] = {
        {3, 4, 0, {1, 2, 3, 4, 5, 6}},  // A at its end, B at its start
        {3, 6, 0, {1, 2, 3, 6, 5, 4}},  // both at their ends
        {1, 6, 0, {4, 5, 6, 1, 2, 3}},  // A at its start, B at its end
        {1, 4, 0, {6, 5, 4, 1, 2, 3}},  // both at their starts
        {4, 3, 0, {1, 2, 3, 4, 5, 6}},  // A is the later chain: chain 0 goes in front of it
    };
    for (const Case& c : cases) {
        ChainList l;
        Fill(l, {{1, 2, 3}, {4, 5, 6}});
        std::vector<ChainElement*> before;
        for (const Chain* ch : l.chains)
            for (ChainElement* e : ch->elements) before.push_back(e);
        for (int k = 0; k < 6; ++k) before[k]->edge = 100 + k, before[k]->vertex = 200 + k;
        l.JoinAt(c.faceA, c.faceB);
        const std::string what = "join " + std::to_string(c.faceA) + " " + std::to_string(c.faceB);
        ASSERT_EQ(l.Count(), 1) << what;
        EXPECT_EQ(Faces(*l.chains[c.resultIndex]), c.joined) << what;
        // The same elements, their fields unchanged.
        for (const ChainElement* e : l.chains[0]->elements) {
            const int k = e->face - 1;
            EXPECT_EQ(e, before[k]) << what;
            EXPECT_EQ(e->edge, 100 + k) << what;
            EXPECT_EQ(e->vertex, 200 + k) << what;
        }
    }
}

TEST(ChainJoin, LastFacesOfChainsZeroAndTwoLeaveTheListOneShorter) {
    ChainList l;
    Fill(l, {{1, 2, 3}, {7, 8}, {4, 5, 6}, {9}});
    const Chain* middle = l.chains[1];
    l.JoinAt(3, 6);
    EXPECT_EQ(Layout(l), (std::vector<std::vector<int>>{{1, 2, 3, 6, 5, 4}, {7, 8}, {9}}));
    EXPECT_EQ(l.chains[1], middle);
}

TEST(ChainJoin, ActiveMarkIsLostWithChainB) {
    {
        ChainList l;
        Fill(l, {{1, 2}, {3, 4}});
        l.chains[1]->flags = CHAIN_ACTIVE;
        l.JoinAt(2, 3);
        ASSERT_EQ(l.Count(), 1);
        EXPECT_EQ(l.FindFlaggedIndex(CHAIN_ACTIVE), -1);
    }
    {
        ChainList l;
        Fill(l, {{1, 2}, {3, 4}});
        l.chains[0]->flags = CHAIN_ACTIVE | 0x100;
        l.JoinAt(2, 3);
        ASSERT_EQ(l.Count(), 1);
        EXPECT_EQ(l.chains[0]->flags, CHAIN_ACTIVE | 0x100) << "A keeps its flags";
    }
}

TEST(ChainJoin, CasesThatJoinNothingOrCountOneElementAsAnEnd) {
    struct Case {
        std::vector<std::vector<int>> chains;
        int faceA, faceB;
        std::vector<std::vector<int>> after;
    } cases[] = {
        // Both faces on the ends of one chain: nothing.
        {{{1, 2, 3}, {4, 5}}, 1, 3, {{1, 2, 3}, {4, 5}}},
        {{{1, 2, 3}, {4, 5}}, 3, 1, {{1, 2, 3}, {4, 5}}},
        // A face that no chain ends on.
        {{{1, 2, 3}, {4, 5}}, 2, 4, {{1, 2, 3}, {4, 5}}},
        {{{1, 2, 3}, {4, 5}}, 3, 9, {{1, 2, 3}, {4, 5}}},
        // A one-element chain ends on its face.
        {{{7}, {8, 9}}, 7, 8, {{7, 8, 9}}},
        {{{8, 9}, {7}}, 7, 9, {{7, 9, 8}}},
        // Empty chains are passed over.
        {{{}, {1, 2}, {}, {3, 4}}, 2, 3, {{}, {1, 2, 3, 4}, {}}},
        // The scan stops once both ends are found: a later chain ending on face A no longer counts.
        {{{1, 2}, {3, 4}, {5, 2}}, 2, 3, {{1, 2, 3, 4}, {5, 2}}},
    };
    for (const Case& c : cases) {
        ChainList l;
        Fill(l, c.chains);
        l.JoinAt(c.faceA, c.faceB);
        EXPECT_EQ(Layout(l), c.after) << "join " << c.faceA << " " << c.faceB;
    }
}

// ---------------------------------------------------------------------------------------------
// Cutting

TEST(ChainCut, FiveFacesCutAtDifferentPlaces) {
    struct Case {
        int faceA, faceB;
        std::vector<std::vector<int>> after;
    } cases[] = {
        {3, 4, {{0, 1, 2, 3}}},             // a one-element tail is dropped
        {1, 2, {{0, 1}, {2, 3, 4}}},        // a longer tail becomes a new chain at the end
        {2, 1, {{0, 1}, {2, 3, 4}}},        // either order
        {0, 1, {{0}, {1, 2, 3, 4}}},        // a one-element head stays
        {1, 3, {{0, 1, 2, 3, 4}}},          // not consecutive
        {7, 8, {{0, 1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        ChainList l;
        Fill(l, {{0, 1, 2, 3, 4}});
        l.chains[0]->flags = CHAIN_ACTIVE;
        ChainElement* third = l.chains[0]->elements[2];
        l.CutAt(c.faceA, c.faceB);
        const std::string what = "cut " + std::to_string(c.faceA) + " " + std::to_string(c.faceB);
        EXPECT_EQ(Layout(l), c.after) << what;
        EXPECT_EQ(ActiveIndices(l), std::vector<int>{0}) << what;
        EXPECT_EQ(l.FindElement(2), third) << what << ": elements move, they are not copied";
    }
}

TEST(ChainCut, EveryOccurrenceInEveryChainIsCut) {
    ChainList l;
    Fill(l, {{0, 1, 2, 1, 0}, {5, 6}, {9, 2, 1, 8}});
    l.CutAt(1, 2);
    // Tails are appended and walked in their turn.
    EXPECT_EQ(Layout(l), (std::vector<std::vector<int>>{{0, 1}, {5, 6}, {9, 2}, {2}, {1, 8}, {1, 0}}));
}

TEST(ChainCut, NullElementsAreDropped) {
    ChainList l;
    l.Append(new Chain({Elem(0), nullptr, Elem(1), Elem(2), nullptr, Elem(3)}));
    l.Append(new Chain({nullptr}));
    l.CutAt(1, 2);
    EXPECT_EQ(Layout(l), (std::vector<std::vector<int>>{{0, 1}, {}, {2, 3}}));
}

TEST(ChainCut, NullChainPointerIsDropped) {
    ChainList l;
    l.chains.push_back(nullptr);
    l.Append(MakeChain({0, 1, 2, 3}));
    l.CutAt(1, 2);
    EXPECT_EQ(Layout(l), (std::vector<std::vector<int>>{{0, 1}, {2, 3}}));
}

// ---------------------------------------------------------------------------------------------
// Passing a transform on ("Apply to next chains")

// Gives every element distinct values so that the ones the propagation reaches stand out.
void Stamp(ChainList& l) {
    int k = 0;
    for (Chain* c : l.chains)
        for (ChainElement* e : c->elements) {
            e->edge = 1000 + k;
            e->vertex = 2000 + k;
            e->angle = 10.0f + k;
            e->offset = Point3(k, -k, 0);
            e->scale = Point3(1, 1 + k, 1);
            e->flags = 0x100000 * (k % 3);
            ++k;
        }
}

void SetSource(ChainElement& s) {
    s.angle = 0.5f;
    s.offset = Point3(1, 2, 3);
    s.scale = Point3(2, 2, 0.5f);
    s.flags = ELEM_ALIGN | ELEM_ALIGN_SIDE_U | ELEM_MIRROR_V | 0x200000;
}

bool HasSourceValues(const ChainElement& e, const ChainElement& s) {
    return e.angle == s.angle && e.offset == s.offset && e.scale == s.scale && e.flags == s.flags;
}

// Which elements, by (chain, position), hold the source's values afterwards; also checks that
// face, entry edge and start vertex never change.
std::vector<std::pair<int, int>> Reached(const ChainList& l, const ChainElement& s) {
    std::vector<std::pair<int, int>> out;
    int k = 0;
    for (int i = 0; i < l.Count(); ++i)
        for (int j = 0; j < l.chains[i]->Count(); ++j, ++k) {
            const ChainElement& e = *l.chains[i]->elements[j];
            EXPECT_EQ(e.edge, 1000 + k);
            EXPECT_EQ(e.vertex, 2000 + k);
            if (&e != &s && HasSourceValues(e, s)) out.emplace_back(i, j);
        }
    return out;
}

using Reach = std::vector<std::pair<int, int>>;

TEST(ChainPropagate, WorkedCasesFollowTheStepByStepRule) {
    enum { A, B, C, D, E, P, Q, S, X, Y };
    struct Case {
        const char* name;
        std::vector<std::vector<int>> chains;
        int srcChain, srcPos, from;
        Reach reached;
    } cases[] = {
        // Chain order along the walk: the values run through every chain.
        {"forward", {{A, B}, {B, C}, {C, D}, {D, E}}, 0, 0, 0, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        // Chain order against the walk: depth d admits chains from d on only, so C in chain 2 is
        // reached at depth 2 and the chains before it are not.
        {"depth bound", {{D, E}, {C, D}, {B, C}, {A, B}}, 3, 0, 0, {{3, 1}, {2, 1}}},
        // Level 0 takes everything behind S in every chain; Y then passes on to the S of chain 2,
        // while the S of chain 1 lies in front of Y and is not reached.
        {"second level", {{S, P, Q}, {X, S, Y}, {Y, S}}, 0, 0, 0, {{0, 1}, {0, 2}, {1, 2}, {2, 1}}},
        // From 1: chain 0 is left out though it passes through the source's face.
        {"from one", {{S, P}, {S, Q}, {Q, P}}, 0, 0, 1, {{1, 1}, {2, 1}}},
        {"past the end", {{S, P}, {S, Q}}, 0, 0, 2, {}},
        // An element on the source's face is left unchanged at the first level.
        {"same face", {{S, P, S, Q}}, 0, 0, 0, {{0, 1}, {0, 3}}},
    };
    for (const Case& c : cases) {
        ChainList l;
        Fill(l, c.chains);
        Stamp(l);
        ChainElement& src = *l.chains[c.srcChain]->elements[c.srcPos];
        SetSource(src);
        l.PropagateTransform(&src, c.from);
        Reach got = Reached(l, src);
        Reach want = c.reached;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.name;
        EXPECT_EQ(src.angle, 0.5f) << c.name;
    }
}

// The rule followed literally: re-expands every element each time it is reached.
void LiteralRule(const std::vector<std::vector<int>>& faces, int srcFace, int from,
                 std::vector<std::vector<bool>>& reached) {
    for (int i = std::max(from, 0); i < static_cast<int>(faces.size()); ++i) {
        bool found = false;
        for (size_t j = 0; j < faces[i].size(); ++j) {
            if (faces[i][j] == srcFace) {
                found = true;
                continue;
            }
            if (!found) continue;
            reached[i][j] = true;
            LiteralRule(faces, faces[i][j], from + 1, reached);
        }
    }
}

TEST(ChainPropagate, MatchesTheLiteralRuleOnRandomLists) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        const int nChains = 1 + static_cast<int>(rng() % 5);
        const int nFaces = 2 + static_cast<int>(rng() % 4);
        std::vector<std::vector<int>> faces(nChains);
        for (auto& chain : faces) {
            const int len = 1 + static_cast<int>(rng() % 3);
            for (int j = 0; j < len; ++j) chain.push_back(static_cast<int>(rng() % nFaces));
        }
        const int srcChain = static_cast<int>(rng() % nChains);
        const int srcPos = static_cast<int>(rng() % faces[srcChain].size());
        const int from = static_cast<int>(rng() % 3);

        std::vector<std::vector<bool>> reached;
        for (const auto& chain : faces) reached.emplace_back(chain.size(), false);
        LiteralRule(faces, faces[srcChain][srcPos], from, reached);
        Reach want;
        for (int i = 0; i < nChains; ++i)
            for (size_t j = 0; j < faces[i].size(); ++j)
                if (reached[i][j] && !(i == srcChain && static_cast<int>(j) == srcPos))
                    want.emplace_back(i, static_cast<int>(j));

        ChainList l;
        Fill(l, faces);
        Stamp(l);
        ChainElement& src = *l.chains[srcChain]->elements[srcPos];
        SetSource(src);
        l.PropagateTransform(&src, from);
        Reach got = Reached(l, src);
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << "round " << round;
    }
}

// Thirty chains over the same five faces, every other one reversed: followed literally this
// re-expands exponentially; it must finish at once with the same result.
TEST(ChainPropagate, ManyCrossingChainsFinishQuickly) {
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < 30; ++i)
        faces.push_back(i % 2 == 0 ? std::vector<int>{0, 1, 2, 3, 4} : std::vector<int>{4, 3, 2, 1, 0});
    ChainList l;
    Fill(l, faces);
    Stamp(l);
    ChainElement& src = *l.chains[0]->elements[0];
    SetSource(src);
    const auto start = std::chrono::steady_clock::now();
    l.PropagateTransform(&src, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);
    // Only elements in front of every other face stay: face 0 of the forward chains, face 4 of
    // the reversed ones.
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 5; ++j) {
            const ChainElement& e = *l.chains[i]->elements[j];
            if (&e == &src) continue;
            EXPECT_EQ(HasSourceValues(e, src), j != 0) << "chain " << i << " position " << j;
        }
}

TEST(ChainPropagate, NullSourceDoesNothing) {
    ChainList l;
    Fill(l, {{0, 1}});
    Stamp(l);
    l.PropagateTransform(nullptr, 0);
    EXPECT_FLOAT_EQ(l.chains[0]->elements[1]->angle, 11.0f);
}

// ---------------------------------------------------------------------------------------------
// Reset and lookups

TEST(ChainListReset, ResetTransformsClearsFlagsAndTransformsOnly) {
    ChainList l;
    Fill(l, {{0, 1}, {2}});
    Stamp(l);
    l.chains[0]->elements[0]->flags = ELEM_ALIGN | ELEM_ALIGN_SIDE_U | ELEM_ALIGN_SHARED_V | ELEM_NO_SCALE | 0x400000;
    l.chains[1]->flags = CHAIN_ACTIVE;
    l.ResetTransforms();
    int k = 0;
    for (const Chain* c : l.chains)
        for (const ChainElement* e : c->elements) {
            EXPECT_EQ(e->flags, 0);
            EXPECT_EQ(e->angle, 0.0f);
            EXPECT_EQ(e->offset, Point3(0, 0, 0));
            EXPECT_EQ(e->scale, Point3(1, 1, 1));
            EXPECT_EQ(e->edge, 1000 + k);
            EXPECT_EQ(e->vertex, 2000 + k);
            ++k;
        }
    EXPECT_EQ(Layout(l), (std::vector<std::vector<int>>{{0, 1}, {2}}));
    EXPECT_EQ(ActiveIndices(l), std::vector<int>{1});
}

TEST(ChainListLookup, NoneValues) {
    ChainList empty;
    ChainList l;
    Fill(l, {{1, 2}, {3}});
    for (ChainList* list : {&empty, &l}) {
        EXPECT_EQ(list->FindFlaggedIndex(CHAIN_ACTIVE), -1);
        EXPECT_EQ(list->FindFlagged(CHAIN_ACTIVE), nullptr);
        EXPECT_EQ(list->FindChainIndex(9), -1);
        EXPECT_EQ(list->FindChainFlags(9), nullptr);
        EXPECT_EQ(list->FindElement(9), nullptr);
    }
    const Chain& c = *l.chains[0];
    EXPECT_EQ(c.FindElementIndex(9), -1);
    EXPECT_EQ(c.FindElement(9), nullptr);
    const ChainElement other(1);
    EXPECT_FALSE(c.Contains(&other)) << "an element on the same face is not the same element";
    EXPECT_FALSE(Chain().Contains(&other));
}

TEST(ChainListLookup, FirstHitInListAndChainOrder) {
    ChainList l;
    Fill(l, {{1, 2}, {5, 6, 5}, {5}});
    l.chains[1]->flags = 0x100;
    l.chains[2]->flags = CHAIN_ACTIVE | 0x100;
    EXPECT_EQ(l.FindChainIndex(5), 1);
    EXPECT_EQ(l.chains[1]->FindElementIndex(5), 0);
    EXPECT_EQ(l.chains[1]->FindElement(5), l.chains[1]->elements[0]);
    EXPECT_EQ(l.FindElement(5), l.chains[1]->elements[0]);
    EXPECT_TRUE(l.chains[1]->Contains(l.chains[1]->elements[2]));
    EXPECT_FALSE(l.chains[0]->Contains(l.chains[1]->elements[2]));
    EXPECT_EQ(l.FindFlaggedIndex(CHAIN_ACTIVE), 2);
    EXPECT_EQ(l.FindFlagged(CHAIN_ACTIVE), l.chains[2]);
    EXPECT_EQ(l.FindFlaggedIndex(0x100 | CHAIN_ACTIVE), 1) << "any shared bit matches";
    int* flags = l.FindChainFlags(5);
    ASSERT_NE(flags, nullptr);
    *flags |= CHAIN_ACTIVE;  // the chain select tool marks the chain through it
    EXPECT_EQ(l.chains[1]->flags, 0x100 | CHAIN_ACTIVE);
}

}  // namespace
