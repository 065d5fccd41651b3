// Key presses through the action manager: the first active table whose accelerator matches the
// virtual key and the Shift/Ctrl/Alt state exactly runs its action.
#pragma once
#include "host/editing/EditingRuntime.h"
#include "sdk/Actions.h"

#include <memory>
#include <vector>

namespace kvhost {

using ActionTables = std::vector<std::unique_ptr<ActionTable>>;

// Answers whether an action ran.
bool DispatchKey(const ActionTables& tables, const ActionManager& actions, int vk, HeldKeys keys);
// Whether one of the tables is active.
bool AnyTableActive(const ActionTables& tables, const ActionManager& actions);

}  // namespace kvhost
