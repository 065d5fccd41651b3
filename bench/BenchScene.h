// A scene for timing evaluations: the plug-in's code loaded as the host's loader does it, and a
// node with a poly object under one Kelvane modifier (or under no modifier, for the host's own
// share of an evaluation).
#pragma once
#include "engine/Kelvane.h"
#include "host/CoreInterface.h"
#include "host/DerivedObject.h"
#include "host/SceneNode.h"

namespace kvbench {

// Registers the plug-in's resources and calls its DllMain once.
HINSTANCE EnsurePluginLoaded();

class BenchScene {
public:
    // withModifier false leaves the stack empty: an evaluation is then the host's copy of the
    // base object and nothing else.
    explicit BenchScene(const MNMesh& mesh, bool withModifier = true);
    ~BenchScene();
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    // Marks the pipeline out of date and evaluates it at time 0. Answers the evaluated object.
    Object* Reevaluate();

    kvhost::CoreInterface core;
    Kelvane* mod = nullptr;  // null without a modifier
    PolyObject* base = nullptr;
    kvhost::DerivedObject* derived = nullptr;
    kvhost::SceneNode* node = nullptr;
};

}  // namespace kvbench
