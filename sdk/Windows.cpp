// Window registry: windows, their child items, control state, procedures, system data and the
// keys held for the message being dispatched. Handles are never reused, so a stale one finds nothing.
#include "Windows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Everything the registry keeps for one window; the enabled flag is kept apart from style, and
// GetWindowStyle merges the two.
struct Window {
    // Handle value of the parent; 0 for a top-level window, or when the parent given was not a
    // live window.
    std::uintptr_t parent = 0;
    int controlId = -1;
    std::string className;
    std::string text;
    // Child handles in creation order; DestroyWindow erases a child's entry from this list.
    std::vector<std::uintptr_t> children;
    DWORD style = 0;
    bool enabled = true;
    bool checked = false;
    RECT rect;
    WindowProc proc;
    std::unique_ptr<WindowData> data;
};

struct Registry {
    std::map<std::uintptr_t, Window> windows;
    // Handles count up from this value and are never issued twice, so a destroyed handle and a
    // null handle both miss in the map.
    std::uintptr_t next = 0x10000;
    // Virtual keys held right now; GetKeyState answers from this set.
    std::set<int> heldKeys;
};

// A function-local static, so the registry is built on first use.
Registry& Reg() {
    static Registry r;
    return r;
}

std::uintptr_t Key(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }
HWND Handle(std::uintptr_t id) { return reinterpret_cast<HWND>(id); }

// Answers null for a stale or null handle; this is how every public call turns a destroyed window
// into a no-op.
Window* Find(HWND h) {
    auto& w = Reg().windows;
    auto it = w.find(Key(h));
    return it == w.end() ? nullptr : &it->second;
}

}  // namespace

HWND CreateWindowHandle(HWND parent, int controlId, const std::string& className, const std::string& text) {
    Registry& r = Reg();
    const std::uintptr_t id = r.next++;
    Window w;
    // The parent is recorded only when it is live, so a child made under a stale handle becomes
    // top-level.
    w.parent = Find(parent) ? Key(parent) : 0;
    w.controlId = controlId;
    w.className = className;
    w.text = text;
    if (Window* p = Find(parent)) p->children.push_back(id);
    r.windows.emplace(id, std::move(w));
    return Handle(id);
}

BOOL DestroyWindow(HWND wnd) {
    Window* w = Find(wnd);
    if (!w) return FALSE;
    if (Window* p = Find(Handle(w->parent))) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), Key(wnd)), c.end());
    }
    // The list is copied because each recursive DestroyWindow erases its child from this list
    // while the loop runs.
    const std::vector<std::uintptr_t> children = w->children;
    for (std::uintptr_t c : children) DestroyWindow(Handle(c));
    // Take what the window owns out first: its data may call back into the registry when freed.
    w = Find(wnd);
    std::unique_ptr<WindowData> data = std::move(w->data);
    WindowProc proc = std::move(w->proc);
    Reg().windows.erase(Key(wnd));
    // The data is freed only after the map entry is gone, so a destructor that calls back finds
    // the window already destroyed.
    data.reset();
    return TRUE;
}

BOOL IsWindow(HWND wnd) { return Find(wnd) ? TRUE : FALSE; }

HWND GetParent(HWND wnd) {
    Window* w = Find(wnd);
    return w && Find(Handle(w->parent)) ? Handle(w->parent) : nullptr;
}

HWND GetDlgItem(HWND dlg, int controlId) {
    Window* w = Find(dlg);
    if (!w) return nullptr;
    // The first child with the id wins; a later child with the same id cannot be reached through
    // this call.
    for (std::uintptr_t c : w->children) {
        Window* cw = Find(Handle(c));
        if (cw && cw->controlId == controlId) return Handle(c);
    }
    return nullptr;
}

int GetDlgCtrlID(HWND wnd) {
    Window* w = Find(wnd);
    return w ? w->controlId : 0;
}

std::vector<HWND> GetChildWindows(HWND wnd) {
    std::vector<HWND> out;
    if (Window* w = Find(wnd))
        for (std::uintptr_t c : w->children) out.push_back(Handle(c));
    return out;
}

std::string GetClassNameString(HWND wnd) {
    Window* w = Find(wnd);
    return w ? w->className : std::string();
}

