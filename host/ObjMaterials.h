// The scene material of an OBJ file: its `usemtl` materials as a standard material, or as a
// Multi/Sub-Object material when there are several, with their diffuse images as bitmap textures.
#pragma once
#include "host/ObjFile.h"
#include "sdk/Material.h"

#include <memory>

namespace kvhost {

// Null when doc has no materials; a StdMtl for one; a MultiMtl whose sub-material k is material id
// k for several. A material naming a map_Kd image gets a BitmapTex in its diffuse slot, with a
// bitmap of the image's size (each side clamped to 65535) when the size is known.
std::unique_ptr<Mtl> BuildSceneMaterial(const ObjDocument& doc);

}  // namespace kvhost
