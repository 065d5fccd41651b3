// Stand-ins for continuity, the floods, the chain pass and the weld until they are built.
#include "engine/Kelvane.h"

void Kelvane::PropagateContinuity(MNMesh&, int, int, bool) {}
void Kelvane::FloodUnfold(MNMesh&, int) {}
void Kelvane::FloodUnfoldByGroup(MNMesh&, int) {}
void Kelvane::ApplyChains(MNMesh&) {}
void Kelvane::WeldUVVerts(MNMesh&) {}
