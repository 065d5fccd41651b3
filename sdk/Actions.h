// Keyboard action tables: actions described by string resources of a module, bound to keys by an
// accelerator table; the action manager registers contexts and activates tables with a callback.
#pragma once
#include "Animatable.h"

#include <string>
#include <vector>

using ActionTableId = DWORD;
using ActionContextId = DWORD;

struct ActionDescription {
    int mCmdID;
    int mDescriptionResourceID;
    int mShortNameResourceID;
    int mCategoryResourceID;
};

// One action of a table with its texts resolved and its keys.
class ActionItem {
public:
    int GetId() const { return id; }
    int id = 0;
    std::string description, shortName, category;
    std::vector<ACCEL> keys;
};

class ActionTable {
public:
    // Texts are loaded from hInst's string table by the ids of each description; the keys come
    // from the accelerator table hDefaults (which may be null).
    ActionTable(ActionTableId id, ActionContextId contextId, const MSTR& name, HACCEL hDefaults, int numIds,
                const ActionDescription* ops, HINSTANCE hInst);
    virtual ~ActionTable();
    ActionTableId GetId() const { return id_; }
    ActionContextId GetContextId() const { return context_; }
    const MSTR& GetName() const { return name_; }
    int Count() const { return static_cast<int>(items_.size()); }
    const ActionItem* GetAction(int i) const { return i >= 0 && i < Count() ? &items_[i] : nullptr; }
    // The action bound to a key with these modifier bits (FSHIFT, FCONTROL, FALT), or -1.
    int FindCommandForKey(WORD key, BYTE modifiers) const;

private:
    ActionTableId id_;
    ActionContextId context_;
    MSTR name_;
    std::vector<ActionItem> items_;
};

class ActionCallback {
public:
    virtual ~ActionCallback() = default;
    virtual BOOL ExecuteAction(int id) = 0;
};

class IActionManager {
public:
    virtual ~IActionManager() = default;
    virtual BOOL RegisterActionContext(ActionContextId id, const char* name) = 0;
    virtual BOOL ActivateActionTable(ActionCallback* cb, ActionTableId id) = 0;
    virtual BOOL DeactivateActionTable(ActionCallback* cb, ActionTableId id) = 0;
};

// The action manager of this SDK: remembers registered contexts and which tables are active.
class ActionManager : public IActionManager {
public:
    BOOL RegisterActionContext(ActionContextId id, const char* name) override;
    BOOL ActivateActionTable(ActionCallback* cb, ActionTableId id) override;
    BOOL DeactivateActionTable(ActionCallback* cb, ActionTableId id) override;
    // Name of a registered context, or null.
    const char* FindContext(ActionContextId id) const;
    // Callback of an active table, or null.
    ActionCallback* ActiveCallback(ActionTableId id) const;

private:
    std::vector<std::pair<ActionContextId, std::string>> contexts_;
    std::vector<std::pair<ActionTableId, ActionCallback*>> active_;
};
