// Growing chains from the topology: the two steps (across a face, around the start vertex),
// extending and shortening the active chain, branch chains from every face ("Grow") and parallel
// chains side by side ("Ring"), all walking the modifier's last evaluated mesh.
#include "chains/ChainGrowing.h"
#include "engine/FaceFrame.h"
#include "engine/Kelvane.h"
#include "support/ChainBuilders.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kvtest::Elem;
using kvtest::EdgeBetween;
using kvtest::SharedEdgeOf;

// Collects each element's face index in chain order, so a whole chain can be compared as one
// vector of faces.
std::vector<int> Faces(const Chain& c) {
    std::vector<int> out;
    for (const ChainElement* e : c.elements) out.push_back(e->face);
    return out;
}

// One face list per chain, in list order, so a test can check the shape of the whole list,
// including empty chains (they show as empty vectors) and which chain sits where.
std::vector<std::vector<int>> Layout(const ChainList& l) {
    std::vector<std::vector<int>> out;
    for (const Chain* c : l.chains) out.push_back(Faces(*c));
    return out;
}

// Gives the positions of every chain whose flag word has CHAIN_ACTIVE; the tests expect either
// exactly one such position or none.
std::vector<int> ActiveIndices(const ChainList& l) {
    std::vector<int> out;
    for (int i = 0; i < l.Count(); ++i)
        if (l.chains[i]->flags & CHAIN_ACTIVE) out.push_back(i);
    return out;
}

// True only for zero angle, zero offset and unit scale; tests use it to show that an element was
// made fresh and did not inherit a transform.
bool DefaultTransform(const ChainElement& e) {
    return e.angle == 0.0f && e.offset == Point3(0, 0, 0) && e.scale == Point3(1, 1, 1);
}

// Every index that the chains hold lies in the mesh (or is the element's own unset -1).
void ExpectIndicesInMesh(const ChainList& l, const MNMesh& m, const std::vector<const ChainElement*>& exempt = {}) {
    for (const Chain* c : l.chains)
        for (const ChainElement* e : c->elements) {
            // Exemption is by pointer identity, so only the very elements placed out of range on
            // purpose are skipped; any copy made from them would still be checked.
            if (std::find(exempt.begin(), exempt.end(), e) != exempt.end()) continue;
            EXPECT_TRUE(e->face >= 0 && e->face < m.FNum()) << "face " << e->face;
            EXPECT_TRUE(e->edge >= 0 && e->edge < m.ENum()) << "edge " << e->edge;
            EXPECT_TRUE(e->vertex >= 0 && e->vertex < m.VNum()) << "vertex " << e->vertex;
        }
}

// A modifier evaluated once on the mesh; its chains are then set by hand.
struct GrowScene : kvtest::ModScene {
    // Evaluating once fills the modifier's cached mesh, which the growing calls walk; the face
    // count check confirms that the cached mesh matches the one given.
    explicit GrowScene(const MNMesh& m) : ModScene(m) {
        Evaluate();
        EXPECT_EQ(mod->cachedMesh.FNum(), m.FNum());
    }
    const MNMesh& mesh() const { return mod->cachedMesh; }
    ChainList& chains() { return mod->chains; }
    // Appends a chain and makes it the active one.
    Chain* AddActive(std::vector<ChainElement*> elems) {
        // The chain is built from the given element pointers; activating the last index makes the
        // new chain, and no other, the one the extend, grow and ring calls act on.
        auto* c = new Chain(std::move(elems));
        chains().Append(c);
        chains().Activate(chains().Count() - 1, CHAIN_ACTIVE);
        return c;
    }
};

// ---------------------------------------------------------------------------------------------
// The two steps

// Strip of 3 quads: bottom row 0..3, top row 4..7, face k = (k, k + 1, k + 5, k + 4).
class ChainStep : public ::testing::Test {
protected:
    // Eight vertices and three faces; face 0 has corners 0, 1, 5, 4, so its left end edge (0, 4)
    // and right side edge (1, 5) are the edges used below.
    MNMesh strip = testmesh::QuadStrip(3);
};

