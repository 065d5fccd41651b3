// Chains: ordered strips of faces laid out one after another in UV space. The list owns its
// chains and each chain owns its elements; elements and chains keep their address while other
// chains are added or removed, so tools may hold pointers to them between evaluations.
#pragma once
#include "sdk/MNMesh.h"
#include "sdk/Matrix3.h"

#include <vector>

enum ChainFlag : int { CHAIN_ACTIVE = 0x2 };

enum ChainElementFlag : int {
    ELEM_MIRROR_U = 0x4,
    ELEM_MIRROR_V = 0x8,
    ELEM_ALIGN = 0x10,
    ELEM_NO_ROTATE = 0x20,
    ELEM_NO_SCALE = 0x40,
    ELEM_NO_OFFSET = 0x80,
    ELEM_ALIGN_SIDE_U = 0x800,
    ELEM_ALIGN_SIDE_V = 0x1000,
    ELEM_ALIGN_SHARED_U = 0x2000,
    ELEM_ALIGN_SHARED_V = 0x4000,
};

struct ChainElement {
    explicit ChainElement(int f) : face(f) {}
    int flags = 0;
    int face;
    int edge = -1;    // entry edge
    int vertex = -1;  // start vertex, one end of the entry edge
    float angle = 0.0f;
    Point3 offset{0.0f, 0.0f, 0.0f};
    Point3 scale{1.0f, 1.0f, 1.0f};

    // Rotation by angle, then the (mirrored) scale, then the offset, each unless switched off.
    Matrix3 GetTM() const;
    // The start vertex becomes the other end of the entry edge.
    void FlipVertex(const MNMesh& mesh);
    // Steps the entry edge one edge around the face at the start vertex, then flips the vertex.
    void NextEdge(const MNMesh& mesh);
};

class Chain {
public:
    Chain() = default;
    // Takes ownership of the given elements, in order.
    explicit Chain(std::vector<ChainElement*> elems) : elements(std::move(elems)) {}
    ~Chain() { Clear(); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    int Count() const { return static_cast<int>(elements.size()); }
    // Deletes the elements first..last (both included) and closes the gap.
    void EraseElements(int first, int last);
    // Deletes every element.
    void Clear();
    // Clears the mask bits on the chain and on each element.
    void ClearFlags(int mask);
    // Reverses the chain so that each entry edge again faces the element in front of it.
    void Reverse(const MNMesh& mesh);
    int FindElementIndex(int face) const;
    ChainElement* FindElement(int face) const;
    bool Contains(const ChainElement* e) const;

    int flags = 0;
    std::vector<ChainElement*> elements;
};

class ChainList {
public:
    ChainList() = default;
    ~ChainList() { Clear(); }
    ChainList(const ChainList&) = delete;
    ChainList& operator=(const ChainList&) = delete;

    int Count() const { return static_cast<int>(chains.size()); }
    // Takes ownership of a chain and puts it at the end.
    void Append(Chain* c) { chains.push_back(c); }
    void ClearFlags(int mask);
    // Makes the chain at index (clamped into the list) the only one carrying the mask.
    void Activate(int index, int mask);
    // Activates the next chain after the active one that holds the face; answers its index.
    int CycleActive(int face, int mask);
    // Moves a chain towards another position by swaps with its neighbours.
    void MoveChain(int from, int to);
    void DeleteChain(int index);
    void DeleteChains(int first, int last);
    // Deletes every chain.
    void Clear();
    // Joins the chains ending on faceA and faceB end to end.
    void JoinAt(int faceA, int faceB);
    // Cuts every chain between consecutive elements on faceA and faceB.
    void CutAt(int faceA, int faceB);
    // "Apply to next chains": every element behind the source's face, in chains from index from on,
    // takes the source's transform and flags, and passes them on in turn.
    void PropagateTransform(const ChainElement* source, int from);
    // Every element back to flags 0 and the identity transform.
    void ResetTransforms();

    int FindFlaggedIndex(int mask) const;
    Chain* FindFlagged(int mask) const;
    int FindChainIndex(int face) const;
    // Flags of the first chain holding the face; null when none does.
    int* FindChainFlags(int face);
    ChainElement* FindElement(int face) const;

    std::vector<Chain*> chains;
};
