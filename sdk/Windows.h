// A minimal window registry: windows and their child items by control id, with their texts.
// A handle whose window was destroyed resolves to nothing, so writes to it do nothing.
#pragma once
#include "WinTypes.h"

#include <string>

HWND CreateWindowHandle(HWND parent, int controlId, const std::string& className, const std::string& text);
BOOL DestroyWindow(HWND wnd);
BOOL IsWindow(HWND wnd);
HWND GetDlgItem(HWND dlg, int controlId);
BOOL SetWindowTextA(HWND wnd, LPCSTR text);
int GetWindowTextA(HWND wnd, LPSTR buf, int max);
std::string GetWindowTextString(HWND wnd);
BOOL SetDlgItemTextA(HWND dlg, int controlId, LPCSTR text);
int GetDlgItemTextA(HWND dlg, int controlId, LPSTR buf, int max);
