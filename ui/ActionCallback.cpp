// Keys 1 to 5 of the action table: each toggles one of the five mapping tools.
#include "ui/ActionCallback.h"

#include "engine/Kelvane.h"
#include "shell/ActionTable.h"
#include "ui/ToolIds.h"

BOOL KVActionCB::ExecuteAction(int id) {
    switch (id) {
    case ACTION_PICK_EDGE: mod->ToggleTool(TOOL_PICK_EDGE); return TRUE;
    case ACTION_PICK_FACE: mod->ToggleTool(TOOL_PICK_FACE); return TRUE;
    case ACTION_MOVE: mod->ToggleTool(TOOL_MOVE); return TRUE;
    case ACTION_ROTATE: mod->ToggleTool(TOOL_ROTATE); return TRUE;
    case ACTION_SCALE: mod->ToggleTool(TOOL_SCALE); return TRUE;
    default: return FALSE;
    }
}
