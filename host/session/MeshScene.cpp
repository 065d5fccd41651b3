/*
 * Builds a Scene from an OBJ document: it loads the plug-in, sets the document's mesh and puts its
 * material on the node.
 */
#include "host/session/MeshScene.h"

#include "host/ObjMaterials.h"

namespace kvhost {

std::unique_ptr<Scene> BuildMeshScene(const ObjDocument& doc, const std::string& pluginPath) {
    auto scene = std::make_unique<Scene>(pluginPath.empty() ? PluginModule::DefaultPath() : pluginPath);
    scene->SetMesh(doc.mesh);
    scene->Node()->SetMtl(BuildSceneMaterial(doc));
    return scene;
}

}  // namespace kvhost
