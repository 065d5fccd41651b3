// Spinners: a value with limits, scale, auto scale and reset value, shown in a linked edit field;
// a change made with notify tells the dialog (CC_SPINNER_CHANGE).
#include "CustomControlState.h"

#include <cmath>
#include <cstdio>
#include <limits>

using namespace ccdetail;

namespace {

// Per-window spinner state, stored as the window's data and looked up again by Data(); min and max
// apply only after limited is set.
struct SpinnerData : WindowData {
    float value = 0.0f;
    bool limited = false;
    float min = 0.0f, max = 0.0f;
    float scale = 0.1f;
    bool autoScale = false;
    float resetValue = 0.0f;
    HWND edit = nullptr;
    int editType = 0;
};

// Edit type 1 rounds to the nearest integer (2.5 gives 3). Any other type prints four decimals and
// trims trailing zeros, so 2.5 becomes 2.5000 and then 2.5, and 3 becomes 3.0000 and then 3.0.
std::string FormatValue(float v, int editType) {
    char buf[64];
    if (editType == 1) {  // EDITTYPE_INT
        std::snprintf(buf, sizeof buf, "%ld", std::lround(v));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    std::string s = buf;
    // Trailing zeros go, one decimal stays.
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

class SpinnerIface : public ISpinnerControl {
public:
    // Each interface handed out raises a shared count, and its destructor lowers it again, so
    // interfaces not yet released stay counted.
    explicit SpinnerIface(HWND wnd) : wnd_(wnd) { ++InterfacesOut(); }
    ~SpinnerIface() override { --InterfacesOut(); }

    float GetFVal() override {
        SpinnerData* d = Data();
        return d ? d->value : 0.0f;
    }
    int GetIVal() override {
        SpinnerData* d = Data();
        // NaN, infinities and magnitudes of 2e9 or more answer 0 rather than a cast that cannot
        // fit an int; 2.6 answers 3.
        return d && std::isfinite(d->value) && std::fabs(d->value) < 2.0e9f ? static_cast<int>(std::lround(d->value)) : 0;
    }
    void SetValue(float v, int notify) override { Store(v, notify != FALSE); }
    void SetValue(int v, int notify) override { Store(static_cast<float>(v), notify != FALSE); }
    void SetLimits(float lo, float hi, int limitCurValue) override {
        SpinnerData* d = Data();
        if (!d) return;
        d->limited = true;
        d->min = lo;
        d->max = hi;
        // Storing the current value again clamps it into the new range and rewrites the edit
        // field, without notifying the dialog.
        if (limitCurValue) Store(d->value, false);
    }
    float GetMin() override {
        SpinnerData* d = Data();
        // Without limits, the reported range is the whole finite float range.
        return d && d->limited ? d->min : -std::numeric_limits<float>::max();
    }
    float GetMax() override {
        SpinnerData* d = Data();
        return d && d->limited ? d->max : std::numeric_limits<float>::max();
    }
    void SetScale(float s) override {
        if (SpinnerData* d = Data()) d->scale = s;
    }
    void SetAutoScale(BOOL on) override {
        if (SpinnerData* d = Data()) d->autoScale = on != FALSE;
    }
    BOOL GetAutoScale() override {
        SpinnerData* d = Data();
        return d && d->autoScale ? TRUE : FALSE;
    }
    void SetResetValue(float v) override {
        if (SpinnerData* d = Data()) d->resetValue = v;
    }
    float GetResetValue() override {
        SpinnerData* d = Data();
        return d ? d->resetValue : 0.0f;
    }
    // The spinner and its edit field go grey together, as the user sees them.
    void Enable(BOOL enable) override {
        SpinnerData* d = Data();
        if (!d) return;
        EnableWindow(wnd_, enable);
        EnableWindow(d->edit, enable);
    }
    BOOL IsEnabled() override { return Data() ? IsWindowEnabled(wnd_) : FALSE; }
    void LinkToEdit(HWND edit, int editType) override {
        SpinnerData* d = Data();
        if (!d) return;
        d->edit = edit;
        d->editType = editType;
        SetWindowTextA(edit, FormatValue(d->value, editType).c_str());
    }
    HWND GetHwnd() override { return IsWindow(wnd_) ? wnd_ : nullptr; }

private:
    // Looked up on each call; every caller checks for null data and then does nothing or answers a
    // default.
    SpinnerData* Data() { return DataOf<SpinnerData>(wnd_, SPINNERWINDOWCLASS); }
    void Store(float v, bool notify) {
        SpinnerData* d = Data();
        if (!d) return;
        // NaN skips the clamp and is stored as it is; with min 0 and max 10, 12 becomes 10 and -3
        // becomes 0.
        if (d->limited && !std::isnan(v)) v = std::fmin(std::fmax(v, d->min), d->max);
        d->value = v;
        // Runs even when no edit field is linked; a null handle finds no window in the registry,
        // so the write does nothing.
        SetWindowTextA(d->edit, FormatValue(v, d->editType).c_str());
        // The parent's procedure runs before Store returns, receiving the spinner's control id in
        // the low word of wParam and its handle in lParam.
        if (notify)
            SendMessage(GetParent(wnd_), CC_SPINNER_CHANGE, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(wnd_)), 0),
                        static_cast<LPARAM>(reinterpret_cast<std::intptr_t>(wnd_)));
    }
    HWND wnd_;
};

}  // namespace

// Answers a new interface for a spinner window and null for any other window; each interface must
// be handed back to ReleaseISpinner, which deletes it.
ISpinnerControl* GetISpinner(HWND wnd) { return IsClass(wnd, SPINNERWINDOWCLASS) ? new SpinnerIface(wnd) : nullptr; }
void ReleaseISpinner(ISpinnerControl* s) { delete s; }
