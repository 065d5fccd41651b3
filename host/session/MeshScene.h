// A new scene around a mesh read from an OBJ file, as `load` makes it: the mesh with its
// materials on a node carrying the modifier, every parameter at its default.
#pragma once
#include "host/ObjFile.h"
#include "host/Scene.h"

#include <memory>
#include <string>

namespace kvhost {

// Throws HostError when the plug-in cannot be loaded or offers no modifier. An empty pluginPath
// means the plug-in beside the executable.
std::unique_ptr<Scene> BuildMeshScene(const ObjDocument& doc, const std::string& pluginPath);

}  // namespace kvhost
