// The Chains rollout: its two tool bars of chain tools, the enabling of every chain control by
// "On", and the one-shot chain commands, each followed by a new evaluation and a redraw.
#include "engine/Kelvane.h"
#include "resources/ResourceIds.h"
#include "ui/DlgControls.h"
#include "ui/DlgProcs.h"
#include "ui/EditState.h"
#include "ui/ToolBars.h"
#include "ui/ToolIds.h"

#include <cmath>
#include <limits>

namespace {

// These are compared with the low word of WM_COMMAND's wParam and passed to the dialog helpers, so
// each must equal its control's id in the rollout.
enum : int {
    IDC_ON = 1028,
    IDC_APPLY_NEXT = 1030,
    IDC_DELETE_ALL = 1032,
    IDC_DELETE_ACTIVE = 1033,
    IDC_LOOP = 1034,
    IDC_RING = 1035,
    IDC_GROW = 1036,
    IDC_REVERSE = 1037,
    IDC_MOVE_FRONT = 1038,
    IDC_MOVE_BACK = 1039,
    IDC_RESET = 1040,
    IDC_CUT = 1041,
    IDC_JOIN = 1042,
    IDC_SELECT_PREV = 1043,
    IDC_SELECT_NEXT = 1044,
    IDC_INCREMENT = 1045,
    IDC_LEVELS_SPIN = 1048,
    IDC_DECREMENT = 1049,
};

void InitDialog(Kelvane* mod, HWND hWnd) {
    BuildToolBar(hWnd, IDC_TOOLBAR, IDB_CHAIN_TOOLS, IDB_CHAIN_TOOLS_MASK, 8,
                 {{BTN_CHAIN_SELECT, 0, 3}, {BTN_CHAIN, 1, 4}, {BTN_CHAIN_POINT, 2, 5}}, mod->chainToolImages);
    BuildToolBar(hWnd, IDC_CHAIN_TRANSFORM_TOOLBAR, IDB_CHAIN_TRANSFORM, IDB_CHAIN_TRANSFORM_MASK, 8,
                 {{BTN_CHAIN_MOVE, 0, 4}, {BTN_CHAIN_ROTATE, 1, 5}, {BTN_CHAIN_SCALE, 2, 6}, {BTN_CHAIN_FLIP, 3, 7}},
                 mod->chainTransformImages);
    EnableChainControls(hWnd);
}

// A spinner's value truncated toward zero, kept within int.
int TruncateToInt(float v) {
    // NaN gives 0, since casting NaN to int has no defined result.
    if (std::isnan(v)) return 0;
    // 2147483520 is the largest float below 2^31, so anything from it up clamps to INT_MAX; 3e9
    // gives 2147483647. -2147483648 is INT_MIN itself, and in between the cast truncates, so -2.7
    // gives -2.
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The tool a tool-bar button starts, or -1.
int ToolOfButton(int id) {
    // Cut and join are not here, because DlgProc toggles them before this lookup.
    switch (id) {
    case BTN_CHAIN: return TOOL_CHAIN;
    case BTN_CHAIN_SELECT: return TOOL_CHAIN_SELECT;
    case BTN_CHAIN_POINT: return TOOL_CHAIN_POINT;
    case BTN_CHAIN_MOVE: return TOOL_CHAIN_MOVE;
    case BTN_CHAIN_ROTATE: return TOOL_CHAIN_ROTATE;
    case BTN_CHAIN_SCALE: return TOOL_CHAIN_SCALE;
    case BTN_CHAIN_FLIP: return TOOL_CHAIN_FLIP;
    default: return -1;
    }
}

// Runs a chain command; false when it changed nothing and asks for no evaluation.
bool RunChainCommand(Kelvane* mod, HWND hWnd, int id) {
    ChainList& chains = mod->chains;
    // The active index and the Shift state are read once, before the switch, and serve every
    // command below.
    const int active = chains.FindFlaggedIndex(CHAIN_ACTIVE);
    const int count = chains.Count();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (id) {
    case IDC_DELETE_ALL:
        chains.Clear();
        mod->ExitTools();
        return true;
    case IDC_DELETE_ACTIVE:
        // After deleting chain 2, chain 1 becomes active; deleting chain 0 asks Activate for index
        // -1.
        if (active < 0) return false;
        chains.DeleteChain(active);
        chains.Activate(active - 1, CHAIN_ACTIVE);
        return true;
    case IDC_LOOP: {
        const SpinnerRef levels(hWnd, IDC_LEVELS_SPIN);
        // Without the levels spinner, nothing changes and no evaluation follows. Otherwise its
        // value, truncated, is the extension.
        if (!levels.get()) return false;
        mod->ExtendActiveChain(TruncateToInt(levels.get()->GetFVal()));
        return true;
    }
    case IDC_RING: mod->RingActiveChain(); return true;
    case IDC_GROW: mod->GrowActiveChain(); return true;
    case IDC_REVERSE: {
        // Reversing needs an active chain; without one nothing changes.
        Chain* chain = chains.FindFlagged(CHAIN_ACTIVE);
        if (!chain) return false;
        chain->Reverse(mod->cachedMesh);
        return true;
    }
    // With chain 2 of 5 active, front moves it to 3 and back moves it to 1; with Shift they pass 5
    // or 0.
    case IDC_MOVE_FRONT: chains.MoveChain(active, shift ? count : active + 1); return true;
    case IDC_MOVE_BACK: chains.MoveChain(active, shift ? 0 : active - 1); return true;
    case IDC_RESET:
        mod->ExitTools();
        chains.ResetTransforms();
        return true;
    // Previous and next step by one from the active index, or with Shift ask for 0 or count.
    case IDC_SELECT_PREV: chains.Activate(shift ? 0 : active - 1, CHAIN_ACTIVE); return true;
    case IDC_SELECT_NEXT: chains.Activate(shift ? count : active + 1, CHAIN_ACTIVE); return true;
    // The increment and decrement buttons use the modifier's chainLevel, not the spinner.
    case IDC_INCREMENT: mod->ExtendActiveChain(mod->chainLevel); return true;
    case IDC_DECREMENT: mod->ShortenActiveChain(mod->chainLevel); return true;
    default: return false;
    }
}

}  // namespace

void EnableChainControls(HWND hWnd) {
    const bool on = IsChecked(hWnd, IDC_ON);
    // The levels spinner is not a plain item and is enabled through its own reference below.
    static const int items[] = {IDC_TOOLBAR,     IDC_CHAIN_TRANSFORM_TOOLBAR, IDC_APPLY_NEXT, IDC_LOOP,
                                IDC_RING,        IDC_DELETE_ACTIVE,           IDC_DELETE_ALL, IDC_SELECT_PREV,
                                IDC_SELECT_NEXT, IDC_CUT,                     IDC_JOIN,       IDC_MOVE_FRONT,
                                IDC_MOVE_BACK,   IDC_GROW,                    IDC_RESET,      IDC_INCREMENT,
                                IDC_DECREMENT,   IDC_REVERSE};
    for (int id : items) EnableItem(hWnd, id, on);
    SpinnerRef(hWnd, IDC_LEVELS_SPIN).Enable(on);
}

INT_PTR ChainsDlgProc::DlgProc(TimeValue t, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
    // Stored on every message before any filtering, so the command modes can find this rollout's
    // tool bars when they check or clear a button.
    chainsRolloutWnd = hWnd;
    if (msg == WM_INITDIALOG) {
        InitDialog(mod, hWnd);
        return TRUE;
    }
    // Only initialisation and commands are handled; every other message answers FALSE.
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDC_ON:
        EnableChainControls(hWnd);
        // Switching On also ends whatever tool is running.
        mod->ExitTools();
        return FALSE;
    case IDC_CUT: mod->ToggleTool(TOOL_CHAIN_CUT); return FALSE;
    case IDC_JOIN: mod->ToggleTool(TOOL_CHAIN_JOIN); return FALSE;
    default: break;
    }
    // Tool buttons toggle their tool and return before the commands, so they ask for no evaluation
    // here.
    if (const int tool = ToolOfButton(id); tool >= 0) {
        mod->ToggleTool(tool);
        return FALSE;
    }
    // Dependents are told and the views redrawn only when the command reports a change; the redraw
    // uses the dialog's time t and needs an edit interface.
    if (RunChainCommand(mod, hWnd, id)) {
        mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        if (editIp) editIp->RedrawViews(t, REDRAW_NORMAL);
    }
    return FALSE;
}