BOOL SetWindowTextA(HWND wnd, LPCSTR text) {
    Window* w = Find(wnd);
    if (!w) return FALSE;
    // Null text clears the window text.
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
    // Copies at most max - 1 characters and always terminates the buffer: a 5-character text in a
    // 4-byte buffer gives 3 characters and answers 3.
    const int n = static_cast<int>(std::min<size_t>(t.size(), static_cast<size_t>(max - 1)));
    std::memcpy(buf, t.data(), n);
    buf[n] = '\0';
    return n;
}

BOOL SetDlgItemTextA(HWND dlg, int controlId, LPCSTR text) { return SetWindowTextA(GetDlgItem(dlg, controlId), text); }

int GetDlgItemTextA(HWND dlg, int controlId, LPSTR buf, int max) {
    return GetWindowTextA(GetDlgItem(dlg, controlId), buf, max);
}

void SetWindowStyle(HWND wnd, DWORD style) {
    if (Window* w = Find(wnd)) {
        w->style = style;
        // The WS_DISABLED bit sets the enabled flag here; later EnableWindow calls change only the
        // flag.
        w->enabled = (style & WS_DISABLED) == 0;
    }
}

DWORD GetWindowStyle(HWND wnd) {
    Window* w = Find(wnd);
    if (!w) return 0;
    // The WS_DISABLED bit is reported from the current enabled flag, not from the style as it was
    // set.
    return w->enabled ? (w->style & ~static_cast<DWORD>(WS_DISABLED)) : (w->style | WS_DISABLED);
}

BOOL EnableWindow(HWND wnd, BOOL enable) {
    Window* w = Find(wnd);
    if (!w) return FALSE;
    // Answers TRUE when the window was disabled before this call, and FALSE when it was enabled.
    const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    w->enabled = enable != FALSE;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND wnd) {
    Window* w = Find(wnd);
    return w && w->enabled ? TRUE : FALSE;
}

void SetButtonCheck(HWND wnd, BOOL checked) {
    if (Window* w = Find(wnd)) w->checked = checked != FALSE;
}

BOOL GetButtonCheck(HWND wnd) {
    Window* w = Find(wnd);
    return w && w->checked ? TRUE : FALSE;
}

BOOL CheckDlgButton(HWND dlg, int controlId, UINT check) {
    HWND item = GetDlgItem(dlg, controlId);
    if (!item) return FALSE;
    // Any value other than BST_CHECKED unchecks the button.
    SetButtonCheck(item, check == BST_CHECKED ? TRUE : FALSE);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int controlId) {
    return GetButtonCheck(GetDlgItem(dlg, controlId)) ? BST_CHECKED : BST_UNCHECKED;
}

void SetWindowRect(HWND wnd, const RECT& r) {
    if (Window* w = Find(wnd)) w->rect = r;
}

BOOL GetWindowRect(HWND wnd, RECT* r) {
    Window* w = Find(wnd);
    if (!w || !r) return FALSE;
    *r = w->rect;
    return TRUE;
}

void SetWindowProc(HWND wnd, WindowProc proc) {
    if (Window* w = Find(wnd)) w->proc = std::move(proc);
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(wnd);
    if (!w || !w->proc) return 0;
    // A copy: the procedure may replace itself or destroy its window while it runs.
    WindowProc proc = w->proc;
    return proc(wnd, msg, wParam, lParam);
}

void SetWindowData(HWND wnd, WindowData* data) {
    Window* w = Find(wnd);
    if (!w) {
        // A stale handle still takes ownership, so the data is deleted at once.
        delete data;
        return;
    }
    // The old data is freed when old leaves scope, after the new pointer is installed, so its
    // destructor already sees the replacement.
    std::unique_ptr<WindowData> old = std::move(w->data);
    w->data.reset(data);
}

WindowData* GetWindowData(HWND wnd) {
    Window* w = Find(wnd);
    return w ? w->data.get() : nullptr;
}

// A held key answers -32768, with only the top bit set.
SHORT GetKeyState(int virtKey) { return Reg().heldKeys.count(virtKey) ? SHORT(-32768) : SHORT(0); }

void SetKeyHeld(int virtKey, bool held) {
    if (held) Reg().heldKeys.insert(virtKey);
    else Reg().heldKeys.erase(virtKey);
}

void ReleaseAllKeys() { Reg().heldKeys.clear(); }
