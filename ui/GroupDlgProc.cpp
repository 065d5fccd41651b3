// The Group rollout: each grouping criterion's threshold or kind is enabled with its check box.
#include "ui/DlgControls.h"
#include "ui/DlgProcs.h"

namespace {

enum : int {
    IDC_BY_PARALLEL = 1008,
    IDC_BY_FACES = 1012,
    IDC_BY_SMOOTH = 1022,
    IDC_EQUALS = 1023,
    IDC_DIFFERENCE = 1024,
    IDC_TRSH_SPIN = 1127,
    IDC_TRSH_FACE_SPIN = 1129,
};

// Equals and Difference are enabled only while grouping by smoothing is checked.
void EnableSmoothKind(HWND hWnd) {
    const bool on = IsChecked(hWnd, IDC_BY_SMOOTH);
    EnableItem(hWnd, IDC_EQUALS, on);
    EnableItem(hWnd, IDC_DIFFERENCE, on);
}

}  // namespace

// Each threshold spinner follows its own criterion's check box.
void EnableGroupControls(HWND hWnd) {
    EnableSmoothKind(hWnd);
    SpinnerRef(hWnd, IDC_TRSH_SPIN).Enable(IsChecked(hWnd, IDC_BY_PARALLEL));
    SpinnerRef(hWnd, IDC_TRSH_FACE_SPIN).Enable(IsChecked(hWnd, IDC_BY_FACES));
}

INT_PTR GroupDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
    // Both spinners are taken on every message and given back when the procedure returns. During
    // initialisation EnableGroupControls takes them a second time.
    const SpinnerRef trsh(hWnd, IDC_TRSH_SPIN);
    const SpinnerRef trshFace(hWnd, IDC_TRSH_FACE_SPIN);
    if (msg == WM_INITDIALOG) {
        EnableGroupControls(hWnd);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    // Each click re-enables only the control of the criterion that was clicked.
    case IDC_BY_PARALLEL: trsh.Enable(IsChecked(hWnd, IDC_BY_PARALLEL)); break;
    case IDC_BY_FACES: trshFace.Enable(IsChecked(hWnd, IDC_BY_FACES)); break;
    case IDC_BY_SMOOTH: EnableSmoothKind(hWnd); break;
    default: break;
    }
    return FALSE;
}