// Trace: face 0 entered on (0, 4) at vertex 0; the opposite edge (1, 5) is shared with face 1, and
// the start vertex follows along the bottom from 0 to 1.
TEST_F(ChainStep, AcrossFaceLeavesByTheOppositeEdgeOnTheSameSide) {
    ChainElement from(0);
    from.edge = EdgeBetween(strip, 0, 4);
    from.vertex = 0;
    ChainElement out(-1);
    // Non-default flags and angle are set first so that any write to them by the step would show.
    out.flags = 0x123;
    out.angle = 3.0f;
    ASSERT_TRUE(StepAcrossFace(strip, from, out));
    EXPECT_EQ(out.face, 1);
    EXPECT_EQ(out.edge, SharedEdgeOf(strip, 0, 1));
    EXPECT_EQ(out.vertex, 1);
    EXPECT_EQ(out.flags, 0x123) << "the step writes face, edge and vertex only";
    EXPECT_EQ(out.angle, 3.0f);

    // Start vertex on the top row: the walk stays on the top row.
    from.vertex = 4;
    ASSERT_TRUE(StepAcrossFace(strip, from, out));
    EXPECT_EQ(out.face, 1);
    EXPECT_EQ(out.vertex, 5);
}

// Face 2 is (2, 3, 7, 6): entered on (2, 6), the opposite edge (3, 7) is the strip's right end and
// has no face beyond it.
TEST_F(ChainStep, AcrossFaceAtBorderAnswersFalse) {
    ChainElement from(2);
    from.edge = SharedEdgeOf(strip, 1, 2);
    from.vertex = 2;
    ChainElement out(-1);
    EXPECT_FALSE(StepAcrossFace(strip, from, out));
    // Turned along the strip: the edge across is the border.
    from.edge = EdgeBetween(strip, 2, 3);
    EXPECT_FALSE(StepAcrossFace(strip, from, out));
}

TEST_F(ChainStep, AcrossTriangleLeavesByTheThirdEdge) {
    // Two triangles on the unit square: (0, 1, 2) and (1, 3, 2).
    const MNMesh m = testmesh::FromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    ChainElement from(0);
    from.edge = EdgeBetween(m, 0, 1);
    from.vertex = 0;
    ChainElement out(-1);
    ASSERT_TRUE(StepAcrossFace(m, from, out));
    EXPECT_EQ(out.face, 1);
    EXPECT_EQ(out.edge, EdgeBetween(m, 1, 2));
    EXPECT_EQ(out.vertex, 2);
}

// Face 0 entered on its bottom edge at vertex 1; the other edge of face 0 at vertex 1 is (1, 5),
// shared with face 1, and the vertex stays 1.
TEST_F(ChainStep, AroundVertexCrossesTheSideEdge) {
    ChainElement from(0);
    from.edge = EdgeBetween(strip, 0, 1);
    from.vertex = 1;
    from.flags = ELEM_ALIGN | 0x100000;
    from.angle = 0.5f;
    ChainElement out(-1);
    ASSERT_TRUE(StepAroundVertex(strip, from, out));
    EXPECT_EQ(out.face, 1);
    EXPECT_EQ(out.edge, SharedEdgeOf(strip, 0, 1));
    EXPECT_EQ(out.vertex, 1);
    EXPECT_EQ(out.flags, ELEM_ALIGN | 0x100000);
    // The out element was constructed fresh, so its angle keeps its constructed value of 0 while
    // flags are copied from the source.
    EXPECT_EQ(out.angle, 0.0f) << "the transform is not written";

    from.vertex = 0;  // the side edge at vertex 0 is the strip's end
    EXPECT_FALSE(StepAroundVertex(strip, from, out));
}

// Indices from a file or an older topology: the steps answer false and read nothing outside.
TEST_F(ChainStep, IndicesOutsideTheMeshAnswerFalse) {
    // Each triple is face, edge, vertex. The last case keeps vertex 6 inside the strip's eight
    // vertices, but it is not a corner of face 0.
    const int e01 = EdgeBetween(strip, 0, 1);
    const int cases[][3] = {{-1, e01, 1}, {99, e01, 1}, {0, 99, 1},  {0, e01, -1},
                            {0, e01, 99}, {0, -1, -1},  {99, 99, 99}, {0, e01, 6}};
    for (const auto& c : cases) {
        ChainElement from(c[0]);
        from.edge = c[1];
        from.vertex = c[2];
        ChainElement out(-1);
        const std::string what = std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
        EXPECT_FALSE(StepAcrossFace(strip, from, out)) << what;
        EXPECT_FALSE(StepAroundVertex(strip, from, out)) << what;
    }
    // Vertex 5 is the top corner of face 0 whose side edge leads to face 1: without a valid entry
    // edge the step around it must still answer false.
    for (const int edge : {-1, 99}) {
        // Vertex 5 is a real corner of face 0, so only the bad entry edge can make the step fail;
        // out.face staying -1 shows nothing is written on failure.
        ChainElement from(0);
        from.edge = edge;
        from.vertex = 5;
        ChainElement out(-1);
        EXPECT_FALSE(StepAroundVertex(strip, from, out)) << "entry edge " << edge;
        EXPECT_EQ(out.face, -1) << "entry edge " << edge;
    }
}

