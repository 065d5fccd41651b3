// Small builders for chain tests: elements with their fields, and the edges that tie faces.
#pragma once
#include "chains/ChainList.h"

#include <gtest/gtest.h>

namespace kvtest {

inline ChainElement* Elem(int face, int edge = -1, int vertex = -1, int flags = 0) {
    auto* e = new ChainElement(face);
    e->edge = edge;
    e->vertex = vertex;
    e->flags = flags;
    return e;
}

// The edge joining two vertices; a test failure when there is none.
inline int EdgeBetween(const MNMesh& m, int a, int b) {
    for (int k = 0; k < m.ENum(); ++k)
        if ((m.e[k].v1 == a && m.e[k].v2 == b) || (m.e[k].v1 == b && m.e[k].v2 == a)) return k;
    ADD_FAILURE() << "no edge between " << a << " and " << b;
    return -1;
}

// The edge two faces share; a test failure when there is none.
inline int SharedEdgeOf(const MNMesh& m, int fa, int fb) {
    for (int k : m.f[fa].edg)
        if (m.e[k].OtherFace(fa) == fb) return k;
    ADD_FAILURE() << "faces " << fa << " and " << fb << " share no edge";
    return -1;
}

}  // namespace kvtest
