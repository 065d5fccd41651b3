/*
 * Loads the plug-in and makes the modifier of its class 0, refusing with HostError(BadInput) when
 * there is no class, the class is not an object-space modifier, or creation fails. SetMesh then
 * builds the chain base PolyObject, DerivedObject carrying the modifier, SceneNode, and evaluation
 * goes through the node at the core's time. The destructor deletes the node when one exists,
 * otherwise the modifier alone.
 */
#include "host/Scene.h"

#include "host/HostError.h"

namespace kvhost {

Scene::Scene(const std::string& pluginPath) : module_(PluginModule::Open(pluginPath)) {
    // What a host asks first, in this order, before it works through the descriptor.
    module_->Version();
    if (module_->NumberClasses() < 1) throw HostError(HostError::BadInput, pluginPath + ": the plug-in offers no class");
    ClassDesc* cd = module_->ClassDescAt(0);
    module_->Description();
    if (!cd || cd->SuperClassID() != OSM_CLASS_ID)
        throw HostError(HostError::BadInput, pluginPath + ": class 0 of the plug-in is not a modifier");
    mod_ = dynamic_cast<Modifier*>(cd->Create(FALSE));
    if (!mod_) throw HostError(HostError::BadInput, pluginPath + ": the plug-in could not create its modifier");
}

Scene::~Scene() {
    // The modifier was added to the node's derived object, so only the node is deleted here.
    if (node_) {
        node_->DeleteAllRefs();
        node_->DeleteThis();
    } else if (mod_) {
        mod_->DeleteAllRefs();
        mod_->DeleteThis();
    }
}

void Scene::SetMesh(MNMesh mesh) {
    if (node_) throw HostError(HostError::Usage, "the scene already holds a mesh");
    base_ = new PolyObject();
    base_->mm = std::move(mesh);
    auto* derived = new DerivedObject(base_);
    derived->AddModifier(mod_);
    node_ = new SceneNode("mesh", derived);
}

PolyObject* Scene::Evaluate() {
    if (!node_) return nullptr;
    return dynamic_cast<PolyObject*>(node_->EvalWorldState(core_.GetTime()).obj);
}

PolyObject* Scene::EvaluateLast() {
    if (!node_) return nullptr;
    auto* derived = dynamic_cast<DerivedObject*>(node_->GetObjectRef());
    // When the node's object is not a DerivedObject, evaluation copies the base as Evaluate does.
    if (derived) derived->MoveBaseOnNextEvaluation();
    PolyObject* out = Evaluate();
    // Up to date already: the base object stays as it was.
    if (derived) derived->MoveBaseOnNextEvaluation(false);
    return out;
}

}  // namespace kvhost