// The step across needs no entry edge: it starts from the face's first edge at the start vertex.
TEST_F(ChainStep, AcrossFaceWithUnsetEntryEdgeStartsAtTheVertex) {
    ChainElement from(0);
    from.edge = -1;
    from.vertex = 0;
    ChainElement out(-1);
    // The face's first edge at vertex 0 is its bottom edge (0, 1); across from vertex 1 lies the
    // edge (1, 5) to face 1.
    ASSERT_TRUE(StepAcrossFace(strip, from, out));
    EXPECT_EQ(out.face, 1);
    EXPECT_EQ(out.edge, SharedEdgeOf(strip, 0, 1));
    EXPECT_EQ(out.vertex, 1);
}

// ---------------------------------------------------------------------------------------------
// Extending and shortening the active chain

// Strip of 10 quads: bottom row 0..10, top row 11..21.
class ChainExtend : public ::testing::Test {
protected:
    // Eleven vertices per row, so face 0 has corners 0, 1, 12, 11 and (0, 11) is the strip's left
    // end edge.
    GrowScene s{testmesh::QuadStrip(10)};
    // A one-element chain on the first quad, entry edge on the strip's end.
    Chain* StartAtEnd(int flags = 0) {
        ChainElement* e = Elem(0, EdgeBetween(s.mesh(), 0, 11), 0, flags);
        // A non-default angle and offset on the first element let the tests check that extension
        // does not copy the transform.
        e->angle = 0.75f;
        e->offset = Point3(1, 2, 0);
        return s.AddActive({e});
    }
};

TEST_F(ChainExtend, StripGrowsByCountAndStopsAtTheBorder) {
    // Pairs of requested count and resulting size: each count adds that many faces; 9 reaches the
    // last of the 10 faces, 100 is cut off by the border, and the negative counts both walk until
    // the border.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {3, 4}, {9, 10}, {100, 10}, {-1, 10}, {-7, 10}};
    for (const auto& [count, size] : cases) {
        s.chains().Clear();
        // The extra bit 0x200000 sits beside named flags to show that the flag word is copied
        // whole, not only the known bits.
        Chain* c = StartAtEnd(ELEM_ALIGN | ELEM_ALIGN_SIDE_V | 0x200000);
        s.mod->ExtendActiveChain(count);
        ASSERT_EQ(c->Count(), size) << "count " << count;
        for (int k = 1; k < size; ++k) {
            const ChainElement& e = *c->elements[k];
            EXPECT_EQ(e.face, k);
            EXPECT_EQ(e.edge, SharedEdgeOf(s.mesh(), k - 1, k)) << "entry edge is shared with the face in front";
            EXPECT_EQ(e.vertex, k) << "start vertices stay on the bottom row";
            EXPECT_EQ(e.flags, ELEM_ALIGN | ELEM_ALIGN_SIDE_V | 0x200000) << "the whole flag word is copied";
            EXPECT_TRUE(DefaultTransform(e)) << "the transform is not copied";
        }
    }
}

