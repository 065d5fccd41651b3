// Custom edit fields: text, and numbers read only when the whole text is one.
#include "CustomControlState.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace ccdetail;

namespace {

// Wraps a window of the custom edit class and counts itself in InterfacesOut while alive. Every
// call goes through Live, so once the handle no longer names such a window it acts on a null
// window.
class EditIface : public ICustEdit {
public:
    explicit EditIface(HWND wnd) : wnd_(wnd) { ++InterfacesOut(); }
    ~EditIface() override { --InterfacesOut(); }

    void GetText(char* text, int max) override { GetWindowTextA(Live(), text, max); }
    std::string GetText() override { return GetWindowTextString(Live()); }
    void SetText(const char* text) override { SetWindowTextA(Live(), text); }
    void SetText(float v, int precision) override {
        char buf[64];
        // A negative precision prints no decimals; 1.5 with precision 2 shows 1.50.
        std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 0 : precision, static_cast<double>(v));
        SetWindowTextA(Live(), buf);
    }
    float GetFloat(BOOL* valid) override {
        const std::string t = GetText();
        char* end = nullptr;
        const float v = std::strtof(t.c_str(), &end);
        // Valid only if a number was read and only blanks follow it: "2.5 " gives 2.5, while
        // "2.5x" or an empty field gives 0 and invalid.
        const bool ok = end != t.c_str() && Rest(end);
        if (valid) *valid = ok ? TRUE : FALSE;
        return ok ? v : 0.0f;
    }
    int GetInt(BOOL* valid) override {
        const std::string t = GetText();
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        // The range check matters where long is wider than int; values outside int fail like bad
        // text.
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

// Answers null unless wnd is a custom edit window; each interface is freed with ReleaseICustEdit.
ICustEdit* GetICustEdit(HWND wnd) { return IsClass(wnd, CUSTEDITWINDOWCLASS) ? new EditIface(wnd) : nullptr; }
void ReleaseICustEdit(ICustEdit* e) { delete e; }
