// Chains: ordered strips of faces laid out one after another in UV space. The list owns its
// chains and each chain owns its elements.
#pragma once
#include "sdk/Point3.h"

#include <vector>

enum ChainFlag : int { CHAIN_ACTIVE = 0x2 };

struct ChainElement {
    explicit ChainElement(int f) : face(f) {}
    int flags = 0;
    int face;
    int edge = -1;    // entry edge
    int vertex = -1;  // start vertex, one end of the entry edge
    float angle = 0.0f;
    Point3 offset{0.0f, 0.0f, 0.0f};
    Point3 scale{1.0f, 1.0f, 1.0f};
};

class Chain {
public:
    Chain() = default;
    explicit Chain(std::vector<ChainElement*> elems) : elements(std::move(elems)) {}
    ~Chain() { Clear(); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    // Deletes every element.
    void Clear();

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
    // Index of the first chain carrying any bit of mask, or -1.
    int FindFlaggedIndex(int mask) const;
    // Deletes every chain.
    void Clear();

    std::vector<Chain*> chains;
};
