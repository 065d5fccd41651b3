// A minimal window system: windows and their child items by control id, with the state a dialog
// control shows (text, enabled, checked, position) and an optional window procedure that receives
// sent messages. A handle whose window was destroyed resolves to nothing, so writes to it do
// nothing. The host builds rollouts and viewports on it; plug-ins reach it through the Win32 calls.
#pragma once
#include "WinTypes.h"

#include <functional>
#include <string>
#include <vector>

// Messages the dialogs and controls of this system exchange.
enum : UINT {
    WM_DESTROY = 0x0002,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    CC_SPINNER_CHANGE = 0x0500,  // a spinner's value changed (wParam low word: its id; lParam: its window)
};

// Control styles recorded from dialog templates (BS_*, SS_*, WS_*).
enum : DWORD {
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
    WS_BORDER = 0x00800000,
    BS_PUSHBUTTON = 0x0,
    BS_AUTOCHECKBOX = 0x3,
    BS_GROUPBOX = 0x7,
    BS_AUTORADIOBUTTON = 0x9,
    SS_LEFT = 0x0,
    SS_RIGHT = 0x2,
};

// Check states.
enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1 };

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

HWND CreateWindowHandle(HWND parent, int controlId, const std::string& className, const std::string& text);
BOOL DestroyWindow(HWND wnd);
BOOL IsWindow(HWND wnd);
HWND GetParent(HWND wnd);
HWND GetDlgItem(HWND dlg, int controlId);
int GetDlgCtrlID(HWND wnd);
// Children of a window in creation order (empty for a stale handle).
std::vector<HWND> GetChildWindows(HWND wnd);
std::string GetClassNameString(HWND wnd);
BOOL SetWindowTextA(HWND wnd, LPCSTR text);
int GetWindowTextA(HWND wnd, LPSTR buf, int max);
std::string GetWindowTextString(HWND wnd);
BOOL SetDlgItemTextA(HWND dlg, int controlId, LPCSTR text);
int GetDlgItemTextA(HWND dlg, int controlId, LPSTR buf, int max);

// Style bits a window was created with (0 for a stale handle).
void SetWindowStyle(HWND wnd, DWORD style);
DWORD GetWindowStyle(HWND wnd);

// Enabling: a window is enabled until disabled. Answers the previous disabled state.
BOOL EnableWindow(HWND wnd, BOOL enable);
BOOL IsWindowEnabled(HWND wnd);

// Check state of buttons (check boxes, radio buttons).
BOOL CheckDlgButton(HWND dlg, int controlId, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int controlId);
void SetButtonCheck(HWND wnd, BOOL checked);
BOOL GetButtonCheck(HWND wnd);

// The window rectangle in screen pixels.
void SetWindowRect(HWND wnd, const RECT& r);
BOOL GetWindowRect(HWND wnd, RECT* r);

// Messages: a window with a procedure receives what is sent to it; others answer 0.
void SetWindowProc(HWND wnd, WindowProc proc);
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A value a system component keeps with a window (custom control state); destroyed with it.
class WindowData {
public:
    virtual ~WindowData() = default;
};
void SetWindowData(HWND wnd, WindowData* data);  // takes ownership
WindowData* GetWindowData(HWND wnd);

// Keyboard state for the message being dispatched: the host sets which keys are held.
enum : int {
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_NUMPAD0 = 0x60,
};
// Negative while the key is held.
SHORT GetKeyState(int virtKey);
void SetKeyHeld(int virtKey, bool held);
void ReleaseAllKeys();
