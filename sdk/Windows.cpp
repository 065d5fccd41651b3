#include "Windows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

struct Window {
    std::uintptr_t parent = 0;
    int controlId = -1;
    std::string className;
    std::string text;
    std::vector<std::uintptr_t> children;
};

struct Registry {
    std::map<std::uintptr_t, Window> windows;
    std::uintptr_t next = 0x10000;
};

Registry& Reg() {
    static Registry r;
    return r;
}

Window* Find(HWND h) {
    auto& w = Reg().windows;
    auto it = w.find(reinterpret_cast<std::uintptr_t>(h));
    return it == w.end() ? nullptr : &it->second;
}

}  // namespace

HWND CreateWindowHandle(HWND parent, int controlId, const std::string& className, const std::string& text) {
    Registry& r = Reg();
    const std::uintptr_t id = r.next++;
    Window w;
    w.parent = reinterpret_cast<std::uintptr_t>(parent);
    w.controlId = controlId;
    w.className = className;
    w.text = text;
    if (Window* p = Find(parent)) p->children.push_back(id);
    r.windows.emplace(id, std::move(w));
    return reinterpret_cast<HWND>(id);
}

BOOL DestroyWindow(HWND wnd) {
    Window* w = Find(wnd);
    if (!w) return FALSE;
    const std::vector<std::uintptr_t> children = w->children;
    if (Window* p = Find(reinterpret_cast<HWND>(w->parent))) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), reinterpret_cast<std::uintptr_t>(wnd)), c.end());
    }
    for (std::uintptr_t c : children) DestroyWindow(reinterpret_cast<HWND>(c));
    Reg().windows.erase(reinterpret_cast<std::uintptr_t>(wnd));
    return TRUE;
}

BOOL IsWindow(HWND wnd) { return Find(wnd) ? TRUE : FALSE; }

HWND GetDlgItem(HWND dlg, int controlId) {
    Window* w = Find(dlg);
    if (!w) return nullptr;
    for (std::uintptr_t c : w->children) {
        Window* cw = Find(reinterpret_cast<HWND>(c));
        if (cw && cw->controlId == controlId) return reinterpret_cast<HWND>(c);
    }
    return nullptr;
}

BOOL SetWindowTextA(HWND wnd, LPCSTR text) {
    Window* w = Find(wnd);
    if (!w) return FALSE;
    w->text = text ? text : "";
    return TRUE;
}

std::string GetWindowTextString(HWND wnd) {
    Window* w = Find(wnd);
    return w ? w->text : std::string();
}

int GetWindowTextA(HWND wnd, LPSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    const std::string t = GetWindowTextString(wnd);
    const int n = static_cast<int>(std::min<size_t>(t.size(), static_cast<size_t>(max - 1)));
    std::memcpy(buf, t.data(), n);
    buf[n] = '\0';
    return n;
}

BOOL SetDlgItemTextA(HWND dlg, int controlId, LPCSTR text) { return SetWindowTextA(GetDlgItem(dlg, controlId), text); }

int GetDlgItemTextA(HWND dlg, int controlId, LPSTR buf, int max) {
    return GetWindowTextA(GetDlgItem(dlg, controlId), buf, max);
}
