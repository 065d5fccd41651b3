/*
 * Builds a timing scene: loads the plug-in's code in-process once, then stacks a copy of the mesh
 * in a poly object, an optional Kelvane modifier, a derived object and a node. Reevaluate sends a
 * change message from the top of the stack before each evaluation.
 */
#include "bench/BenchScene.h"

#include "sdk/Resources.h"

extern "C" BOOL DllMain(HINSTANCE, DWORD, LPVOID);
extern "C" const ModuleResources* LibResources();

namespace kvbench {

HINSTANCE EnsurePluginLoaded() {
    // The static initializer runs once per process; DllMain gets the handle that registration
    // answers, so registration must come first.
    static HINSTANCE module = [] {
        HINSTANCE h = RegisterModuleResources(LibResources());
        DllMain(h, DLL_PROCESS_ATTACH, nullptr);
        return h;
    }();
    return module;
}

BenchScene::BenchScene(const MNMesh& mesh, bool withModifier) {
    EnsurePluginLoaded();
    base = new PolyObject();
    base->mm = mesh;
    derived = new kvhost::DerivedObject(base);
    if (withModifier) {
        mod = new Kelvane();
        derived->AddModifier(mod);
    }
    node = new kvhost::SceneNode("bench", derived);
}

BenchScene::~BenchScene() {
    node->DeleteAllRefs();
    node->DeleteThis();
}

Object* BenchScene::Reevaluate() {
    // The node evaluates lazily: without a change message it would hand back its last result.
    if (mod) mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    else base->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return node->EvalWorldState(0).obj;
}

}  // namespace kvbench
