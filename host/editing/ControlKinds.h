// What kind of control a rollout's child window is, as a user and the report name it.
#pragma once
#include "sdk/WinTypes.h"

#include <string>

namespace kvhost {

// "radio", "checkbox", "pushbutton", "custbutton", "custedit", "spinner", "toolbar" or "text"
// (statics and group boxes).
std::string ControlKind(HWND control);

}  // namespace kvhost
