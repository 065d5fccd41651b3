// The modify panel: the modifier's entry (open it, leave it) and its rollouts as the runtime holds
// them, each control at its template place in pixels, of its kind and state. A click or a typed
// value goes to the runtime as the session's button, check, spin, edit and tool lines send it.
#pragma once
#include "host/editing/EditingRuntime.h"
#include "window/Pictures.h"

#include <imgui.h>

#include <map>
#include <string>

namespace kvwindow {

// Dialog units to pixels with the base units of the templates' font (8-point MS Shell Dlg:
// 6 x 13), as a dialog manager converts them.
inline int DialogX(int units) { return units * 6 / 4; }
inline int DialogY(int units) { return units * 13 / 8; }

class ModifyPanel {
public:
    explicit ModifyPanel(Pictures& pictures) : pictures_(pictures) {}
    // The panel's width in pixels for the rollouts now open.
    static int Width(const kvhost::EditingRuntime* rt);
    // Draws the panel's contents into the current ImGui window; what a click did that the user
    // should know (a disabled control, a bad number) goes to message.
    void Draw(kvhost::EditingRuntime* rt, std::string& message);

private:
    void Rollout(kvhost::EditingRuntime& rt, const kvhost::RolloutView& r, std::string& message);
    void Control(kvhost::EditingRuntime& rt, const kvhost::RolloutView& r, const kvhost::ControlView& v,
                 std::string& message);
    // The message for what became of a click; typed: the text confirmed in an edit.
    void Report(kvhost::ControlResult result, const kvhost::RolloutView& r, const kvhost::ControlView& v,
                std::string& message, const std::string& typed);

    Pictures& pictures_;
    std::map<ImGuiID, std::string> editing_;  // the text of an edit while the user types into it
    bool spinnerDragged_ = false;             // the spinner arrow held now has been dragged
};

}  // namespace kvwindow