TEST_F(ChainExtend, ClosedRingStopsAtItsOwnFirstFace) {
    // On a closed ring of 8 faces an unlimited walk comes back to face 0 and must stop there, so
    // the chain ends with each face exactly once.
    GrowScene ring(testmesh::CylinderRing(8));
    Chain* c = ring.AddActive({Elem(0, EdgeBetween(ring.mesh(), 0, 8), 0)});
    ring.mod->ExtendActiveChain(-1);
    EXPECT_EQ(Faces(*c), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ChainExtend, StopsInFrontOfEarlierChainsButRunsThroughLaterOnes) {
    struct Case {
        bool blockerFirst;
        int count;
        int size;
    } cases[] = {{true, -1, 5}, {false, -1, 10}, {true, 9, 5}};
    for (const Case& c : cases) {
        s.chains().Clear();
        Chain* blocker = new Chain({Elem(5, SharedEdgeOf(s.mesh(), 4, 5), 5), Elem(6, SharedEdgeOf(s.mesh(), 5, 6), 6)});
        if (c.blockerFirst) s.chains().Append(blocker);
        Chain* active = StartAtEnd();
        if (!c.blockerFirst) s.chains().Append(blocker);
        s.mod->ExtendActiveChain(c.count);
        EXPECT_EQ(active->Count(), c.size) << "blocker first " << c.blockerFirst;
        EXPECT_EQ(Faces(*blocker), (std::vector<int>{5, 6}));
        // Extending must not move the active flag onto the blocker or clear it.
        EXPECT_EQ(s.chains().FindFlagged(CHAIN_ACTIVE), active);
    }
}

TEST_F(ChainExtend, NothingWithoutAnActiveOrNonEmptyChain) {
    // The one-element chain is left unflagged, so the walk must leave it alone.
    s.chains().Append(new Chain({Elem(0, EdgeBetween(s.mesh(), 0, 11), 0)}));  // not active
    s.mod->ExtendActiveChain(-1);
    EXPECT_EQ(s.chains().chains[0]->Count(), 1);
    // An empty active chain has no element to start from; it stays in the list, still empty,
    // rather than being removed.
    s.AddActive({});
    s.mod->ExtendActiveChain(-1);
    EXPECT_EQ(Layout(s.chains()), (std::vector<std::vector<int>>{{0}, {}}));
}

TEST_F(ChainExtend, IndicesOutsideTheMeshStopTheWalk) {
    const int e = EdgeBetween(s.mesh(), 0, 11);
    // Each triple is face, edge, vertex, with one or more of them outside the 10-face strip or
    // unset; the walk must add nothing.
    const int cases[][3] = {{-1, e, 0}, {99, e, 0}, {0, 999, 0}, {0, e, -1}, {0, e, 999}, {0, -1, -1}, {99, -1, 999}};
    for (const auto& c : cases) {
        s.chains().Clear();
        Chain* chain = s.AddActive({Elem(c[0], c[1], c[2])});
        s.mod->ExtendActiveChain(-1);
        EXPECT_EQ(chain->Count(), 1) << c[0] << " " << c[1] << " " << c[2];
    }
    // A chain made on a larger mesh, walked on the current smaller one.
    s.chains().Clear();
    const MNMesh big = testmesh::QuadGrid(12, 12);
    // Face 5 exists on the strip too, but vertex 54 lies beyond the strip's 22 vertices.
    Chain* stale = s.AddActive({Elem(5, EdgeBetween(big, 54, 55), 54)});
    s.mod->ExtendActiveChain(5);
    EXPECT_EQ(stale->Count(), 1);
}

TEST_F(ChainExtend, ShortenDropsElementsFromTheEndOrDeletesTheChain) {
    struct Case {
        int count;
        std::vector<int> left;  // empty: the chain is gone
    } cases[] = {{0, {0, 1, 2, 3, 4}}, {1, {0, 1, 2, 3}}, {2, {0, 1, 2}}, {4, {0}},
                 {5, {}},              {6, {}},           {-1, {}},        {-3, {}}};
    for (const Case& c : cases) {
        s.chains().Clear();
        // An earlier, inactive chain on face 9 shows that deleting removes only the active chain,
        // and the extension of 4 never reaches face 9.
        s.chains().Append(new Chain({Elem(9, -1, -1)}));
        Chain* chain = StartAtEnd();
        s.mod->ExtendActiveChain(4);
        ASSERT_EQ(chain->Count(), 5);
        ChainElement* first = chain->elements[0];
        s.mod->ShortenActiveChain(c.count);
        if (c.left.empty()) {
            EXPECT_EQ(Layout(s.chains()), (std::vector<std::vector<int>>{{9}})) << "count " << c.count;
            EXPECT_EQ(s.chains().FindFlaggedIndex(CHAIN_ACTIVE), -1);
        } else {
            ASSERT_EQ(s.chains().Count(), 2);
            EXPECT_EQ(Faces(*chain), c.left) << "count " << c.count;
            // The first element keeps its identity, so shortening removes from the back and does
            // not rebuild the chain.
            EXPECT_EQ(chain->elements[0], first);
            EXPECT_EQ(s.chains().FindFlagged(CHAIN_ACTIVE), chain);
        }
    }
}

TEST_F(ChainExtend, ShortenWithoutActiveChainDoesNothing) {
    s.chains().Append(new Chain({Elem(0, -1, -1), Elem(1, -1, -1)}));
    // Neither a positive nor a negative count touches a chain that is not flagged active.
    s.mod->ShortenActiveChain(1);
    s.mod->ShortenActiveChain(-1);
    EXPECT_EQ(Layout(s.chains()), (std::vector<std::vector<int>>{{0, 1}}));
}

// ---------------------------------------------------------------------------------------------
// Grow

// 7 x 7 grid: vertex (i, j) = 8 j + i, face (i, j) = 7 j + i.
class ChainGrow : public ::testing::Test {
protected:
    // Eight vertices per row for seven faces per row; face (i, j) has corners V(i, j), V(i + 1,
    // j), V(i, j + 1), V(i + 1, j + 1).
    static int V(int i, int j) { return 8 * j + i; }
    static int F(int i, int j) { return 7 * j + i; }
    GrowScene s{testmesh::QuadGrid(7, 7)};
};

TEST_F(ChainGrow, OneFaceInTheMiddleSendsOutFourChains) {
    // With level 2, each branch is the grown face plus two more steps, giving three faces per new
    // chain.
    s.mod->chainLevel = 2;
    ChainElement* e = Elem(F(3, 3), EdgeBetween(s.mesh(), V(3, 3), V(4, 3)), V(3, 3), ELEM_ALIGN | 0x100000);
    e->angle = 0.25f;
    e->scale = Point3(2, 2, 1);
    Chain* a = s.AddActive({e});
    s.mod->GrowActiveChain();
    // Entry edges one, two, three and four edges around from the element's own.
    EXPECT_EQ(Layout(s.chains()), (std::vector<std::vector<int>>{{F(3, 3)},
                                                                 {F(3, 3), F(4, 3), F(5, 3)},
                                                                 {F(3, 3), F(3, 2), F(3, 1)},
                                                                 {F(3, 3), F(2, 3), F(1, 3)},
                                                                 {F(3, 3), F(3, 4), F(3, 5)}}));
    EXPECT_EQ(s.chains().chains[0], a);
    EXPECT_EQ(Faces(*a), std::vector<int>{F(3, 3)}) << "the grown chain itself stays as it was";
    EXPECT_EQ(ActiveIndices(s.chains()), std::vector<int>{4});
    // The four branches enter through the left, top, right and bottom edges in turn, so they run
    // right, down, left and up; the fourth reuses the element's own bottom edge.
    const int firstEdges[][2] = {{V(3, 4), V(3, 3)}, {V(4, 4), V(3, 4)}, {V(4, 3), V(4, 4)}, {V(3, 3), V(4, 3)}};
    const int firstVertex[] = {V(3, 4), V(4, 4), V(4, 3), V(3, 3)};
    for (int k = 1; k <= 4; ++k) {
        const Chain& c = *s.chains().chains[k];
        const ChainElement& head = *c.elements[0];
        // Each branch head is a new element, not the grown element itself, even though it copies
        // the grown element's transform.
        EXPECT_NE(&head, e);
        EXPECT_EQ(head.edge, EdgeBetween(s.mesh(), firstEdges[k - 1][0], firstEdges[k - 1][1])) << "chain " << k;
        EXPECT_EQ(head.vertex, firstVertex[k - 1]) << "chain " << k;
        EXPECT_EQ(head.angle, 0.25f) << "the first element carries the grown element's transform";
        EXPECT_EQ(head.scale, Point3(2, 2, 1));
        // All three elements of each branch carry the full flag word, so the branch's two later
        // elements have the flags but not the transform.
        for (int j = 0; j < 3; ++j) EXPECT_EQ(c.elements[j]->flags, ELEM_ALIGN | 0x100000) << "chain " << k;
        EXPECT_TRUE(DefaultTransform(*c.elements[1]));
        EXPECT_TRUE(DefaultTransform(*c.elements[2]));
    }
}

// Each of the three faces tries four directions: the ends get three branches each and the middle
// face two, so eight chains are added after the original row.
TEST_F(ChainGrow, ThreeQuadsInARowBranchToTheSidesAndBeyondTheEnds) {
    s.mod->chainLevel = 2;
    s.AddActive({Elem(F(2, 3), EdgeBetween(s.mesh(), V(2, 3), V(2, 4)), V(2, 3)),
                 Elem(F(3, 3), SharedEdgeOf(s.mesh(), F(2, 3), F(3, 3)), V(3, 3)),
                 Elem(F(4, 3), SharedEdgeOf(s.mesh(), F(3, 3), F(4, 3)), V(4, 3))});
    s.mod->GrowActiveChain();
    // Directions back into the row run into the chain's own faces and are dropped again.
    EXPECT_EQ(Layout(s.chains()), (std::vector<std::vector<int>>{{F(2, 3), F(3, 3), F(4, 3)},
                                                                 {F(2, 3), F(2, 4), F(2, 5)},
                                                                 {F(2, 3), F(1, 3), F(0, 3)},
                                                                 {F(2, 3), F(2, 2), F(2, 1)},
                                                                 {F(3, 3), F(3, 4), F(3, 5)},
                                                                 {F(3, 3), F(3, 2), F(3, 1)},
                                                                 {F(4, 3), F(4, 4), F(4, 5)},
                                                                 {F(4, 3), F(4, 2), F(4, 1)},
                                                                 {F(4, 3), F(5, 3), F(6, 3)}}));
    // Only the last chain added is active; the row that was grown loses the flag.
    EXPECT_EQ(ActiveIndices(s.chains()), std::vector<int>{8});
}

TEST_F(ChainGrow, BranchesStopAtFacesOfOtherChains) {
    // Level -1 puts no limit on length: the upward branch runs to the grid's top row, face (3, 6).
    s.mod->chainLevel = -1;
    // A wall two faces to the right of the grown face; the grown chain comes after it.
    s.chains().Append(new Chain({Elem(F(5, 0), -1, -1), Elem(F(5, 3), -1, -1)}));
    s.AddActive({Elem(F(3, 3), EdgeBetween(s.mesh(), V(3, 3), V(4, 3)), V(3, 3))});
    s.mod->GrowActiveChain();
    // The wall, the grown chain and four branches. The rightward branch stops at face (4, 3)
    // because face (5, 3) belongs to the earlier wall chain.
    ASSERT_EQ(s.chains().Count(), 6);
    EXPECT_EQ(Faces(*s.chains().chains[2]), (std::vector<int>{F(3, 3), F(4, 3)}));
    EXPECT_EQ(Faces(*s.chains().chains[5]), (std::vector<int>{F(3, 3), F(3, 4), F(3, 5), F(3, 6)}));
}

TEST_F(ChainGrow, LevelZeroAddsNothingAndLeavesNoChainActive) {
    // At level 0 no branch is kept, yet the active flag is still cleared from the grown chain.
    s.mod->chainLevel = 0;
    Chain* a = s.AddActive({Elem(F(3, 3), EdgeBetween(s.mesh(), V(3, 3), V(4, 3)), V(3, 3))});
    s.mod->GrowActiveChain();
    ASSERT_EQ(s.chains().Count(), 1);
    EXPECT_EQ(s.chains().chains[0], a);
    EXPECT_EQ(s.chains().FindFlaggedIndex(CHAIN_ACTIVE), -1);
}

TEST_F(ChainGrow, FaceAtACornerKeepsOnlyTheDirectionsIntoTheGrid) {
    s.mod->chainLevel = 1;
    // Face (0, 0) entered on its right edge: only right and up lead anywhere; the last direction
    // crosses to the left border and is dropped, so no chain is left active.
    s.AddActive({Elem(F(0, 0), EdgeBetween(s.mesh(), V(1, 0), V(1, 1)), V(1, 1))});
    s.mod->GrowActiveChain();
    EXPECT_EQ(Layout(s.chains()),
              (std::vector<std::vector<int>>{{F(0, 0)}, {F(0, 0), F(1, 0)}, {F(0, 0), F(0, 1)}}));
    EXPECT_EQ(s.chains().FindFlaggedIndex(CHAIN_ACTIVE), -1);
}

TEST_F(ChainGrow, NothingWithoutAnActiveChain) {
    s.mod->chainLevel = 2;
    // The chain is appended but never activated, so growing has nothing to work on.
    s.chains().Append(new Chain({Elem(F(3, 3), EdgeBetween(s.mesh(), V(3, 3), V(4, 3)), V(3, 3))}));
    s.mod->GrowActiveChain();
    EXPECT_EQ(s.chains().Count(), 1);
}

TEST_F(ChainGrow, IndicesOutsideTheMeshAddNothing) {
    s.mod->chainLevel = 3;
    const int e = EdgeBetween(s.mesh(), V(3, 3), V(4, 3));
    // Each triple is face, edge, vertex on the 49-face grid, with something out of range or unset;
    // no branch may be added.
    const int cases[][3] = {{-1, e, V(3, 3)}, {999, e, V(3, 3)}, {F(3, 3), 999, 999}, {F(3, 3), e, -1},
                            {F(3, 3), e, 999}, {F(3, 3), -1, -1}, {-1, -1, -1}};
    for (const auto& c : cases) {
        s.chains().Clear();
        s.AddActive({Elem(c[0], c[1], c[2])});
        s.mod->GrowActiveChain();
        EXPECT_EQ(s.chains().Count(), 1) << c[0] << " " << c[1] << " " << c[2];
    }
    // Bad elements among good ones: the good ones still grow, nothing out of range is kept.
    s.chains().Clear();
    ChainElement* bad1 = Elem(999, 999, 999);
    ChainElement* bad2 = Elem(F(1, 1), 999, -1);
    // The two bad elements add nothing, while the valid middle one adds its four branches, so the
    // list holds the active chain plus four; the bad elements themselves are exempt because they
    // stay in the active chain.
    s.AddActive({bad1, Elem(F(3, 3), e, V(3, 3)), bad2});
    s.mod->GrowActiveChain();
    EXPECT_EQ(s.chains().Count(), 5);
    ExpectIndicesInMesh(s.chains(), s.mesh(), {bad1, bad2});
}

// ---------------------------------------------------------------------------------------------
// Ring

// 5 x 5 grid: vertex (i, j) = 6 j + i, face (i, j) = 5 j + i.
class ChainRing : public ::testing::Test {
protected:
    // Six vertices per row for five faces per row.
    static int V(int i, int j) { return 6 * j + i; }
    static int F(int i, int j) { return 5 * j + i; }
    GrowScene s{testmesh::QuadGrid(5, 5)};
    // The column i, entry edge on the bottom border, start vertices on its right side.
    std::vector<ChainElement*> Column(int i, int length = 5) {
        std::vector<ChainElement*> out{Elem(F(i, 0), EdgeBetween(s.mesh(), V(i, 0), V(i + 1, 0)), V(i + 1, 0))};
        // Each later element enters across the edge it shares with the face below and starts on
        // the column's right side.
        for (int j = 1; j < length; ++j)
            out.push_back(Elem(F(i, j), SharedEdgeOf(s.mesh(), F(i, j - 1), F(i, j)), V(i + 1, j)));
        return out;
    }
};

TEST_F(ChainRing, FirstColumnRingsAcrossTheGrid) {
    struct Case {
        int level, length;
    } cases[] = {{10, 5}, {-1, 5}, {2, 3}, {0, 1}};
    for (const Case& c : cases) {
        s.chains().Clear();
        s.mod->chainLevel = c.level;
        std::vector<ChainElement*> column = Column(0);
        column[0]->flags = ELEM_ALIGN | 0x100000;
        column[0]->angle = 0.3f;
        Chain* x = s.AddActive(column);
        s.mod->RingActiveChain();
        const std::string what = "level " + std::to_string(c.level);
        // The original column plus four connector and column pairs; chains then alternate, with
        // connector i at 2i - 1 and column i at 2i.
        ASSERT_EQ(s.chains().Count(), 9) << what;
        EXPECT_EQ(s.chains().chains[0], x) << what;
        EXPECT_EQ(ActiveIndices(s.chains()), std::vector<int>{8}) << what;
        for (int i = 1; i <= 4; ++i) {
            const Chain& conn = *s.chains().chains[2 * i - 1];
            const Chain& col = *s.chains().chains[2 * i];
            // Connector: a copy of the first element of the column on the left, then its neighbour.
            ASSERT_EQ(conn.Count(), 2) << what << " connector " << i;
            const ChainElement& from = *conn.elements[0];
            const ChainElement& to = *conn.elements[1];
            const ChainElement& left = *s.chains().chains[2 * i - 2]->elements[0];
            // The connector's first element is a copy, at a separate address, of the left column's
            // first element, with its flags and angle.
            EXPECT_NE(&from, &left);
            EXPECT_EQ(from.face, left.face);
            EXPECT_EQ(from.edge, left.edge);
            EXPECT_EQ(from.vertex, left.vertex);
            EXPECT_EQ(from.flags, left.flags);
            EXPECT_EQ(from.angle, left.angle);
            EXPECT_EQ(to.face, F(i, 0));
            EXPECT_EQ(to.edge, SharedEdgeOf(s.mesh(), F(i - 1, 0), F(i, 0)));
            EXPECT_EQ(to.vertex, V(i, 0));
            EXPECT_EQ(to.flags, left.flags);
            EXPECT_TRUE(DefaultTransform(to));
            // Connectors are never active; only the final column keeps the flag.
            EXPECT_EQ(conn.flags & CHAIN_ACTIVE, 0);
            // The new chain runs up column i, parallel to the first one.
            std::vector<int> faces;
            for (int j = 0; j < c.length; ++j) faces.push_back(F(i, j));
            EXPECT_EQ(Faces(col), faces) << what << " column " << i;
            const ChainElement& head = *col.elements[0];
            EXPECT_EQ(head.edge, EdgeBetween(s.mesh(), V(i, 0), V(i + 1, 0))) << what << " column " << i;
            EXPECT_EQ(head.vertex, V(i + 1, 0)) << what << " column " << i;
            // The new column's head starts with flags 0 and a default transform, unlike the
            // connector's first element, which copies the left column's.
            EXPECT_EQ(head.flags, 0);
            EXPECT_TRUE(DefaultTransform(head));
        }
        // The first connector copies the original column's head, so it carries the 0.3 angle set
        // above.
        EXPECT_EQ(s.chains().chains[1]->elements[0]->angle, 0.3f);
    }
}

TEST_F(ChainRing, StopsWhereItCannotGoOn) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> before;  // chains in front of the active one, by face
        int column;
        int added;
    } cases[] = {
        {"no face beyond the side edge", {}, 4, 0},
        {"earlier chain on the neighbour", {{F(1, 3)}, {F(1, 0)}}, 0, 0},
        {"earlier chain two columns on", {{F(2, 0)}}, 0, 2},
    };
    for (const Case& c : cases) {
        s.chains().Clear();
        s.mod->chainLevel = 10;
        for (const auto& faces : c.before) {
            std::vector<ChainElement*> elems;
            for (int f : faces) elems.push_back(Elem(f, -1, -1));
            s.chains().Append(new Chain(elems));
        }
        const int before = s.chains().Count();
        Chain* x = s.AddActive(Column(c.column));
        s.mod->RingActiveChain();
        EXPECT_EQ(s.chains().Count(), before + 1 + c.added) << c.name;
        EXPECT_EQ(Faces(*x).size(), 5u) << c.name;
        // When nothing is added, the active chain itself is last in the list, so this check covers
        // every case.
        EXPECT_EQ(ActiveIndices(s.chains()), std::vector<int>{s.chains().Count() - 1}) << c.name;
    }
}

