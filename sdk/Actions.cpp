/*
 * Builds action tables from a module's string resources and a default accelerator table, and keeps
 * the manager's record of registered contexts and active tables. The constructor resolves the
 * three texts of each description with LoadText and gives each action every accelerator whose
 * command equals its id; FindCommandForKey later searches those keys. The manager keeps contexts
 * and active tables in plain vectors searched linearly, so activating an id that is already active
 * replaces its callback instead of adding a second entry.
 */
#include "Actions.h"

#include "Resources.h"

#include <algorithm>

namespace {

// Answers an empty string when the resource is missing or empty; LoadStringA cuts longer texts to
// the buffer.
std::string LoadText(HINSTANCE module, int id) {
    char buf[256];
    return LoadStringA(module, static_cast<UINT>(id), buf, sizeof buf) > 0 ? std::string(buf) : std::string();
}

}  // namespace

ActionTable::ActionTable(ActionTableId id, ActionContextId contextId, const MSTR& name, HACCEL hDefaults, int numIds,
                         const ActionDescription* ops, HINSTANCE hInst)
    : id_(id), context_(contextId), name_(name) {
    // The first call, with a null buffer, only counts the entries, so the vector is sized before
    // the second call fills it.
    std::vector<ACCEL> accels(static_cast<size_t>(CopyAcceleratorTableA(hDefaults, nullptr, 0)));
    if (!accels.empty()) CopyAcceleratorTableA(hDefaults, accels.data(), static_cast<int>(accels.size()));
    for (int i = 0; ops && i < numIds; ++i) {
        ActionItem item;
        item.id = ops[i].mCmdID;
        item.description = LoadText(hInst, ops[i].mDescriptionResourceID);
        item.shortName = LoadText(hInst, ops[i].mShortNameResourceID);
        item.category = LoadText(hInst, ops[i].mCategoryResourceID);
        for (const ACCEL& a : accels)
            if (a.cmd == item.id) item.keys.push_back(a);
        items_.push_back(std::move(item));
    }
}

ActionTable::~ActionTable() = default;

int ActionTable::FindCommandForKey(WORD key, BYTE modifiers) const {
    // Only the three modifier bits are compared, and they must match exactly, so Ctrl+Shift+A does
    // not find a key bound to Ctrl+A; only virtual-key accelerators can match.
    const BYTE mods = modifiers & (FSHIFT | FCONTROL | FALT);
    for (const ActionItem& item : items_)
        for (const ACCEL& a : item.keys)
            if ((a.fVirt & FVIRTKEY) && a.key == key && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == mods) return item.id;
    return -1;
}

BOOL ActionManager::RegisterActionContext(ActionContextId id, const char* name) {
    for (const auto& c : contexts_)
        if (c.first == id) return FALSE;
    contexts_.emplace_back(id, name ? name : "");
    return TRUE;
}

BOOL ActionManager::ActivateActionTable(ActionCallback* cb, ActionTableId id) {
    for (auto& a : active_)
        if (a.first == id) {
            a.second = cb;
            return TRUE;
        }
    active_.emplace_back(id, cb);
    return TRUE;
}

BOOL ActionManager::DeactivateActionTable(ActionCallback* cb, ActionTableId id) {
    const auto before = active_.size();
    // A null callback removes the table whatever callback activated it.
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [&](const auto& a) { return a.first == id && (a.second == cb || !cb); }),
                  active_.end());
    return active_.size() != before ? TRUE : FALSE;
}

const char* ActionManager::FindContext(ActionContextId id) const {
    for (const auto& c : contexts_)
        if (c.first == id) return c.second.c_str();
    return nullptr;
}

ActionCallback* ActionManager::ActiveCallback(ActionTableId id) const {
    for (const auto& a : active_)
        if (a.first == id) return a.second;
    return nullptr;
}
