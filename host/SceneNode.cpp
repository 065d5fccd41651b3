#include "host/SceneNode.h"

#include "host/DerivedObject.h"

namespace kvhost {

SceneNode::SceneNode(std::string name, Object* obj) : name_(std::move(name)) { ReplaceReference(0, obj); }

SceneNode::~SceneNode() {
    DropResult();
    // The pipeline's objects hold references to each other; release them while the node lives.
    DeleteAllRefs();
}

void SceneNode::DropResult() {
    if (result_ && result_ != obj_) result_->DeleteThis();
    result_ = nullptr;
    state_ = ObjectState();
}

Matrix3 SceneNode::GetObjectTM(TimeValue, Interval* valid) {
    if (valid) *valid &= FOREVER;
    return tm_;
}

void SceneNode::SetReference(int i, RefTargetHandle t) {
    if (i != 0) return;
    obj_ = dynamic_cast<Object*>(t);
    dirty_ = true;
}

RefResult SceneNode::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
    // Writes made by the evaluation itself do not call for another evaluation, nor do they reach
    // the node's own dependents (the host's loop would redraw for nothing).
    if (message == REFMSG_CHANGE && evaluating_) return REF_DONTCARE;
    if (message == REFMSG_CHANGE) dirty_ = true;
    return REF_SUCCEED;
}

bool SceneNode::NeedsEvaluation(TimeValue t) {
    if (dirty_ || !result_ || t != evalTime_) return true;
    if (auto* d = dynamic_cast<DerivedObject*>(obj_)) return !d->PipelineValidity(t).InInterval(t);
    return false;
}

const ObjectState& SceneNode::EvalWorldState(TimeValue t, BOOL) {
    if (!NeedsEvaluation(t)) return state_;
    DropResult();
    evaluating_ = true;
    if (auto* d = dynamic_cast<DerivedObject*>(obj_)) {
        result_ = d->Evaluate(t, this);
    } else if (obj_) {
        RemapDir remap;
        result_ = dynamic_cast<Object*>(obj_->Clone(remap));
    }
    evaluating_ = false;
    dirty_ = false;
    evalTime_ = t;
    ++evaluations_;
    state_ = ObjectState(result_);
    return state_;
}

}  // namespace kvhost