TEST_F(ChainRing, StopsAtAFaceOfTheActiveChainItself) {
    // A two-face column plus an element on face (1, 0), the face just beyond the first side edge;
    // ringing stops because that face already belongs to the chain being ringed.
    std::vector<ChainElement*> elems = Column(0, 2);
    elems.push_back(Elem(F(1, 0), -1, -1));  // the neighbour beyond the side edge
    Chain* x = s.AddActive(elems);
    s.mod->RingActiveChain();
    ASSERT_EQ(s.chains().Count(), 1);
    EXPECT_EQ(s.chains().FindFlagged(CHAIN_ACTIVE), x);
}

TEST_F(ChainRing, EmptyActiveChainIsDeleted) {
    s.chains().Append(new Chain({Elem(0, -1, -1)}));
    s.AddActive({});
    // Unlike extending, ringing an empty active chain removes it and leaves no chain active.
    s.mod->RingActiveChain();
    EXPECT_EQ(Layout(s.chains()), (std::vector<std::vector<int>>{{0}}));
    EXPECT_EQ(s.chains().FindFlaggedIndex(CHAIN_ACTIVE), -1);
}

TEST_F(ChainRing, NothingWithoutAnActiveChain) {
    // The column is never activated, so the ring has no chain to start from.
    s.chains().Append(new Chain(Column(0)));
    s.mod->RingActiveChain();
    EXPECT_EQ(s.chains().Count(), 1);
}

