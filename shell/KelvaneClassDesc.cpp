/*
 * Out-of-line members of the class descriptor: creating the modifier, names read from the
 * library's string table, the action table and the module handle.
 */
#include "shell/KelvaneClassDesc.h"

#include "engine/Kelvane.h"
#include "resources/ResourceIds.h"
#include "shell/ActionTable.h"
#include "shell/Library.h"

#include <new>

KelvaneClassDesc::~KelvaneClassDesc() = default;

// The nothrow form gives the host null instead of an exception when the allocation fails.
Animatable* KelvaneClassDesc::Create(BOOL) { return new (std::nothrow) Kelvane(); }

const char* KelvaneClassDesc::ClassName() { return GetString(IDS_CLASS_NAME); }

// The category is string 8, the text that also names the pick-face action.
const char* KelvaneClassDesc::Category() { return GetString(IDS_PICK_FACE); }

ActionTable* KelvaneClassDesc::GetActionTable(int) { return CreateActionTable(); }

HINSTANCE KelvaneClassDesc::HInstance() { return hInstance; }
