/*
 * Loads the plug-in code linked into the test binary the way a loader would, and builds scenes
 * that evaluate it. EnsurePluginLoaded registers the module's resources and calls DllMain once,
 * and NewModifier and ModScene call it before making any Kelvane. ModScene chains a PolyObject
 * holding a copy of the mesh, a DerivedObject with an optional Kelvane modifier, and a SceneNode,
 * and its destructor tears the scene down through the node. MakeMesh and QuadStrip give meshes two
 * map channels, and QuadStrip numbers its vertices in bottom and top pairs.
 */
#include "support/PluginSupport.h"

#include "sdk/Resources.h"

#include <stdexcept>

extern "C" BOOL DllMain(HINSTANCE, DWORD, LPVOID);
extern "C" const ModuleResources* LibResources();

namespace kvtest {

HINSTANCE EnsurePluginLoaded() {
    // The static is initialised on the first call only, and the resources are registered before
    // DllMain receives their handle.
    static HINSTANCE module = [] {
        HINSTANCE h = RegisterModuleResources(LibResources());
        DllMain(h, DLL_PROCESS_ATTACH, nullptr);
        return h;
    }();
    return module;
}

void ModDeleter::operator()(Kelvane* k) const {
    // References are dropped before the object deletes itself, in the same order as the node's
    // teardown in the destructor.
    k->DeleteAllRefs();
    k->DeleteThis();
}

ModPtr NewModifier() {
    EnsurePluginLoaded();
    return ModPtr(new Kelvane());
}

ModScene::ModScene(const MNMesh& mesh, bool withModifier) {
    EnsurePluginLoaded();
    base = new PolyObject();
    base->mm = mesh;
    derived = new kvhost::DerivedObject(base);
    if (withModifier) {
        mod = new Kelvane();
        derived->AddModifier(mod);
    }
    node = new kvhost::SceneNode("test", derived);
}

Object* ModScene::Reevaluate() {
    // The node evaluates lazily: without a change message it would hand back its last result.
    if (mod) mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    else base->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    // The node's evaluation at time 0 is returned without a type check, unlike Evaluate.
    return node->EvalWorldState(0).obj;
}

ModScene::~ModScene() {
    node->DeleteAllRefs();
    node->DeleteThis();
}

MNMesh& ModScene::Evaluate(TimeValue t) {
    auto* poly = dynamic_cast<PolyObject*>(node->EvalWorldState(t).obj);
    // The cast gives null when the evaluation is not a PolyObject, which then becomes an
    // exception.
    if (!poly) throw std::runtime_error("evaluation gave no poly object");
    return poly->GetMesh();
}

MNMesh MakeMesh(const std::vector<Point3>& points, const std::vector<std::vector<int>>& faces) {
    MNMesh m;
    MeshBuildError err;
    if (!m.Build(points, faces, &err)) throw std::runtime_error("bad test mesh: " + err.message);
    // Channels 0 and 1 exist on every mesh made here.
    m.SetMapNum(2);
    return m;
}

MNMesh QuadStrip(int n) {
    std::vector<Point3> pts;
    for (int i = 0; i <= n; ++i) {
        pts.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        pts.emplace_back(static_cast<float>(i), 1.0f, 0.0f);
    }
    std::vector<std::vector<int>> faces;
    // Vertex 2i lies at (i, 0) and vertex 2i + 1 at (i, 1); with n = 2 the faces are {0, 2, 3, 1}
    // and {2, 4, 5, 3}, counter-clockwise seen from +z.
    for (int i = 0; i < n; ++i) faces.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    return MakeMesh(pts, faces);
}

}  // namespace kvtest
