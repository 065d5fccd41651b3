// The modifier's own bits in the mesh's component flag words.
#pragma once
#include "sdk/MNMesh.h"

enum MeshFlag : DWORD {
    MESH_WORK = 0x1000000,  // faces: working set; edges: loop mark; vertices: weld candidates
    MESH_DONE = 0x2000000,  // faces: already taken by a pass; vertices: welded
    MESH_TEMP = 0x20000000, // scratch of the weld
};
