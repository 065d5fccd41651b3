// Small helpers the rollout procedures share: check state and enabling of dialog items, spinners
// and edit fields taken and given back around one message, and the change notification.
#pragma once
#include "sdk/CustomControls.h"

class Kelvane;

inline bool IsChecked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
inline void EnableItem(HWND dlg, int id, bool enable) { EnableWindow(GetDlgItem(dlg, id), enable ? TRUE : FALSE); }

// A dialog item's spinner interface, given back when this goes out of scope; calls on a missing
// spinner do nothing.
class SpinnerRef {
public:
    SpinnerRef(HWND dlg, int id) : s_(GetISpinner(GetDlgItem(dlg, id))) {}
    ~SpinnerRef() {
        if (s_) ReleaseISpinner(s_);
    }
    SpinnerRef(const SpinnerRef&) = delete;
    SpinnerRef& operator=(const SpinnerRef&) = delete;
    ISpinnerControl* get() const { return s_; }
    void Enable(bool on) const {
        if (s_) s_->Enable(on ? TRUE : FALSE);
    }
    void SetAutoScale() const {
        if (s_) s_->SetAutoScale(TRUE);
    }
    void SetResetValue(float v) const {
        if (s_) s_->SetResetValue(v);
    }

private:
    ISpinnerControl* s_;
};

// Enables or disables a dialog item's edit field through its interface.
void EnableCustEdit(HWND dlg, int id, bool enable);

// Tells the modifier's dependents that it changed, so that the host evaluates it again.
void NotifyChanged(Kelvane* mod);
