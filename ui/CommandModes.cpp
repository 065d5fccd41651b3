// The fifteen tools' command modes: their shared answers, and the tool-bar button or parameter
// each one checks while it runs.
#include "ui/CommandModes.h"

#include "engine/Kelvane.h"
#include "shell/FrameParams.h"
#include "sdk/CustomControls.h"
#include "ui/EditState.h"
#include "ui/MouseProcs.h"

namespace {

// The answers every tool's mode shares, around its mouse procedure of type Proc.
template <class Proc>
class ToolCMode : public CommandMode {
public:
    ToolCMode(Kelvane* m, IObjParam* ip) : fgProc(m), mouseProc(m, ip), mod(m) {}
    int Class() override { return MODIFY_COMMAND; }
    int ID() override { return KELVANE_CMODE_ID; }
    MouseCallBack* MouseProc(int* numPoints) override {
        if (numPoints) *numPoints = 1;
        return &mouseProc;
    }
    ChangeForegroundCallback* ChangeFGProc() override { return &fgProc; }
    // Every switch between two of the plug-in's tools changes the foreground.
    BOOL ChangeFG(CommandMode* oldMode) override {
        return oldMode && oldMode->ChangeFGProc() == &fgProc ? FALSE : TRUE;
    }

    ChangeFGObject fgProc;
    Proc mouseProc;
    Kelvane* mod;
};

// Check state of a tool-bar button in a stored rollout window; nothing when the window, the
// tool bar or the button cannot be found.
void MirrorButton(HWND rollout, int toolbarId, int buttonId, BOOL checked) {
    if (!rollout) return;
    ICustToolbar* tb = GetICustToolbar(GetDlgItem(rollout, toolbarId));
    if (!tb) return;
    if (ICustButton* b = tb->GetICustButton(buttonId)) {
        b->SetCheck(checked);
        ReleaseICustButton(b);
    }
    ReleaseICustToolbar(tb);
}

// A mode mirrored in a button of the General rollout's tool bar.
template <class Proc, int Button>
class GeneralBarCMode : public ToolCMode<Proc> {
public:
    using ToolCMode<Proc>::ToolCMode;
    void EnterMode() override { MirrorButton(generalRolloutWnd, IDC_TOOLBAR, Button, TRUE); }
    void ExitMode() override { MirrorButton(generalRolloutWnd, IDC_TOOLBAR, Button, FALSE); }
};

// A mode mirrored in a button of one of the Chains rollout's tool bars.
template <class Proc, int Toolbar, int Button>
class ChainsBarCMode : public ToolCMode<Proc> {
public:
    using ToolCMode<Proc>::ToolCMode;
    void EnterMode() override { MirrorButton(chainsRolloutWnd, Toolbar, Button, TRUE); }
    void ExitMode() override { MirrorButton(chainsRolloutWnd, Toolbar, Button, FALSE); }
};

// A mode mirrored in a check-button parameter, 1 while it runs, written at time 0.
template <class Proc, ParamID Param>
class ParamCMode : public ToolCMode<Proc> {
public:
    using ToolCMode<Proc>::ToolCMode;
    void EnterMode() override { Mirror(1); }
    void ExitMode() override { Mirror(0); }

private:
    void Mirror(int v) {
        if (this->mod && this->mod->pblock) this->mod->pblock->SetValue(Param, 0, v);
    }
};

class PickEdgeCMode : public GeneralBarCMode<PickEdgeMouseProc, BTN_PICK_EDGE> {
    using GeneralBarCMode::GeneralBarCMode;
};
class PickFaceCMode : public GeneralBarCMode<PickFaceMouseProc, BTN_PICK_FACE> {
    using GeneralBarCMode::GeneralBarCMode;
};
class MoveCMode : public GeneralBarCMode<MoveMouseProc, BTN_MOVE> {
    using GeneralBarCMode::GeneralBarCMode;
};
class RotateCMode : public GeneralBarCMode<RotateMouseProc, BTN_ROTATE> {
    using GeneralBarCMode::GeneralBarCMode;
};
class ScaleCMode : public GeneralBarCMode<ScaleMouseProc, BTN_SCALE> {
    using GeneralBarCMode::GeneralBarCMode;
};
class ChainCMode : public ChainsBarCMode<ChainMouseProc, IDC_TOOLBAR, BTN_CHAIN> {
    using ChainsBarCMode::ChainsBarCMode;
};
class ChainRotateCMode : public ChainsBarCMode<ChainRotateMouseProc, IDC_CHAIN_TRANSFORM_TOOLBAR, BTN_CHAIN_ROTATE> {
    using ChainsBarCMode::ChainsBarCMode;
};
class ChainFlipCMode : public ChainsBarCMode<ChainFlipMouseProc, IDC_CHAIN_TRANSFORM_TOOLBAR, BTN_CHAIN_FLIP> {
    using ChainsBarCMode::ChainsBarCMode;
};
class ChainSelectCMode : public ChainsBarCMode<ChainSelectMouseProc, IDC_TOOLBAR, BTN_CHAIN_SELECT> {
    using ChainsBarCMode::ChainsBarCMode;
};
class GetUVCMode : public ParamCMode<GetUVMouseProc, PARAM_GET_UV> {
    using ParamCMode::ParamCMode;
};
class ChainCutCMode : public ParamCMode<ChainCutMouseProc, PARAM_CHAIN_CUT> {
    using ParamCMode::ParamCMode;
};
class ChainJoinCMode : public ParamCMode<ChainJoinMouseProc, PARAM_CHAIN_JOIN> {
    using ParamCMode::ParamCMode;
};
class ChainMoveCMode : public ChainsBarCMode<ChainMoveMouseProc, IDC_CHAIN_TRANSFORM_TOOLBAR, BTN_CHAIN_MOVE> {
    using ChainsBarCMode::ChainsBarCMode;
};
class ChainScaleCMode : public ChainsBarCMode<ChainScaleMouseProc, IDC_CHAIN_TRANSFORM_TOOLBAR, BTN_CHAIN_SCALE> {
    using ChainsBarCMode::ChainsBarCMode;
};
class ChainPointCMode : public ChainsBarCMode<ChainPointMouseProc, IDC_TOOLBAR, BTN_CHAIN_POINT> {
    using ChainsBarCMode::ChainsBarCMode;
};

}  // namespace

std::array<CommandMode*, TOOL_COUNT> CreateToolModes(Kelvane* mod, IObjParam* ip) {
    return {new PickEdgeCMode(mod, ip),    new PickFaceCMode(mod, ip),    new MoveCMode(mod, ip),
            new RotateCMode(mod, ip),      new ScaleCMode(mod, ip),       new ChainCMode(mod, ip),
            new ChainRotateCMode(mod, ip), new ChainFlipCMode(mod, ip),   new ChainSelectCMode(mod, ip),
            new GetUVCMode(mod, ip),       new ChainCutCMode(mod, ip),    new ChainJoinCMode(mod, ip),
            new ChainMoveCMode(mod, ip),   new ChainScaleCMode(mod, ip),  new ChainPointCMode(mod, ip)};
}
