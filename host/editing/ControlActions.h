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

// A number typed into a spinner's edit, or given to `spin`: the whole text but blanks after it, read
// at double precision (nan and infinities included). Text too small for a double reads as the
// smallest nonzero double of its sign, so that a float spinner refuses it as it does every value
// too small for a float.
bool ParseTypedNumber(const std::string& text, double& out);

}  // namespace kvhost
