// The keyboard action table: five actions on the keys 1 to 5 that switch the mapping tools.
#pragma once
#include "sdk/Actions.h"

constexpr ActionTableId ACTION_TABLE_ID = 0x7ED73CB6;

enum ActionId {
    ACTION_PICK_EDGE = 40001,
    ACTION_PICK_FACE = 40002,
    ACTION_MOVE = 40003,
    ACTION_ROTATE = 40004,
    ACTION_SCALE = 40005,
};

// A new table for the host (which owns it), or null when it cannot be allocated. The action
// context is registered with the host in either case.
ActionTable* CreateActionTable();
