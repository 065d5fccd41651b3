// The rules by which the chain tools turn clicks into chain elements: the first face takes the
// vertex and edge nearest the click; every later face must be a selected neighbour of the last
// one and enters across the edge they share.
#pragma once
#include "chains/ChainList.h"

// The element for the first face of a drawing, clicked at hit (object space).
ChainElement* MakeFirstChainElement(const MNMesh& mesh, int face, const Point3& hit, bool align);
// The edge by which a later face clicked after prevFace enters, or -1 when the tools refuse the
// click (no such face, not selected, the same face again, or no edge shared with prevFace); why
// then says which.
int NextFaceEntryEdge(const MNMesh& mesh, int prevFace, int face, const char** why = nullptr);
// The element for a later face clicked at hit after prevFace, or null when the tool refuses the
// click (as NextFaceEntryEdge).
ChainElement* MakeNextChainElement(const MNMesh& mesh, int prevFace, int face, const Point3& hit, bool align,
                                   const char** why = nullptr);
// The end of an edge nearer to p: its first vertex when strictly nearer, else its second; -1 for
// an edge outside the mesh.
int NearerEdgeEnd(const MNMesh& mesh, int edge, const Point3& p);
