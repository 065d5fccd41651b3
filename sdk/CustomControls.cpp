// Custom controls: their state lives in the control window's data, and each Get... call hands out
// a small interface object that looks the window up on every call, so it does nothing once the
// window has closed. Release... frees it.
#include "CustomControls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

int& InterfacesOut() {
    static int n = 0;
    return n;
}

bool IsClass(HWND wnd, const char* cls) { return IsWindow(wnd) && GetClassNameString(wnd) == cls; }

// Window data of a control, made on first use.
template <class T>
T* DataOf(HWND wnd, const char* cls) {
    if (!IsClass(wnd, cls)) return nullptr;
    if (auto* d = dynamic_cast<T*>(GetWindowData(wnd))) return d;
    SetWindowData(wnd, new T);
    return dynamic_cast<T*>(GetWindowData(wnd));
}

struct CustButtonData : WindowData {
    CustButType type = CBT_PUSH;
};

struct ToolbarButton {
    ToolButtonItem item;
    bool checked = false;
    bool enabled = true;
};

struct ToolbarData : WindowData {
    HIMAGELIST images = nullptr;
    std::vector<ToolbarButton> buttons;
    ToolbarButton* Find(int id) {
        for (ToolbarButton& b : buttons)
            if (b.item.type != CTB_SEPARATOR && b.item.id == id) return &b;
        return nullptr;
    }
};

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

// A button of a tool bar (toolbar set) or a custom button window.
class CustButtonIface : public ICustButton {
public:
    CustButtonIface(HWND wnd, int toolId) : wnd_(wnd), toolId_(toolId) { ++InterfacesOut(); }
    ~CustButtonIface() override { --InterfacesOut(); }

    void SetType(CustButType type) override {
        if (ToolbarButton* b = Tool()) b->item.type = type == CBT_CHECK ? CTB_CHECKBUTTON : CTB_PUSHBUTTON;
        else if (auto* d = Button()) d->type = type;
    }
    CustButType GetType() override {
        if (ToolbarButton* b = Tool()) return b->item.type == CTB_CHECKBUTTON ? CBT_CHECK : CBT_PUSH;
        if (auto* d = Button()) return d->type;
        return CBT_PUSH;
    }
    void SetCheck(BOOL checked) override {
        if (ToolbarButton* b = Tool()) b->checked = checked != FALSE;
        else if (Button()) SetButtonCheck(wnd_, checked);
    }
    BOOL IsChecked() override {
        if (ToolbarButton* b = Tool()) return b->checked ? TRUE : FALSE;
        return Button() ? GetButtonCheck(wnd_) : FALSE;
    }
    void Enable(BOOL enable) override {
        if (ToolbarButton* b = Tool()) b->enabled = enable != FALSE;
        else if (Button()) EnableWindow(wnd_, enable);
    }
    BOOL IsEnabled() override {
        if (ToolbarButton* b = Tool()) return b->enabled ? TRUE : FALSE;
        return Button() ? IsWindowEnabled(wnd_) : FALSE;
    }
    void SetText(const char* text) override {
        if (ToolbarButton* b = Tool()) b->item.label = text ? text : "";
        else if (Button()) SetWindowTextA(wnd_, text);
    }
    HWND GetHwnd() override { return IsWindow(wnd_) ? wnd_ : nullptr; }

private:
    ToolbarButton* Tool() {
        if (toolId_ < 0) return nullptr;
        auto* d = DataOf<ToolbarData>(wnd_, CUSTTOOLBARWINDOWCLASS);
        return d ? d->Find(toolId_) : nullptr;
    }
    CustButtonData* Button() { return toolId_ < 0 ? DataOf<CustButtonData>(wnd_, CUSTBUTTONWINDOWCLASS) : nullptr; }
    HWND wnd_;
    int toolId_;
};

class ToolbarIface : public ICustToolbar {
public:
    explicit ToolbarIface(HWND wnd) : wnd_(wnd) { ++InterfacesOut(); }
    ~ToolbarIface() override { --InterfacesOut(); }

    void SetImage(HIMAGELIST list) override {
        if (ToolbarData* d = Data()) d->images = list;
    }
    HIMAGELIST GetImage() override {
        ToolbarData* d = Data();
        return d ? d->images : nullptr;
    }
    void AddTool(const ToolButtonItem& item, int pos) override {
        ToolbarData* d = Data();
        if (!d) return;
        ToolbarButton b{item, false, true};
        if (pos < 0 || pos >= static_cast<int>(d->buttons.size())) d->buttons.push_back(b);
        else d->buttons.insert(d->buttons.begin() + pos, b);
    }
    int GetNumItems() override {
        ToolbarData* d = Data();
        return d ? static_cast<int>(d->buttons.size()) : 0;
    }
    int GetItemID(int index) override {
        ToolbarData* d = Data();
        if (!d || index < 0 || index >= static_cast<int>(d->buttons.size())) return -1;
        return d->buttons[index].item.id;
    }
    ICustButton* GetICustButton(int id) override {
        ToolbarData* d = Data();
        return d && d->Find(id) ? new CustButtonIface(wnd_, id) : nullptr;
    }
    void Enable(BOOL enable) override {
        if (Data()) EnableWindow(wnd_, enable);
    }
    HWND GetHwnd() override { return IsWindow(wnd_) ? wnd_ : nullptr; }

private:
    ToolbarData* Data() { return DataOf<ToolbarData>(wnd_, CUSTTOOLBARWINDOWCLASS); }
    HWND wnd_;
};

