// Opening and closing the modifier for editing, the open rollouts' enabling applied again, and
// switching between its fifteen tools.
#include "engine/Kelvane.h"
#include "sdk/CommandMode.h"
#include "sdk/Gdi.h"
#include "shell/ActionTable.h"
#include "shell/FrameParams.h"
#include "shell/KelvaneClassDesc.h"
#include "ui/ActionCallback.h"
#include "ui/CommandModes.h"
#include "ui/DlgProcs.h"
#include "ui/EditState.h"

// Nothing is set up without a host interface. editIp is stored first, so that ToggleTool,
// ExitTools and CurrentTool work as soon as the tool modes exist.
void Kelvane::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    if (!ip) return;
    editIp = ip;
    const TimeValue t = ip->GetTime();
    NotifyDependents(Interval(t, t), PART_ALL, REFMSG_BEGIN_EDIT);
    NotifyDependents(Interval(t, t), PART_ALL, REFMSG_MOD_DISPLAY_ON);
    SetAFlag(A_MOD_BEING_EDITED);
    GetKelvaneDesc()->BeginEditParams(ip, this, flags, prev);

    // Each of the five parameter maps gets a fresh procedure for this modifier. The host frees it
    // through DeleteThis when its rollout closes.
    ParamBlockDesc2* pbd = GetFrameParamsDesc();
    pbd->SetUserDlgProc(MAP_GENERAL, new GeneralDlgProc(this));
    pbd->SetUserDlgProc(MAP_CHAINS, new ChainsDlgProc(this));
    pbd->SetUserDlgProc(MAP_GROUP, new GroupDlgProc(this));
    pbd->SetUserDlgProc(MAP_CONTINUITY, new ContinuityDlgProc(this));
    pbd->SetUserDlgProc(MAP_TRANSFORM, new TransformDlgProc(this));

    // The callback is owned here until EndEditParams deactivates its table and deletes it.
    actionCallback = new KVActionCB(this);
    if (IActionManager* am = ip->GetActionManager()) am->ActivateActionTable(actionCallback, ACTION_TABLE_ID);

    // The modes are created new on every open. EndEditParams takes them out of the host and
    // deletes them.
    toolModes = CreateToolModes(this, ip);
    // Each opening starts with the Get UV parameter at 0, written at time 0.
    if (pblock) pblock->SetValue(PARAM_GET_UV, 0, 0);
}

void Kelvane::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    if (!ip) return;
    // The table is deactivated before its callback is deleted, so the action manager never keeps a
    // freed callback.
    if (IActionManager* am = ip->GetActionManager()) am->DeactivateActionTable(actionCallback, ACTION_TABLE_ID);
    delete actionCallback;
    actionCallback = nullptr;

    GetKelvaneDesc()->EndEditParams(ip, this, flags, next);

    const TimeValue t = ip->GetTime();
    // The being-edited flag is cleared before the end-of-edit notifications go out.
    ClearAFlag(A_MOD_BEING_EDITED);
    NotifyDependents(Interval(t, t), PART_ALL, REFMSG_END_EDIT);
    NotifyDependents(Interval(t, t), PART_ALL, REFMSG_MOD_DISPLAY_OFF);

    // Taking the current mode out runs its ExitMode; the modes are deleted only once none of
    // them is in the host any more.
    for (CommandMode* mode : toolModes)
        if (mode) ip->DeleteMode(mode);
    // This second pass runs only after every mode has left the host. Each slot is nulled, so
    // CurrentTool and ToggleTool find no stale pointer.
    for (CommandMode*& mode : toolModes) {
        delete mode;
        mode = nullptr;
    }
    // Cleared last: the mode removals above still saw the host interface.
    editIp = nullptr;
}

// Rollouts that are closed have no open map and are skipped. Only the open ones get their rule
// applied.
void ApplyRolloutEnabling() {
    static const struct {
        MapID map;
        void (*enable)(HWND);
    } rules[] = {{MAP_GENERAL, EnableGeneralControls},
                 {MAP_TRANSFORM, EnableTransformControls},
                 {MAP_GROUP, EnableGroupControls},
                 {MAP_CONTINUITY, EnableContinuityControls},
                 {MAP_CHAINS, EnableChainControls}};
    const ParamBlockDesc2* pbd = GetFrameParamsDesc();
    for (const auto& rule : rules)
        if (IParamMap2* map = pbd->GetOpenMap(rule.map)) rule.enable(map->GetHWnd());
}

// A collapse ends whichever tool is active.
void Kelvane::NotifyPostCollapse(INode*, Object*, IDerivedObject*, int) { ExitTools(); }

// If the tool is out of range, its mode is missing or nothing is being edited, the call does
// nothing. Clicking the current tool again ends it; any other tool first ends the current one and
// is then pushed.
void Kelvane::ToggleTool(int tool) {
    if (!editIp || tool < 0 || tool >= TOOL_COUNT || !toolModes[tool]) return;
    CommandMode* mode = toolModes[tool];
    if (editIp->GetCommandMode() == mode) {
        ExitTools();
        return;
    }
    ExitTools();
    // editIp is checked again because ExitTools calls into the host in between.
    if (editIp) editIp->PushCommandMode(mode);
}

// The current mode is read again on each step. When one tool's mode is removed, whatever lies
// below it becomes current, and it is removed too if it is a tool whose turn has not yet passed in
// this order.
void Kelvane::ExitTools() {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    static const int order[] = {TOOL_PICK_EDGE,    TOOL_PICK_FACE,    TOOL_MOVE,         TOOL_ROTATE,
                                TOOL_SCALE,        TOOL_GET_UV,       TOOL_CHAIN,        TOOL_CHAIN_ROTATE,
                                TOOL_CHAIN_MOVE,   TOOL_CHAIN_SCALE,  TOOL_CHAIN_POINT,  TOOL_CHAIN_SELECT,
                                TOOL_CHAIN_FLIP,   TOOL_CHAIN_CUT,    TOOL_CHAIN_JOIN};
    for (int tool : order) {
        if (!editIp) return;
        CommandMode* current = editIp->GetCommandMode();
        if (current && current == toolModes[tool]) editIp->DeleteMode(current);
    }
}

// Returns the ToolId whose mode is current. Returns -1 when nothing is being edited, no mode is
// current, or the current mode is not one of the fifteen.
int Kelvane::CurrentTool() const {
    if (!editIp) return -1;
    CommandMode* current = editIp->GetCommandMode();
    if (!current) return -1;
    for (int tool = 0; tool < TOOL_COUNT; ++tool)
        if (toolModes[tool] == current) return tool;
    return -1;
}