TEST_F(ChainRing, IndicesOutsideTheMeshChangeNothing) {
    const int e = EdgeBetween(s.mesh(), V(0, 0), V(1, 0));
    const int cases[][3] = {{-1, e, V(1, 0)}, {999, e, V(1, 0)}, {F(0, 0), 999, V(1, 0)}, {F(0, 0), -1, V(1, 0)},
                            {F(0, 0), e, -1},  {F(0, 0), e, 999},  {F(0, 0), e, V(3, 3)}};
    for (const auto& c : cases) {
        s.chains().Clear();
        Chain* x = s.AddActive({Elem(c[0], c[1], c[2])});
        s.mod->RingActiveChain();
        EXPECT_EQ(s.chains().Count(), 1) << c[0] << " " << c[1] << " " << c[2];
        // The rejected ring leaves the active flag on the original chain.
        EXPECT_EQ(s.chains().FindFlagged(CHAIN_ACTIVE), x);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame lookup

TEST(ChainFrameLookup, FindsTheFirstElementOnTheFramesFace) {
    // The lookup searches chains in list order and elements in chain order, returning the first
    // element on the frame's face or null when none matches.
    GrowScene s(testmesh::QuadStrip(3));
    FaceFrame frame;
    frame.face = 2;
    EXPECT_EQ(s.mod->FindFrameElement(frame), nullptr);
    s.chains().Append(new Chain({Elem(1, -1, -1)}));
    s.chains().Append(new Chain({Elem(0, -1, -1), Elem(2, -1, -1)}));
    s.chains().Append(new Chain({Elem(2, -1, -1)}));
    // Both chain 1 and chain 2 hold face 2; chain 1 comes first in the list, so its second element
    // is returned.
    EXPECT_EQ(s.mod->FindFrameElement(frame), s.chains().chains[1]->elements[1]);
    // No chain holds face 3, so the lookup again finds nothing.
    frame.face = 3;
    EXPECT_EQ(s.mod->FindFrameElement(frame), nullptr);
}

}  // namespace
