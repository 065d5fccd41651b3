// Accelerator matching of key presses.
#include "host/editing/KeyDispatch.h"

namespace kvhost {

// Key codes outside 0..0xFFFF would not fit the WORD the tables look up, so they match nothing and
// run no action.
bool DispatchKey(const ActionTables& tables, const ActionManager& actions, int vk, HeldKeys keys) {
    if (vk < 0 || vk > 0xFFFF) return false;
    const BYTE mods = static_cast<BYTE>((keys.shift ? FSHIFT : 0) | (keys.ctrl ? FCONTROL : 0) | (keys.alt ? FALT : 0));
    // Tables are tried in vector order; a table with no active callback is skipped, and a match
    // whose action declines to run lets the later tables try the same key.
    for (const auto& table : tables) {
        ActionCallback* cb = actions.ActiveCallback(table->GetId());
        if (!cb) continue;
        const int cmd = table->FindCommandForKey(static_cast<WORD>(vk), mods);
        if (cmd >= 0 && cb->ExecuteAction(cmd)) return true;
    }
    return false;
}

bool AnyTableActive(const ActionTables& tables, const ActionManager& actions) {
    for (const auto& table : tables)
        if (actions.ActiveCallback(table->GetId())) return true;
    return false;
}

}  // namespace kvhost
