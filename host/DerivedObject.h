// A modifier stack on a base object. Modifier 0 is the top of the stack; evaluation runs from
// the bottom (the last modifier) up on a copy of the base object.
#pragma once
#include "sdk/Object.h"

#include <memory>
#include <vector>

namespace kvhost {

class DerivedObject : public IDerivedObject {
public:
    // Takes a reference to the base object.
    explicit DerivedObject(Object* base);
    ~DerivedObject() override;

    int NumModifiers() override { return static_cast<int>(mods_.size()); }
    Modifier* GetModifier(int i) override;
    ModContext* GetModContext(int i) override;
    Object* GetObjRef() override { return base_; }
    // Puts a modifier on top of the stack (it becomes modifier 0) with a new mod context.
    void AddModifier(Modifier* mod);

    int NumRefs() override { return 1 + NumModifiers(); }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle t) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
        return REF_SUCCEED;
    }
    // The pipeline's validity at t: what every modifier answers for its local validity.
    Interval PipelineValidity(TimeValue t);
    // Evaluates the stack at t on a copy of the base object; the caller owns the result.
    Object* Evaluate(TimeValue t, INode* node);
    // The next evaluation moves the base poly object's mesh into its result instead of copying
    // it, leaving the base empty: for a caller that evaluates for the last time.
    void MoveBaseOnNextEvaluation(bool move = true) { moveBase_ = move; }

private:
    Object* base_ = nullptr;
    std::vector<Modifier*> mods_;  // bottom of the stack first
    std::vector<std::unique_ptr<ModContext>> contexts_;
    bool moveBase_ = false;
};

}  // namespace kvhost
