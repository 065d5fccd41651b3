// The command-mode stack and the host's own modes (the base mode and the host's tools).
#include "host/editing/ModeStack.h"

#include <algorithm>

namespace kvhost {

namespace {

// A mode of the host itself: its mouse procedure does nothing; entering and leaving change nothing.
class HostMode : public CommandMode {
public:
    HostMode(int cls, int id) : class_(cls), id_(id) {}
    int Class() override { return class_; }
    int ID() override { return id_; }
    // Reports one point and hands back the mode's own default MouseCallBack, which lives exactly
    // as long as the mode.
    MouseCallBack* MouseProc(int* numPoints) override {
        if (numPoints) *numPoints = 1;
        return &proc_;
    }
    ChangeForegroundCallback* ChangeFGProc() override { return nullptr; }
    BOOL ChangeFG(CommandMode*) override { return FALSE; }
    void EnterMode() override {}
    void ExitMode() override {}

private:
    int class_, id_;
    MouseCallBack proc_;
};

constexpr int kBaseModeId = 0x0B45E;
constexpr int kHostToolId = 0x0B45F;

}  // namespace

// The base mode is owned through base_ and pushed first, so stack_ is never empty and Current()
// can always read back().
ModeStack::ModeStack() : base_(std::make_unique<HostMode>(SELECT_COMMAND, kBaseModeId)) { stack_.push_back(base_.get()); }

ModeStack::~ModeStack() = default;

// Only modes still in hostModes_ count; a retired host mode no longer reads as host-owned.
bool ModeStack::IsHostOwned(CommandMode* mode) const {
    return std::any_of(hostModes_.begin(), hostModes_.end(), [&](const auto& m) { return m.get() == mode; });
}

// Removes every occurrence from the stack; a host-owned mode moves to retired_ instead of being
// destroyed, and retired_ is emptied at once only outside a dispatch, so a mouse procedure that
// takes out its own mode still runs on a live object until EndDispatch.
void ModeStack::Drop(CommandMode* mode) {
    stack_.erase(std::remove(stack_.begin(), stack_.end(), mode), stack_.end());
    auto it = std::find_if(hostModes_.begin(), hostModes_.end(), [&](const auto& m) { return m.get() == mode; });
    if (it == hostModes_.end()) return;
    retired_.push_back(std::move(*it));
    hostModes_.erase(it);
    if (!dispatching_) retired_.clear();
}

void ModeStack::Push(CommandMode* mode) {
    if (!mode || mode == base_.get()) return;
    // Re-pushing the current mode re-enters it and leaves the stack as it is.
    if (mode == Current()) {
        mode->ExitMode();
        mode->EnterMode();
        return;
    }
    // Mode is not the top here, so taking out a lower copy leaves the old top in place; that top
    // is the one exited below.
    stack_.erase(std::remove(stack_.begin(), stack_.end(), mode), stack_.end());
    CommandMode* old = Current();
    old->ExitMode();
    stack_.push_back(mode);
    mode->EnterMode();
}

void ModeStack::Pop() {
    CommandMode* top = Current();
    if (top == base_.get()) return;
    top->ExitMode();
    // Dropping before the EnterMode call makes Current() name the mode that was below.
    Drop(top);
    Current()->EnterMode();
}

void ModeStack::Delete(CommandMode* mode) {
    if (!mode || mode == base_.get()) return;
    // A mode not on the stack is ignored, so a second Delete of the same mode does nothing.
    if (std::find(stack_.begin(), stack_.end(), mode) == stack_.end()) return;
    if (mode == Current()) {
        mode->ExitMode();
        Drop(mode);
        Current()->EnterMode();
    } else {
        Drop(mode);
    }
}

void ModeStack::PushHostMode() {
    // The host ends the running tool and whatever it covered; its own tool takes the place.
    Current()->ExitMode();
    while (Current() != base_.get()) Drop(Current());
    auto mode = std::make_unique<HostMode>(MOVE_COMMAND, kHostToolId);
    CommandMode* m = mode.get();
    hostModes_.push_back(std::move(mode));
    stack_.push_back(m);
    m->EnterMode();
}

std::vector<std::string> ModeStack::Kinds() const {
    std::vector<std::string> out;
    // Example: a plug-in mode pushed, then PushHostMode, gives {"base", "host"}.
    for (CommandMode* m : stack_) out.push_back(m == base_.get() ? "base" : IsHostOwned(m) ? "host" : "plugin");
    return out;
}

void ModeStack::EndDispatch() {
    // The count only decreases from a positive value, so an unmatched EndDispatch leaves it at
    // zero; retired modes are freed when the outermost dispatch ends.
    if (dispatching_ > 0 && --dispatching_ == 0) retired_.clear();
}

}  // namespace kvhost
