// One scene of the stand-alone host: the loaded plug-in, the core interface, and a node holding a
// poly object under a modifier stack with one modifier made by the plug-in.
#pragma once
#include "host/CoreInterface.h"
#include "host/DerivedObject.h"
#include "host/PluginModule.h"
#include "host/SceneNode.h"

#include <memory>
#include <string>

namespace kvhost {

class Scene {
public:
    // Loads the plug-in and makes its modifier (class 0, which must be an object-space modifier).
    explicit Scene(const std::string& pluginPath);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    PluginModule& Module() { return *module_; }
    CoreInterface& Core() { return core_; }
    // Puts the mesh into the scene as the base object of a node carrying the modifier.
    void SetMesh(MNMesh mesh);
    PolyObject* BaseObject() { return base_; }
    SceneNode* Node() { return node_; }
    Modifier* Mod() { return mod_; }
    IParamBlock2* Block() { return mod_ ? mod_->GetParamBlock(0) : nullptr; }
    // The evaluated poly object at the current time (evaluating when out of date), or null.
    PolyObject* Evaluate();
    // The same for a caller that evaluates no more: the base object's mesh is moved into the
    // evaluation instead of copied, and the base object is left empty.
    PolyObject* EvaluateLast();

private:
    std::unique_ptr<PluginModule> module_;
    CoreInterface core_;
    Modifier* mod_ = nullptr;
    PolyObject* base_ = nullptr;
    SceneNode* node_ = nullptr;
};

}  // namespace kvhost
