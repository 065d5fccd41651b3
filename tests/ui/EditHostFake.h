// A small editing host for the editing tests: a logged command-mode stack over a base mode, an
// action manager, a redraw count, and rollouts built from the module's dialog templates with a
// parameter map that writes a user's clicks into the block before the dialog procedure hears.
#pragma once
#include "sdk/CommandMode.h"
#include "sdk/CustomControls.h"
#include "sdk/Interface.h"
#include "sdk/ParamMap.h"

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class FakeEditHost : public IObjParam {
public:
    FakeEditHost();
    ~FakeEditHost() override;
    FakeEditHost(const FakeEditHost&) = delete;
    FakeEditHost& operator=(const FakeEditHost&) = delete;

    TimeValue GetTime() override { return 0; }
    IActionManager* GetActionManager() override { return &actions; }
    CommandMode* GetCommandMode() override { return stack.back(); }
    void PushCommandMode(CommandMode* mode) override;
    void PopCommandMode() override;
    void DeleteMode(CommandMode* mode) override;
    void RedrawViews(TimeValue, DWORD = REDRAW_NORMAL, ReferenceTarget* = nullptr) override { ++redraws; }
    void OpenParamMaps(ClassDesc2* cd, ReferenceMaker* obj, ULONG flags) override;
    void CloseParamMaps(ClassDesc2* cd, ReferenceMaker* obj, ULONG flags) override;

    // The window of an open rollout by map id, else null.
    HWND Rollout(MapID map) const;
    // A user's click on a rollout control: a check box or check button toggles, a radio button is
    // chosen, the bound parameter takes the new state; then the procedure receives WM_COMMAND.
    void Click(MapID map, int controlId);
    // A spinner set by the user: the spinner and its parameter take the value (no WM_COMMAND).
    void SetSpinner(MapID map, int spinnerId, float value);
    // A right click in a viewport: MOUSE_PROPCLICK to the current mode's mouse procedure; answers
    // what the procedure answered.
    int RightClick();
    // The mode stack as the log names modes: "base", or the tool number of a plug-in mode.
    std::vector<std::string> Stack() const;
    // Name of a mode for the log: its tool number, "base", or "other".
    std::string Name(CommandMode* mode) const;

    ActionManager actions;
    std::vector<CommandMode*> stack;
    std::vector<std::string> log;  // "enter 3", "exit 3", ... (the base mode's own are not logged)
    int redraws = 0;

    struct Map;

private:
    std::unique_ptr<CommandMode> base_;
    std::vector<std::unique_ptr<Map>> maps_;
};

// The tool-bar button of an open rollout: checked state, or -1 when it cannot be found.
int ToolButtonChecked(HWND rollout, int toolbarId, int buttonId);

}  // namespace kvtest
