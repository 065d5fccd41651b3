// A scene node: its object (reference 0), object transform and material. The node evaluates its
// pipeline lazily: a change notification only marks it out of date, and the next request for the
// world state evaluates once.
#pragma once
#include "sdk/Material.h"
#include "sdk/Object.h"

#include <memory>
#include <string>

namespace kvhost {

class SceneNode : public INode {
public:
    SceneNode(std::string name, Object* obj);
    ~SceneNode() override;

    const char* GetName() override { return name_.c_str(); }
    Matrix3 GetObjectTM(TimeValue, Interval* valid = nullptr) override;
    Object* GetObjectRef() override { return obj_; }
    const ObjectState& EvalWorldState(TimeValue t, BOOL evalHidden = TRUE) override;
    Mtl* GetMtl() override { return mtl_.get(); }

    void SetMtl(std::unique_ptr<Mtl> mtl) { mtl_ = std::move(mtl); }
    void SetObjectTM(const Matrix3& tm) { tm_ = tm; }
    // True when the next EvalWorldState will evaluate the pipeline.
    bool NeedsEvaluation(TimeValue t);
    int EvaluationCount() const { return evaluations_; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? obj_ : nullptr; }
    void SetReference(int i, RefTargetHandle t) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override;

private:
    void DropResult();
    std::string name_;
    Object* obj_ = nullptr;
    std::unique_ptr<Mtl> mtl_;
    Matrix3 tm_;
    ObjectState state_;
    Object* result_ = nullptr;  // owned; the evaluated object
    bool dirty_ = true;
    bool evaluating_ = false;
    TimeValue evalTime_ = 0;
    int evaluations_ = 0;
};

}  // namespace kvhost
