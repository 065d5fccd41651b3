// The rollout lines of a session: controls found by id or caption, clicked or typed through the
// runtime, with a warning for a disabled control.
#include "host/session/SessionRunner.h"

#include "host/EchoText.h"

#include "host/session/ScriptReader.h"

namespace kvhost {

namespace {

// Removes every '&', so a caption drawn with an accelerator marker, such as "&Weld", also matches
// the script's plain "Weld".
std::string WithoutAmpersands(std::string s) {
    std::erase(s, '&');
    return s;
}

// Linear scan for the first rollout with this dialog id; null when none has it. The pointer is
// into the given vector, so the caller must keep that vector alive.
const RolloutView* FindRollout(const std::vector<RolloutView>& rollouts, int dialogId) {
    for (const RolloutView& r : rollouts)
        if (r.dialogId == dialogId) return &r;
    return nullptr;
}

}  // namespace

// An id reference comes back as written. A caption reference is compared with each control's
// caption both as it stands and without ampersands, skipping id -1 entries. Exactly one match must
// remain. For example, two controls captioned "Weld" fail with "names 2 controls … use the control
// id".
int SessionRunner::ControlId(const ScriptCommand& c, const ControlRef& ref) const {
    if (ref.caption.empty()) return ref.id;
    const std::vector<RolloutView> rollouts = rt_->Rollouts();
    const RolloutView* r = FindRollout(rollouts, c.rollout);
    if (!r) return 0;  // the click reports the missing rollout
    int found = 0, id = 0;
    for (const ControlView& v : r->controls)
        if (v.id != -1 && (v.caption == ref.caption || WithoutAmpersands(v.caption) == ref.caption)) {
            ++found;
            id = v.id;
        }
    if (found == 0) Fail(c, "rollout " + c.rolloutName + " has no control \"" + ClipText(ref.caption) + "\"");
    if (found > 1)
        Fail(c, QuoteText(ref.caption) + " names " + std::to_string(found) + " controls of rollout " +
                    c.rolloutName + ": use the control id");
    return id;
}

// Checks the modifier and that it is open, then resolves the id and dispatches on the line's name.
// Any name other than button, check, spin or edit goes to a tool-bar button click.
void SessionRunner::ControlLine(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    NeedModifier(c);
    if (!rt.IsOpen()) Fail(c, "the modifier is not open: `open` it first");
    const int id = ControlId(c, c.control);
    const HeldKeys keys{c.keys.shift, c.keys.ctrl, c.keys.alt};
    ControlResult r = ControlResult::Done;
    if (c.name == "button") r = rt.ClickButton(c.rollout, id, keys);
    else if (c.name == "check") r = rt.ClickCheck(c.rollout, id, keys);
    else if (c.name == "spin") r = rt.SetSpinner(c.rollout, id, c.value, keys);
    else if (c.name == "edit") r = rt.TypeEdit(c.rollout, id, c.text, keys);
    else r = rt.ClickToolButton(c.rollout, id, c.button, keys);

    // Built after the call from the resolved id, e.g. `control 1004 "Weld" of rollout general`, so
    // messages name the id even for a caption reference.
    const std::string control = "control " + std::to_string(id) +
                                (c.control.caption.empty() ? "" : " \"" + ClipText(c.control.caption) + "\"") +
                                " of rollout " + c.rolloutName;
    switch (r) {
    case ControlResult::Done: return;
    // A disabled control only warns; the script goes on with its next line.
    case ControlResult::Disabled:
        Warn(c, c.name + ": " + (c.name == "tool" ? "button " + std::to_string(c.button) + " of " : "") + control +
                    " is disabled; the line does nothing");
        return;
    case ControlResult::NanValue:
    case ControlResult::TooSmall: Fail(c, control + " " + RefusedValueText(r, c.text));
    case ControlResult::NoRollout: Fail(c, "rollout " + c.rolloutName + " is not open");
    case ControlResult::NoControl:
        if (c.name == "tool") Fail(c, "no tool-bar button " + std::to_string(c.button) + " in " + control);
        Fail(c, "rollout " + c.rolloutName + " has no control " + std::to_string(id));
    // Names the control's kind by looking it up again in the current rollouts; it stays "control"
    // when the id is not found there.
    case ControlResult::WrongKind: {
        std::string kind = "control";
        for (const RolloutView& v : rt.Rollouts())
            if (v.dialogId == c.rollout)
                for (const ControlView& cv : v.controls)
                    if (cv.id == id) kind = cv.kind;
        // An edit that refuses the text is one linked to a spinner: it takes numbers only.
        if (c.name == "edit" && kind == "custedit") Fail(c, control + " " + RefusedValueText(r, c.text));
        Fail(c, control + " is a " + kind + ": `" + c.name + "` does not work on it");
    }
    }
}

}  // namespace kvhost
