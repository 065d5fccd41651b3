// Listens to the node as one of its dependents: remembers whether a change reached it since the
// last redraw (parameter writes reach it through the modifier) or the modifier's display went on
// or off, and whether that display is on.
#pragma once
#include "sdk/Animatable.h"

namespace kvhost {

class ChangeWatcher : public ReferenceMaker {
public:
    explicit ChangeWatcher(ReferenceTarget* node);
    ~ChangeWatcher() override;

    // Answers whether a change arrived since the last call, and forgets it.
    bool TakeChange();
    // While ignoring (the host's own evaluation and redraw), changes are not remembered.
    void Ignore(bool on) { ignoring_ = on; }
    bool ModDisplayOn() const { return modDisplay_; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? node_ : nullptr; }
    void SetReference(int i, RefTargetHandle t) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override;

private:
    RefTargetHandle node_ = nullptr;
    bool changed_ = false;
    bool ignoring_ = false;
    bool modDisplay_ = false;
};

}  // namespace kvhost
