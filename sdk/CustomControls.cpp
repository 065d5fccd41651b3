// Custom controls: their state lives in the control window's data, and each Get... call hands out
// a small interface object that looks the window up on every call, so it does nothing once the
// window has closed. Release... frees it. This file keeps the count of those handed out.
#include "CustomControlState.h"

namespace ccdetail {

int& InterfacesOut() {
    static int n = 0;
    return n;
}

bool IsClass(HWND wnd, const char* cls) { return IsWindow(wnd) && GetClassNameString(wnd) == cls; }

}  // namespace ccdetail

int CustomControlInterfacesOut() { return ccdetail::InterfacesOut(); }
