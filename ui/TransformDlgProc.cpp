// The Transform rollout: spinner set-up, the enabling of the size spinners by "Fit" and "Aspt:",
// and the size requests.
#include "engine/Kelvane.h"
#include "ui/DlgControls.h"
#include "ui/DlgProcs.h"

namespace {

enum : int {
    IDC_FIT = 1006,
    IDC_SIZE_FROM_FIT = 1009,
    IDC_ASPECT = 1010,
    IDC_AUTO_WIDTH = 1011,
    IDC_FIT_WIDTH = 1013,
    IDC_FIT_HEIGHT = 1014,
    IDC_WIDTH_SPIN = 1103,
    IDC_HEIGHT_SPIN = 1105,
    IDC_LENGTH_SPIN = 1107,
    IDC_UTILE_SPIN = 1109,
    IDC_VTILE_SPIN = 1111,
    IDC_WTILE_SPIN = 1113,
    IDC_UOFFSET_SPIN = 1115,
    IDC_VOFFSET_SPIN = 1117,
    IDC_WOFFSET_SPIN = 1119,
    IDC_ANGLE_SPIN = 1124,
    IDC_KPROP_SPIN = 1131,
};

// The size spinners, taken for one message.
struct SizeSpinners {
    // The refs are taken by item id for each message, so nothing is kept between messages.
    explicit SizeSpinners(HWND hWnd)
        : width(hWnd, IDC_WIDTH_SPIN), height(hWnd, IDC_HEIGHT_SPIN), length(hWnd, IDC_LENGTH_SPIN),
          aspect(hWnd, IDC_KPROP_SPIN) {}
    SpinnerRef width, height, length, aspect;
};

// "Fit" sizes the projection itself; "Aspt:" derives the height from the width and the aspect.
void EnableSize(HWND hWnd, const SizeSpinners& s) {
    // There are three states. With Fit checked, the sizes are off and the aspect follows "Aspt:".
    // With only "Aspt:" checked, width and aspect are on and height and length off. With neither,
    // the three sizes are on and the aspect is off.
    const bool fit = IsChecked(hWnd, IDC_FIT);
    const bool aspect = IsChecked(hWnd, IDC_ASPECT);
    if (fit) {
        s.width.Enable(false);
        s.height.Enable(false);
        s.length.Enable(false);
        s.aspect.Enable(aspect);
    } else if (aspect) {
        s.aspect.Enable(true);
        s.width.Enable(true);
        s.height.Enable(false);
        s.length.Enable(false);
    } else {
        s.aspect.Enable(false);
        s.width.Enable(true);
        s.height.Enable(true);
        s.length.Enable(true);
    }
}

void InitDialog(HWND hWnd, const SizeSpinners& s) {
    // The reset values are 10 for the three sizes and 1 for the aspect and the tiles; angle, sizes
    // and offsets are set to auto-scale. EnableSize runs last, so the enabling matches the check
    // boxes the dialog opens with.
    SpinnerRef(hWnd, IDC_ANGLE_SPIN).SetAutoScale();
    for (const SpinnerRef* size : {&s.width, &s.height, &s.length}) {
        size->SetResetValue(10.0f);
        size->SetAutoScale();
    }
    s.aspect.SetResetValue(1.0f);
    for (int id : {IDC_UTILE_SPIN, IDC_VTILE_SPIN, IDC_WTILE_SPIN}) SpinnerRef(hWnd, id).SetResetValue(1.0f);
    for (int id : {IDC_UOFFSET_SPIN, IDC_VOFFSET_SPIN, IDC_WOFFSET_SPIN}) SpinnerRef(hWnd, id).SetAutoScale();
    EnableSize(hWnd, s);
}

}  // namespace

void EnableTransformControls(HWND hWnd) { EnableSize(hWnd, SizeSpinners(hWnd)); }

INT_PTR TransformDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
    // The spinners are taken before the message is looked at, so every message builds the four
    // refs, even one answered FALSE at once.
    const SizeSpinners s(hWnd);
    if (msg == WM_INITDIALOG) {
        InitDialog(hWnd, s);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_FIT:
    case IDC_ASPECT:
        // Either check box changes which sizes can be edited, so the enabling is redone before the
        // modifier is told of the change.
        EnableSize(hWnd, s);
        NotifyChanged(mod);
        break;
    case IDC_SIZE_FROM_FIT:
        if (IsChecked(hWnd, IDC_FIT)) {
            // With Fit on, only a flag is set on the modifier; the NotifyChanged below follows in
            // both branches.
            mod->setSizeFromFitRequested = true;
        } else {
            // Through the spinners, so that the rollout's map stores 10 in the three sizes.
            for (const SpinnerRef* size : {&s.width, &s.height, &s.length})
                if (size->get()) size->get()->SetValue(10.0f, TRUE);
        }
        NotifyChanged(mod);
        break;
    case IDC_AUTO_WIDTH: NotifyChanged(mod); break;
    case IDC_FIT_WIDTH:
        mod->fitWidthRequested = true;
        NotifyChanged(mod);
        break;
    case IDC_FIT_HEIGHT:
        mod->fitHeightRequested = true;
        NotifyChanged(mod);
        break;
    default: break;
    }
    // Handled commands still answer FALSE, as does every message except WM_INITDIALOG.
    return FALSE;
}
