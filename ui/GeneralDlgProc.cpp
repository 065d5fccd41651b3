// The Parameters rollout: its tool bar of the five mapping tools, the enabling of the edge-centre
// buttons and the weld threshold, offset conversion between edge and map units, the one-shot
// requests and the "Default" reset.
#include "engine/Kelvane.h"
#include "resources/ResourceIds.h"
#include "shell/FrameParams.h"
#include "ui/DlgControls.h"
#include "ui/DlgProcs.h"
#include "ui/EditState.h"
#include "ui/ToolBars.h"
#include "ui/ToolIds.h"

#include <cmath>

namespace {

enum : int {
    IDC_FACE_CENTER = 1007,
    IDC_IMAGE_ASPECT = 1011,
    IDC_EDGE_1 = 1016,
    IDC_EDGE_M = 1017,
    IDC_EDGE_2 = 1018,
    IDC_GET_UV = 1025,
    IDC_EDGE_UNITS = 1026,
    IDC_MAP_UNITS = 1027,
    IDC_WELD = 1028,
    IDC_LOOP = 1031,
    IDC_DEFAULT = 1032,
    IDC_WELD_SPIN = 1136,
};

// "1", "2" and "M" choose an end of the orienting edge, which "Face center" overrides.
void EnableEdgeCenter(HWND hWnd) {
    const bool on = !IsChecked(hWnd, IDC_FACE_CENTER);
    EnableItem(hWnd, IDC_EDGE_1, on);
    EnableItem(hWnd, IDC_EDGE_2, on);
    EnableItem(hWnd, IDC_EDGE_M, on);
}

void EnableWeldThreshold(HWND hWnd) { SpinnerRef(hWnd, IDC_WELD_SPIN).Enable(IsChecked(hWnd, IDC_WELD)); }

// Writes a converted offset unless the conversion gave no finite number (a zero or non-finite
// cached size); the parameter then keeps its value.
void WriteOffset(Kelvane* mod, ParamID id, TimeValue t, float v) {
    if (std::isfinite(v)) mod->pblock->SetValue(id, t, v);
}

// The offsets follow the "Edge"/"Map" choice: edge units are half the projection's size. Only a
// real change of the choice (against the last evaluation's) converts them.
void ConvertOffsets(Kelvane* mod, TimeValue t, bool toEdge) {
    if (!mod->pblock) return;
    if (toEdge && mod->transformType != 0) {
        WriteOffset(mod, PARAM_U_OFFSET, t, mod->uOffset / (mod->width * 0.5f));
        WriteOffset(mod, PARAM_V_OFFSET, t, mod->vOffset / (mod->height * 0.5f));
    } else if (!toEdge && mod->transformType == 0) {
        WriteOffset(mod, PARAM_U_OFFSET, t, mod->width * 0.5f * mod->uOffset);
        WriteOffset(mod, PARAM_V_OFFSET, t, mod->height * 0.5f * mod->vOffset);
    }
}

// "Default": forgets the picks, frames and chains and puts every parameter at its "Default" value.
void ResetToDefault(Kelvane* mod, TimeValue t) {
    mod->frames.clear();
    mod->pickedEdges.clear();
    mod->pickedFaces.clear();
    mod->chains.Clear();
    if (mod->pblock) mod->pblock->ResetAll(TRUE, TRUE);
    mod->SetDefaultParams(t);
    // The check boxes now show the reset values; the controls they enable follow them.
    ApplyRolloutEnabling();
    NotifyChanged(mod);
}

void InitDialog(Kelvane* mod, HWND hWnd) {
    std::vector<ToolBarButton> buttons;
    for (int k = 0; k < 5; ++k) buttons.push_back({BTN_PICK_EDGE + k, k, k + 5});
    BuildToolBar(hWnd, IDC_TOOLBAR, IDB_GENERAL_TOOLS, IDB_GENERAL_TOOLS_MASK, 10, buttons, mod->generalToolImages);
    SpinnerRef weld(hWnd, IDC_WELD_SPIN);
    weld.SetAutoScale();
    weld.SetResetValue(0.1f);
    EnableGeneralControls(hWnd);
}

}  // namespace

void EnableGeneralControls(HWND hWnd) {
    EnableEdgeCenter(hWnd);
    EnableWeldThreshold(hWnd);
}

INT_PTR GeneralDlgProc::DlgProc(TimeValue t, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
    generalRolloutWnd = hWnd;
    if (msg == WM_INITDIALOG) {
        InitDialog(mod, hWnd);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDC_FACE_CENTER: EnableEdgeCenter(hWnd); break;
    case IDC_IMAGE_ASPECT:
        mod->imageAspectRequested = true;
        NotifyChanged(mod);
        break;
    case IDC_GET_UV: mod->ToggleTool(TOOL_GET_UV); break;
    case IDC_EDGE_UNITS:
    case IDC_MAP_UNITS:
        ConvertOffsets(mod, t, id == IDC_EDGE_UNITS);
        NotifyChanged(mod);
        break;
    case IDC_WELD: EnableWeldThreshold(hWnd); break;
    case IDC_LOOP: NotifyChanged(mod); break;
    case IDC_DEFAULT: ResetToDefault(mod, t); break;
    default:
        if (id >= BTN_PICK_EDGE && id <= BTN_SCALE) mod->ToggleTool(TOOL_PICK_EDGE + (id - BTN_PICK_EDGE));
        break;
    }
    return FALSE;
}
