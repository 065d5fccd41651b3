// Inside the SDK only: what the custom controls share: the count of interfaces handed out and the
// state each control keeps in its window.
#pragma once
#include "CustomControls.h"

namespace ccdetail {

int& InterfacesOut();
// True when wnd is a live window of that class.
bool IsClass(HWND wnd, const char* cls);

// Window data of a control, made on first use; null for a window of another class or a stale one.
template <class T>
T* DataOf(HWND wnd, const char* cls) {
    if (!IsClass(wnd, cls)) return nullptr;
    if (auto* d = dynamic_cast<T*>(GetWindowData(wnd))) return d;
    SetWindowData(wnd, new T);
    return dynamic_cast<T*>(GetWindowData(wnd));
}

}  // namespace ccdetail
