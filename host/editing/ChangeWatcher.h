// Listens to the node and the modifier's block as one of their dependents: remembers whether a
// change reached them since the last redraw, and whether the modifier's display is on.
#pragma once
#include "sdk/Animatable.h"

namespace kvhost {

class ChangeWatcher : public ReferenceMaker {
public:
    ChangeWatcher(ReferenceTarget* node, ReferenceTarget* block);
    ~ChangeWatcher() override;

    // Answers whether a change arrived since the last call, and forgets it.
    bool TakeChange();
    // While ignoring (the host's own evaluation and redraw), changes are not remembered.
    void Ignore(bool on) { ignoring_ = on; }
    bool ModDisplayOn() const { return modDisplay_; }
    // Stops listening to the block (the modifier is gone from the stack).
    void DropBlock() { ReplaceReference(1, nullptr, FALSE); }

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? node_ : i == 1 ? block_ : nullptr; }
    void SetReference(int i, RefTargetHandle t) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override;

private:
    RefTargetHandle node_ = nullptr;
    RefTargetHandle block_ = nullptr;
    bool changed_ = false;
    bool ignoring_ = false;
    bool modDisplay_ = false;
};

}  // namespace kvhost
