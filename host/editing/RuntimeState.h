// Inside the editing runtime: the parts it is made of.
#pragma once
#include "host/editing/ChangeWatcher.h"
#include "host/editing/EditingRuntime.h"
#include "host/editing/KeyDispatch.h"
#include "host/editing/ModeStack.h"
#include "host/editing/RolloutPanel.h"
#include "host/editing/ViewportWindow.h"

#include <array>
#include <memory>
#include <optional>

namespace kvhost {

struct EditingRuntime::Impl {
    kvhost::ModeStack modes;
    RolloutPanel panel;
    std::array<std::unique_ptr<kvhost::ViewportWindow>, 4> viewports;
    int active = 0;
    std::optional<float> snapDegrees;
    std::unique_ptr<ChangeWatcher> watcher;
    bool open = false;
    bool collapsed = false;
    bool redrawAsked = true;  // the viewports are drawn once at the start
    int redraws = 0;
    // The plug-in's action tables, asked for once; the host owns them.
    ActionTables tables;
    // The modifier stack taken off the node by a collapse; kept until the runtime goes.
    ReferenceTarget* collapsedPipeline = nullptr;
};

// Holds keys for the message being dispatched; lets them go afterwards.
class KeysHeld {
public:
    explicit KeysHeld(HeldKeys keys);
    ~KeysHeld();
    KeysHeld(const KeysHeld&) = delete;
    KeysHeld& operator=(const KeysHeld&) = delete;
};

}  // namespace kvhost
