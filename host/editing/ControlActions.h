// A user's clicks and typed values on the controls of an open rollout: the control changes, the
// parameter map writes the block, then the dialog procedure receives WM_COMMAND.
#pragma once
#include "host/editing/RolloutPanel.h"

namespace kvhost {

ControlResult PressButton(OpenRollout& r, int controlId);
ControlResult PressCheck(OpenRollout& r, int controlId);
ControlResult SpinTo(OpenRollout& r, int controlId, double value);
ControlResult TypeText(OpenRollout& r, int controlId, const std::string& text);
ControlResult PressToolButton(OpenRollout& r, int toolbarId, int buttonId);

}  // namespace kvhost
