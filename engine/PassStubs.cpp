// Stand-in for the chain pass until it is built.
#include "engine/Kelvane.h"

void Kelvane::ApplyChains(MNMesh&) {}
