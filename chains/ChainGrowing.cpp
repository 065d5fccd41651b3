// Growing chains from the topology: extend the active chain across its faces, shorten it, send
// out branch chains from each of its faces ("Grow") and lay parallel chains beside it ("Ring").
#include "chains/ChainGrowing.h"

#include "engine/Geometry.h"
#include "engine/Kelvane.h"

#include <memory>
#include <unordered_set>

namespace {

// The face on the other side of an edge from face `from`; -1 at a border.
int FaceBeyond(const MNMesh& mesh, int edge, int from) {
    const MNEdge& e = mesh.e[edge];
    return e.f1 == from ? e.f2 : e.f1;
}

// An element from an older topology is not stepped from: its face must be in the mesh, and its
// edge and start vertex in the mesh or unset (-1, which simply matches no edge).
bool InMesh(const MNMesh& mesh, const ChainElement& e) {
    return e.face >= 0 && e.face < mesh.FNum() && e.edge >= -1 && e.edge < mesh.ENum() && e.vertex >= -1 &&
           e.vertex < mesh.VNum();
}

}  // namespace

bool StepAcrossFace(const MNMesh& mesh, const ChainElement& from, ChainElement& out) {
    if (!InMesh(mesh, from)) return false;
    const int b = OtherEdgeAtVertex(mesh, from.face, from.edge, from.vertex);
    if (b < 0) return false;
    const int c = OtherEdgeVertex(mesh, b, from.vertex);
    const int d = OtherEdgeAtVertex(mesh, from.face, b, c);
    if (d < 0) return false;
    out.vertex = c;
    out.edge = d;
    out.face = FaceBeyond(mesh, d, from.face);
    return out.face != -1;
}

bool StepAroundVertex(const MNMesh& mesh, const ChainElement& from, ChainElement& out) {
    if (from.vertex == -1 || from.edge == -1 || !InMesh(mesh, from)) return false;
    const int b = OtherEdgeAtVertex(mesh, from.face, from.edge, from.vertex);
    if (b < 0) return false;
    const int g = FaceBeyond(mesh, b, from.face);
    if (g == -1) return false;
    out.edge = b;
    out.face = g;
    out.vertex = from.vertex;
    out.flags = from.flags;
    return true;
}

void Kelvane::ExtendActiveChain(int count) {
    if (count == 0) return;
    const int a = chains.FindFlaggedIndex(CHAIN_ACTIVE);
    if (a < 0) return;
    Chain* active = chains.chains[a];
    // A step stops at a face held by the active chain or by any chain before it: those faces in
    // one set, kept up to date as the chain grows, instead of a search of the chains per step.
    std::unordered_set<int> held;
    for (int i = 0; i <= a; ++i)
        for (const ChainElement* e : chains.chains[i]->elements)
            if (e) held.insert(e->face);
    // A negative count walks until a stop rule ends it; every step adds a new face, so it ends.
    for (long long step = 0; count < 0 || step < count; ++step) {
        if (active->elements.empty()) return;
        const ChainElement& last = *active->elements.back();
        auto n = std::make_unique<ChainElement>(-1);
        if (!StepAcrossFace(cachedMesh, last, *n)) return;
        if (held.count(n->face)) return;
        n->flags = last.flags;
        held.insert(n->face);
        active->elements.push_back(n.release());
    }
}

void Kelvane::ShortenActiveChain(int count) {
    if (count == 0) return;
    const int a = chains.FindFlaggedIndex(CHAIN_ACTIVE);
    if (a < 0) return;
    Chain* active = chains.chains[a];
    const int r = active->Count() - count;
    if (r <= 0 || count < 0) chains.DeleteChain(a);
    else active->EraseElements(r, active->Count() - 1);
}

void Kelvane::GrowActiveChain() {
    const int a = chains.FindFlaggedIndex(CHAIN_ACTIVE);
    if (a < 0) return;
    const Chain* source = chains.chains[a];
    for (int i = 0; i < source->Count(); ++i) {
        ChainElement w = *source->elements[i];
        const int deg = w.face >= 0 && w.face < cachedMesh.FNum() ? cachedMesh.f[w.face].deg : 0;
        for (int j = 0; j < deg; ++j) {
            auto* n = new ChainElement(w);
            n->NextEdge(cachedMesh);
            w = *n;
            chains.Append(new Chain({n}));
            chains.Activate(chains.Count() - 1, CHAIN_ACTIVE);
            ExtendActiveChain(chainLevel);
            const int made = chains.FindFlaggedIndex(CHAIN_ACTIVE);
            if (made >= 0 && chains.chains[made]->Count() < 2) chains.DeleteChain(made);
        }
    }
}

void Kelvane::RingActiveChain() {
    int a = chains.FindFlaggedIndex(CHAIN_ACTIVE);
    if (a < 0) return;
    for (;;) {
        Chain* x = chains.chains[a];
        if (x->elements.empty()) {
            chains.DeleteChain(a);
            return;
        }
        const ChainElement& first = *x->elements.front();
        ChainElement s(-1);
        if (!StepAroundVertex(cachedMesh, first, s)) return;
        const int b = chains.FindChainIndex(s.face);
        if (b >= 0 && b <= a) return;
        chains.Append(new Chain({new ChainElement(first), new ChainElement(s)}));
        auto* n = new ChainElement(s.face);
        n->edge = OtherEdgeAtVertex(cachedMesh, s.face, s.edge, s.vertex);
        n->vertex = n->edge >= 0 ? OtherEdgeVertex(cachedMesh, n->edge, s.vertex) : -1;
        chains.Append(new Chain({n}));
        chains.Activate(chains.Count() - 1, CHAIN_ACTIVE);
        ExtendActiveChain(chainLevel);
        a = chains.FindFlaggedIndex(CHAIN_ACTIVE);
        if (a < 0) return;
    }
}

ChainElement* Kelvane::FindFrameElement(const FaceFrame& frame) const { return chains.FindElement(frame.face); }
