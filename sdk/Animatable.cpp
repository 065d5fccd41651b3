/*
 * Keeps both sides of each reference in step: the maker's slot vector and the target's dependent
 * list. DropSlot removes a maker from a target only when none of its slots still holds that
 * target, and it deletes the target when its last dependent leaves. A dying target empties every
 * slot that points to it and tells the maker through SetReference. RemapDir memoizes clones, so a
 * target shared by several makers is cloned once.
 */
#include "Animatable.h"

#include <algorithm>
#include <unordered_set>

ReferenceMaker::~ReferenceMaker() {
    // Passes delOld as true, so targets that only this maker referenced are deleted with it.
    for (size_t i = 0; i < refs_.size(); ++i) DropSlot(i, true);
}

RefTargetHandle ReferenceMaker::RecordedReference(int which) const {
    return which >= 0 && static_cast<size_t>(which) < refs_.size() ? refs_[which] : nullptr;
}

void ReferenceMaker::DropSlot(size_t i, bool delOld) {
    ReferenceTarget* old = refs_[i];
    refs_[i] = nullptr;
    if (!old) return;
    // Another slot of this maker may still hold the same target.
    if (std::find(refs_.begin(), refs_.end(), old) != refs_.end()) return;
    auto& deps = old->dependents_;
    deps.erase(std::remove(deps.begin(), deps.end(), this), deps.end());
    if (delOld && deps.empty()) old->DeleteThis();
}

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle newTarg, BOOL delOld) {
    if (which < 0) return REF_FAIL;
    // Slots grow on demand: replacing slot 3 of an empty maker makes four slots, the first three
    // null.
    if (refs_.size() <= static_cast<size_t>(which)) refs_.resize(which + 1, nullptr);
    // Setting the same target again leaves the dependent lists alone and only tells the maker once
    // more.
    if (refs_[which] == newTarg) {
        SetReference(which, newTarg);
        return REF_SUCCEED;
    }
    // A maker appears once in a target's list however many of its slots hold that target.
    if (newTarg && std::find(newTarg->dependents_.begin(), newTarg->dependents_.end(), this) == newTarg->dependents_.end())
        newTarg->dependents_.push_back(this);
    DropSlot(which, delOld != FALSE);
    refs_[which] = newTarg;
    SetReference(which, newTarg);
    return REF_SUCCEED;
}

void ReferenceMaker::DeleteAllRefs() {
    for (size_t i = 0; i < refs_.size(); ++i) {
        if (!refs_[i]) continue;
        DropSlot(i, true);
        SetReference(static_cast<int>(i), nullptr);
    }
}

ReferenceTarget::~ReferenceTarget() {
    // Dependents forget this target; they are told through SetReference while they still live.
    const std::vector<ReferenceMaker*> deps = dependents_;
    dependents_.clear();
    for (ReferenceMaker* d : deps) {
        for (size_t i = 0; i < d->refs_.size(); ++i) {
            if (d->refs_[i] != this) continue;
            d->refs_[i] = nullptr;
            d->SetReference(static_cast<int>(i), nullptr);
        }
    }
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                                            SClass_ID sclass, BOOL propagate, RefTargetHandle hTarg) {
    // Working from a copy lets dependents replace or drop references while they are being told.
    const std::vector<ReferenceMaker*> deps = dependents_;
    for (ReferenceMaker* d : deps) {
        if (sclass != NOTIFY_ALL && d->SuperClassID() != sclass) continue;
        PartID part = partID;
        const RefResult r = d->NotifyRefChanged(changeInt, hTarg ? hTarg : this, part, message, propagate);
        // REF_STOP from any dependent ends the whole notification, and the remaining dependents
        // are not told.
        if (r == REF_STOP) return REF_STOP;
        if (propagate && r == REF_SUCCEED)
            if (ReferenceTarget* t = d->AsTarget()) t->NotifyDependents(changeInt, part, message, sclass, propagate);
    }
    return REF_SUCCEED;
}

int ReferenceTarget::DoEnumDependents(DependentEnumProc* dep) {
    std::unordered_set<ReferenceMaker*> seen;
    // Pushed in reverse so the first dependent is popped, and visited, first; the seen set keeps
    // shared or cyclic dependents from being visited twice.
    std::vector<ReferenceMaker*> stack(dependents_.rbegin(), dependents_.rend());
    while (!stack.empty()) {
        ReferenceMaker* d = stack.back();
        stack.pop_back();
        if (!seen.insert(d).second) continue;
        const int r = dep->proc(d);
        if (r == DEP_ENUM_HALT) return 1;
        // SKIP visits the maker but not its own dependents.
        if (r == DEP_ENUM_SKIP) continue;
        if (ReferenceTarget* t = d->AsTarget())
            for (auto it = t->dependents_.rbegin(); it != t->dependents_.rend(); ++it) stack.push_back(*it);
    }
    return 0;
}

RefTargetHandle RemapDir::CloneRef(RefTargetHandle oldTarg) {
    if (!oldTarg) return nullptr;
    for (const auto& [from, to] : done_)
        if (from == oldTarg) return to;
    // A null clone is recorded too, so a failed Clone is not tried again.
    RefTargetHandle c = oldTarg->Clone(*this);
    done_.emplace_back(oldTarg, c);
    return c;
}
