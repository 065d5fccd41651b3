// A user's input to the runtime: mouse messages to the current command mode, keys to the action
// tables, clicks and typed values on rollout controls; each followed by the host's loop.
#include "host/editing/ControlActions.h"
#include "host/editing/KeyDispatch.h"
#include "host/editing/RuntimeState.h"

#include <stdexcept>

namespace kvhost {

void EditingRuntime::Mouse(int viewport, int msg, IPoint2 point, HeldKeys keys) {
    // The index is checked against ViewportCount before any mode is touched. A bad index throws
    // std::out_of_range, and RunLoop does not run.
    if (viewport < 0 || viewport >= ViewportCount()) throw std::out_of_range("no viewport " + std::to_string(viewport));
    {
        KeysHeld held(keys);
        kvhost::ModeStack& modes = impl_->modes;
        // Modes taken out while the procedure runs stay alive until it has returned.
        struct Dispatching {
            kvhost::ModeStack& m;
            // The guard calls BeginDispatch on entry and EndDispatch on every exit from the block,
            // including an exception thrown out of the mouse procedure.
            explicit Dispatching(kvhost::ModeStack& stack) : m(stack) { m.BeginDispatch(); }
            ~Dispatching() { m.EndDispatch(); }
        } dispatching(modes);
        int points = 1;
        MouseCallBack* cb = modes.Current()->MouseProc(&points);
        // Each held modifier adds its MOUSE_ flag, and a MOUSE_MOVE message also gets
        // MOUSE_LBUTTON, so every move is reported as if the left button were down. For example, a
        // move with shift held gives MOUSE_SHIFT | MOUSE_LBUTTON.
        const int flags = (keys.shift ? MOUSE_SHIFT : 0) | (keys.ctrl ? MOUSE_CTRL : 0) | (keys.alt ? MOUSE_ALT : 0) |
                          (msg == MOUSE_MOVE ? MOUSE_LBUTTON : 0);
        // A mode whose MouseProc returns null ignores the message. Otherwise the procedure gets
        // the chosen viewport's window, the point in window pixels and point index 0.
        if (cb) cb->proc(impl_->viewports[viewport]->Window(), msg, 0, flags, point);
    }
    // The loop runs after the block closes, so the keys are released and dispatch has ended before
    // the host's loop starts.
    RunLoop();
}

void EditingRuntime::Key(int vk, HeldKeys keys) {
    {
        KeysHeld held(keys);
        // The keys are held only while the key goes through the action tables. The host's loop
        // runs after they are released.
        DispatchKey(impl_->tables, scene_.Core().Actions(), vk, keys);
    }
    RunLoop();
}

namespace {

// Finds the open rollout by dialog id. When it is not open, the answer is NoRollout and the keys
// are never held. Otherwise the keys are held only while the action runs on the rollout.
template <class Action>
ControlResult OnRollout(RolloutPanel& panel, int dialogId, HeldKeys keys, Action action) {
    OpenRollout* r = panel.Find(dialogId);
    if (!r) return ControlResult::NoRollout;
    KeysHeld held(keys);
    return action(*r);
}

}  // namespace

ControlResult EditingRuntime::ClickButton(int dialogId, int controlId, HeldKeys keys) {
    const ControlResult res =
        OnRollout(impl_->panel, dialogId, keys, [&](OpenRollout& r) { return PressButton(r, controlId); });
    // The loop runs whatever the result, NoRollout included. The control methods below follow the
    // same pattern.
    RunLoop();
    return res;
}

ControlResult EditingRuntime::ClickCheck(int dialogId, int controlId, HeldKeys keys) {
    const ControlResult res =
        OnRollout(impl_->panel, dialogId, keys, [&](OpenRollout& r) { return PressCheck(r, controlId); });
    RunLoop();
    return res;
}

ControlResult EditingRuntime::SetSpinner(int dialogId, int controlId, double value, HeldKeys keys) {
    const ControlResult res =
        OnRollout(impl_->panel, dialogId, keys, [&](OpenRollout& r) { return SpinTo(r, controlId, value); });
    RunLoop();
    return res;
}

ControlResult EditingRuntime::TypeEdit(int dialogId, int controlId, const std::string& text, HeldKeys keys) {
    const ControlResult res =
        OnRollout(impl_->panel, dialogId, keys, [&](OpenRollout& r) { return TypeText(r, controlId, text); });
    RunLoop();
    return res;
}

ControlResult EditingRuntime::ClickToolButton(int dialogId, int toolbarId, int buttonId, HeldKeys keys) {
    const ControlResult res = OnRollout(impl_->panel, dialogId, keys,
                                        [&](OpenRollout& r) { return PressToolButton(r, toolbarId, buttonId); });
    RunLoop();
    return res;
}

}  // namespace kvhost
