// The rules by which the chain tool turns clicks into chain elements: the first face takes the
// vertex and edge nearest the click; every later face must be a selected neighbour of the last
// one and enters across the edge they share.
#pragma once
#include "chains/ChainList.h"

// The element for the first face of a drawing, clicked at hit (object space).
ChainElement* MakeFirstChainElement(const MNMesh& mesh, int face, const Point3& hit, bool align);
// The element for a later face clicked at hit after prevFace, or null when the tool refuses the
// click (no such face, not selected, the same face again, or no edge shared with prevFace); why
// then says which.
ChainElement* MakeNextChainElement(const MNMesh& mesh, int prevFace, int face, const Point3& hit, bool align,
                                   const char** why = nullptr);
