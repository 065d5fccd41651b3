/*
 * Implements what chains and the chain list do: element transforms and stepping of an element's
 * entry edge around its face, deletion of chains and elements, activation by flag, joining,
 * cutting, passing a transform along, and lookups by face. The list deletes its chains and each
 * chain deletes its elements, so moving elements between chains hands over their pointers instead
 * of copying them. Every lookup is a linear scan that answers the first match in list order.
 */
#include "chains/ChainList.h"

#include "engine/Geometry.h"

#include <algorithm>
#include <utility>

Matrix3 ChainElement::GetTM() const {
    Matrix3 m;
    if (!(flags & ELEM_NO_ROTATE)) m.RotateZ(angle);
    if (!(flags & ELEM_NO_SCALE)) {
        // Mirroring negates a copy, so the stored scale keeps its sign: scale (2, 1, 1) with
        // ELEM_MIRROR_U scales by (-2, 1, 1).
        Point3 s = scale;
        if (flags & ELEM_MIRROR_U) s.x = -s.x;
        if (flags & ELEM_MIRROR_V) s.y = -s.y;
        m.Scale(s, false);
    }
    if (!(flags & ELEM_NO_OFFSET)) m.Translate(offset);
    return m;
}

void ChainElement::FlipVertex(const MNMesh& mesh) {
    if (edge < 0 || edge >= mesh.ENum()) return;
    const MNEdge& e = mesh.e[edge];
    // A vertex that is neither end of the edge, such as -1, becomes v1.
    vertex = vertex == e.v1 ? e.v2 : e.v1;
}

void ChainElement::NextEdge(const MNMesh& mesh) {
    if (face < 0 || face >= mesh.FNum()) return;
    // The first face edge other than the entry edge that touches the start vertex is the
    // neighbouring edge there; with none found the element is left unchanged.
    for (int k : mesh.f[face].edg) {
        if (k == edge || k < 0 || k >= mesh.ENum()) continue;
        const MNEdge& e = mesh.e[k];
        if (e.v1 == vertex || e.v2 == vertex) {
            edge = k;
            FlipVertex(mesh);
            return;
        }
    }
}

void Chain::EraseElements(int first, int last) {
    // An empty range is ignored, so Clear on an empty chain (0, -1) does nothing.
    if (first < 0 || first > last || last >= Count()) return;
    for (int i = first; i <= last; ++i) delete elements[i];
    elements.erase(elements.begin() + first, elements.begin() + last + 1);
}

void Chain::Clear() { EraseElements(0, Count() - 1); }

void Chain::ClearFlags(int mask) {
    flags &= ~mask;
    for (ChainElement* e : elements)
        if (e) e->flags &= ~mask;
}

void Chain::Reverse(const MNMesh& mesh) {
    if (elements.empty()) return;
    std::reverse(elements.begin(), elements.end());
    // Descending order reads each elements[k - 1] before it is overwritten; ascending order would
    // copy one edge down the whole chain.
    for (int k = Count() - 1; k >= 1; --k) {
        elements[k]->edge = elements[k - 1]->edge;
        elements[k]->vertex = elements[k - 1]->vertex;
    }
    ChainElement* first = elements.front();
    const int deg = first->face >= 0 && first->face < mesh.FNum() ? mesh.f[first->face].deg : 0;
    // The new first element still holds the entry edge it had as the last one; deg / 2 steps turn
    // it around the face, two steps on a quad.
    for (int s = 0; s < deg / 2; ++s) first->NextEdge(mesh);
}

int Chain::FindElementIndex(int face) const {
    for (int i = 0; i < Count(); ++i)
        if (elements[i] && elements[i]->face == face) return i;
    return -1;
}

ChainElement* Chain::FindElement(int face) const {
    const int i = FindElementIndex(face);
    return i < 0 ? nullptr : elements[i];
}

bool Chain::Contains(const ChainElement* e) const {
    return std::find(elements.begin(), elements.end(), e) != elements.end();
}

void ChainList::ClearFlags(int mask) {
    for (Chain* c : chains) c->ClearFlags(mask);
}

void ChainList::Activate(int index, int mask) {
    if (chains.empty()) return;
    // Index 10 in a three-chain list activates chain 2; a negative index activates chain 0.
    index = std::clamp(index, 0, Count() - 1);
    ClearFlags(mask);
    chains[index]->flags |= mask;
}

int ChainList::CycleActive(int face, int mask) {
    int first = -1, marked = -1, result = -1;
    // Holders of the face at 1, 3 and 5 with 3 active: first = 1, marked = 3, result = 5. With 5
    // active there is no later holder, so first (1) is chosen; with no holder active the answer is
    // index 0.
    for (int i = 0; i < Count() && result < 0; ++i) {
        if (chains[i]->FindElementIndex(face) < 0) continue;
        if (first < 0) first = i;
        if (marked >= 0) result = i;
        else if (chains[i]->flags & mask) marked = i;
    }
    if (result < 0) result = marked >= 0 ? first : 0;
    Activate(result, mask);
    return result;
}

void ChainList::MoveChain(int from, int to) {
    if (from == to || from < 0 || from >= Count()) return;
    const int n = std::abs(to - from), s = to > from ? 1 : -1;
    // Each swap shifts one neighbour back a place; a target past the list's end stops at the last
    // index, so 1 to 10 in four chains ends at 3.
    for (int k = 0; k < n; ++k) {
        const int p = from + k * s, q = p + s;
        if (p >= 0 && p < Count() && q >= 0 && q < Count()) std::swap(chains[p], chains[q]);
    }
}

void ChainList::DeleteChain(int index) {
    if (index < 0 || index >= Count()) return;
    delete chains[index];
    chains.erase(chains.begin() + index);
}