class SpinnerIface : public ISpinnerControl {
public:
    explicit SpinnerIface(HWND wnd) : wnd_(wnd) { ++InterfacesOut(); }
    ~SpinnerIface() override { --InterfacesOut(); }

    float GetFVal() override {
        SpinnerData* d = Data();
        return d ? d->value : 0.0f;
    }
    int GetIVal() override {
        SpinnerData* d = Data();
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
        if (limitCurValue) Store(d->value, false);
    }
    float GetMin() override {
        SpinnerData* d = Data();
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
    SpinnerData* Data() { return DataOf<SpinnerData>(wnd_, SPINNERWINDOWCLASS); }
    void Store(float v, bool notify) {
        SpinnerData* d = Data();
        if (!d) return;
        if (d->limited && !std::isnan(v)) v = std::fmin(std::fmax(v, d->min), d->max);
        d->value = v;
        SetWindowTextA(d->edit, FormatValue(v, d->editType).c_str());
        if (notify)
            SendMessage(GetParent(wnd_), CC_SPINNER_CHANGE, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(wnd_)), 0),
                        static_cast<LPARAM>(reinterpret_cast<std::intptr_t>(wnd_)));
    }
    HWND wnd_;
};

class EditIface : public ICustEdit {
public:
    explicit EditIface(HWND wnd) : wnd_(wnd) { ++InterfacesOut(); }
    ~EditIface() override { --InterfacesOut(); }

    void GetText(char* text, int max) override { GetWindowTextA(Live(), text, max); }
    std::string GetText() override { return GetWindowTextString(Live()); }
    void SetText(const char* text) override { SetWindowTextA(Live(), text); }
    void SetText(float v, int precision) override {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 0 : precision, static_cast<double>(v));
        SetWindowTextA(Live(), buf);
    }
    float GetFloat(BOOL* valid) override {
        const std::string t = GetText();
        char* end = nullptr;
        const float v = std::strtof(t.c_str(), &end);
        const bool ok = end != t.c_str() && Rest(end);
        if (valid) *valid = ok ? TRUE : FALSE;
        return ok ? v : 0.0f;
    }
    int GetInt(BOOL* valid) override {
        const std::string t = GetText();
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        const bool ok = end != t.c_str() && Rest(end) && v >= std::numeric_limits<int>::min() &&
                        v <= std::numeric_limits<int>::max();
        if (valid) *valid = ok ? TRUE : FALSE;
        return ok ? static_cast<int>(v) : 0;
    }
    void Enable(BOOL enable) override { EnableWindow(Live(), enable); }
    BOOL IsEnabled() override { return Live() ? IsWindowEnabled(wnd_) : FALSE; }
    HWND GetHwnd() override { return Live(); }

private:
    static bool Rest(const char* p) {
        while (*p == ' ' || *p == '\t') ++p;
        return *p == '\0';
    }
    HWND Live() { return IsClass(wnd_, CUSTEDITWINDOWCLASS) ? wnd_ : nullptr; }
    HWND wnd_;
};

}  // namespace

bool GetToolbarItem(HWND toolbar, int index, ToolButtonItem* item, bool* checked, bool* enabled) {
    auto* d = DataOf<ToolbarData>(toolbar, CUSTTOOLBARWINDOWCLASS);
    if (!d || index < 0 || index >= static_cast<int>(d->buttons.size())) return false;
    const ToolbarButton& b = d->buttons[index];
    if (item) *item = b.item;
    if (checked) *checked = b.checked;
    if (enabled) *enabled = b.enabled;
    return true;
}

ICustToolbar* GetICustToolbar(HWND wnd) { return IsClass(wnd, CUSTTOOLBARWINDOWCLASS) ? new ToolbarIface(wnd) : nullptr; }
void ReleaseICustToolbar(ICustToolbar* tb) { delete tb; }
ICustButton* GetICustButton(HWND wnd) { return IsClass(wnd, CUSTBUTTONWINDOWCLASS) ? new CustButtonIface(wnd, -1) : nullptr; }
void ReleaseICustButton(ICustButton* b) { delete b; }
ISpinnerControl* GetISpinner(HWND wnd) { return IsClass(wnd, SPINNERWINDOWCLASS) ? new SpinnerIface(wnd) : nullptr; }
void ReleaseISpinner(ISpinnerControl* s) { delete s; }
ICustEdit* GetICustEdit(HWND wnd) { return IsClass(wnd, CUSTEDITWINDOWCLASS) ? new EditIface(wnd) : nullptr; }
void ReleaseICustEdit(ICustEdit* e) { delete e; }
int CustomControlInterfacesOut() { return InterfacesOut(); }
