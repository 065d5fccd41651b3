// The Continuity rollout: its options are enabled with "Continuity"; the "Level" priorities apply
// only while continuity is not by group.
#include "ui/DlgControls.h"
#include "ui/DlgProcs.h"

namespace {

enum : int {
    IDC_CONTINUITY = 1015,
    IDC_USE_GROUP = 1033,
    IDC_PROGRESSIVE = 1034,
    IDC_LEVEL_EDIT = 1125,
    IDC_THRESHOLD_SPIN = 1140,
};

}  // namespace

void EnableContinuityControls(HWND hWnd) {
    const bool on = IsChecked(hWnd, IDC_CONTINUITY);
    EnableItem(hWnd, IDC_USE_GROUP, on);
    SpinnerRef(hWnd, IDC_THRESHOLD_SPIN).Enable(on);
    EnableItem(hWnd, IDC_PROGRESSIVE, on);
    EnableCustEdit(hWnd, IDC_LEVEL_EDIT, on && !IsChecked(hWnd, IDC_USE_GROUP));
}

INT_PTR ContinuityDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        EnableContinuityControls(hWnd);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_CONTINUITY: EnableContinuityControls(hWnd); break;
    case IDC_USE_GROUP: EnableCustEdit(hWnd, IDC_LEVEL_EDIT, !IsChecked(hWnd, IDC_USE_GROUP)); break;
    default: break;
    }
    return FALSE;
}