void ChainList::DeleteChains(int first, int last) {
    if (first < 0 || first > last || last >= Count()) return;
    for (int i = first; i <= last; ++i) delete chains[i];
    chains.erase(chains.begin() + first, chains.begin() + last + 1);
}

void ChainList::Clear() { DeleteChains(0, Count() - 1); }

void ChainList::JoinAt(int faceA, int faceB) {
    int A = -1, B = -1;
    bool aAtEnd = false, bAtEnd = false;
    // Within one chain the back test runs after the front test, so a one-element chain counts as
    // matched at its end.
    for (int i = 0; i < Count() && (A < 0 || B < 0); ++i) {
        const Chain* c = chains[i];
        if (c->elements.empty()) continue;
        if (c->elements.front()->face == faceA) A = i, aAtEnd = false;
        if (c->elements.back()->face == faceA) A = i, aAtEnd = true;
        if (c->elements.front()->face == faceB) B = i, bAtEnd = false;
        if (c->elements.back()->face == faceB) B = i, bAtEnd = true;
    }
    // Both faces on the ends of one chain: nothing to join.
    if (A < 0 || B < 0 || A == B) return;
    std::vector<ChainElement*> moved = std::move(chains[B]->elements);
    chains[B]->elements.clear();
    auto& target = chains[A]->elements;
    // B is turned so that its faceB end meets A's faceA end: appended after A's back, or put
    // before A's front.
    if (aAtEnd) {
        if (bAtEnd) std::reverse(moved.begin(), moved.end());
        target.insert(target.end(), moved.begin(), moved.end());
    } else {
        if (!bAtEnd) std::reverse(moved.begin(), moved.end());
        target.insert(target.begin(), moved.begin(), moved.end());
    }
    // Chain B's elements were moved out, so deleting it frees no element.
    delete chains[B];
    chains.erase(chains.begin() + B);
}

void ChainList::CutAt(int faceA, int faceB) {
    // A null chain or element found on the way is dropped from its sequence.
    chains.erase(std::remove(chains.begin(), chains.end(), nullptr), chains.end());
    for (int k = 0; k < Count(); ++k) {
        Chain* c = chains[k];
        c->elements.erase(std::remove(c->elements.begin(), c->elements.end(), nullptr), c->elements.end());
        // Faces 3, 4, 3, 4 cut at (3, 4): the head keeps [3] and [4, 3, 4] is appended; the outer
        // loop reaches that tail later and cuts it into [4] and [3, 4], and that into [3] and a
        // one-element tail [4], which is deleted.
        for (int j = 1; j < c->Count(); ++j) {
            const int a = c->elements[j - 1]->face, b = c->elements[j]->face;
            if (!((a == faceA && b == faceB) || (a == faceB && b == faceA))) continue;
            std::vector<ChainElement*> tail(c->elements.begin() + j, c->elements.end());
            c->elements.resize(j);
            if (tail.size() >= 2) {
                chains.push_back(new Chain(std::move(tail)));
            } else {
                for (ChainElement* e : tail) delete e;
            }
            j = 0;  // the walk goes on from j = 1 in the same chain
        }
    }
}

void ChainList::PropagateTransform(const ChainElement* source, int from) {
    if (!source) return;
    // Breadth-first over (source, from): every element is expanded once, at the smallest depth
    // that reaches it, which admits the most chains. Every reached element gets the same values.
    const ChainElement values = *source;
    std::vector<std::pair<const ChainElement*, int>> level{{source, from}};
    std::vector<const ChainElement*> expanded{source};
    while (!level.empty()) {
        std::vector<std::pair<const ChainElement*, int>> next;
        for (const auto& [src, start] : level) {
            // Each level starts one chain later than the level that found it, and a negative from
            // counts as 0.
            for (int i = std::max(start, 0); i < Count(); ++i) {
                bool found = false;
                // Only elements after the first occurrence of src's face in a chain are set;
                // elements on that face are skipped.
                for (ChainElement* e : chains[i]->elements) {
                    if (!e) continue;
                    if (e->face == src->face) {
                        found = true;
                        continue;
                    }
                    if (!found) continue;
                    e->angle = values.angle;
                    e->offset = values.offset;
                    e->scale = values.scale;
                    e->flags = values.flags;
                    if (std::find(expanded.begin(), expanded.end(), e) == expanded.end()) {
                        expanded.push_back(e);
                        next.emplace_back(e, start + 1);
                    }
                }
            }
        }
        level = std::move(next);
    }
}

void ChainList::ResetTransforms() {
    for (Chain* c : chains)
        for (ChainElement* e : c->elements) {
            if (!e) continue;
            e->flags = 0;
            e->angle = 0.0f;
            e->offset = Point3(0.0f, 0.0f, 0.0f);
            e->scale = Point3(1.0f, 1.0f, 1.0f);
        }
}

int ChainList::FindFlaggedIndex(int mask) const {
    for (int i = 0; i < Count(); ++i)
        if (chains[i]->flags & mask) return i;
    return -1;
}

Chain* ChainList::FindFlagged(int mask) const {
    const int i = FindFlaggedIndex(mask);
    return i < 0 ? nullptr : chains[i];
}

int ChainList::FindChainIndex(int face) const {
    for (int i = 0; i < Count(); ++i)
        if (chains[i]->FindElementIndex(face) >= 0) return i;
    return -1;
}

int* ChainList::FindChainFlags(int face) {
    const int i = FindChainIndex(face);
    // The pointer stays valid only while that chain is not deleted.
    return i < 0 ? nullptr : &chains[i]->flags;
}

ChainElement* ChainList::FindElement(int face) const {
    for (const Chain* c : chains)
        if (ChainElement* e = c->FindElement(face)) return e;
    return nullptr;
}
