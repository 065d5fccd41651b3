// The host's command-mode stack: its own base mode at the bottom (never popped or deleted), the
// host's tools and the plug-in's modes above. The current mode is the top.
#pragma once
#include "sdk/CommandMode.h"

#include <memory>
#include <string>
#include <vector>

namespace kvhost {

class ModeStack {
public:
    ModeStack();
    ~ModeStack();
    ModeStack(const ModeStack&) = delete;
    ModeStack& operator=(const ModeStack&) = delete;

    CommandMode* Current() const { return stack_.back(); }
    // Exits the current mode, then enters mode (a mode stands once in the stack: pushing one that is
    // lower down takes it out there first; pushing the current one exits and enters it again).
    void Push(CommandMode* mode);
    // Pops the top unless it is the base mode; the mode below is entered again.
    void Pop();
    // Takes mode out wherever it stands (exiting it, and entering the one below, when current).
    void Delete(CommandMode* mode);
    // The user picks one of the host's tools: the running mode is ended and every mode above the
    // base taken out, then a host mode is pushed.
    void PushHostMode();
    // Each mode bottom first: "base", "host" or "plugin".
    std::vector<std::string> Kinds() const;

    // While a mouse procedure runs, host modes taken out stay alive until it has returned.
    void BeginDispatch() { ++dispatching_; }
    void EndDispatch();

private:
    bool IsHostOwned(CommandMode* mode) const;
    void Drop(CommandMode* mode);
    std::unique_ptr<CommandMode> base_;
    std::vector<CommandMode*> stack_;
    std::vector<std::unique_ptr<CommandMode>> hostModes_;  // live host modes (in the stack)
    std::vector<std::unique_ptr<CommandMode>> retired_;    // taken out during a dispatch
    int dispatching_ = 0;
};

}  // namespace kvhost
