// Test support for the plug-in code linked into the test binary: loading it as the host would,
// and a small scene that evaluates one modifier on a mesh.
#pragma once
#include "engine/Kelvane.h"
#include "host/CoreInterface.h"
#include "host/DerivedObject.h"
#include "host/SceneNode.h"

#include <memory>
#include <vector>

namespace kvtest {

// Registers the plug-in's resources and calls its DllMain once, as the loader does.
HINSTANCE EnsurePluginLoaded();

// A modifier outside any scene, deleted with its block.
struct ModDeleter {
    void operator()(Kelvane* k) const;
};
using ModPtr = std::unique_ptr<Kelvane, ModDeleter>;
ModPtr NewModifier();

// A node with a poly object under one Kelvane modifier (or, without one, under an empty stack:
// an evaluation is then the host's copy of the object alone).
class ModScene {
public:
    explicit ModScene(const MNMesh& mesh, bool withModifier = true);
    ~ModScene();
    ModScene(const ModScene&) = delete;
    ModScene& operator=(const ModScene&) = delete;

    // The evaluated mesh at time t (evaluating when out of date).
    MNMesh& Evaluate(TimeValue t = 0);
    // Marks the pipeline out of date and evaluates it at time 0; answers the evaluated object.
    Object* Reevaluate();
    IParamBlock2& Block() { return *mod->pblock; }

    kvhost::CoreInterface core;
    Kelvane* mod = nullptr;  // null without a modifier
    PolyObject* base = nullptr;
    kvhost::DerivedObject* derived = nullptr;
    kvhost::SceneNode* node = nullptr;
};

// Mesh from corner lists (must be valid).
MNMesh MakeMesh(const std::vector<Point3>& points, const std::vector<std::vector<int>>& faces);
// A row of n unit quads along x (2n + 2 vertices).
MNMesh QuadStrip(int n);

}  // namespace kvtest
