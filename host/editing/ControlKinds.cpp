// Control kinds from window class and button style.
#include "host/editing/ControlKinds.h"

#include "sdk/CustomControls.h"

namespace kvhost {

std::string ControlKind(HWND control) {
    const std::string cls = GetClassNameString(control);
    if (cls == CUSTBUTTONWINDOWCLASS) return "custbutton";
    if (cls == CUSTEDITWINDOWCLASS) return "custedit";
    if (cls == SPINNERWINDOWCLASS) return "spinner";
    if (cls == CUSTTOOLBARWINDOWCLASS) return "toolbar";
    if (cls == "BUTTON") {
        switch (GetWindowStyle(control) & 0xF) {
        case 0x0:  // push button
        case 0x1:  // default push button
            return "pushbutton";
        case 0x2:  // check box
        case 0x3:  // automatic check box
        case 0x5:  // three-state
        case 0x6:  // automatic three-state
            return "checkbox";
        case 0x4:  // radio button
        case 0x9:  // automatic radio button
            return "radio";
        default:  // group box and owner-drawn
            return "text";
        }
    }
    return "text";
}

}  // namespace kvhost
