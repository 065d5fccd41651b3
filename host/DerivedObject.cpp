/*
 * Keeps a base object and a stack of modifiers as references. Reference 0 is the base and
 * reference k+1 is mods_[k]. Evaluate copies or moves the base, then hands it through each enabled
 * modifier from mods_[0] (the bottom) upward. Each modifier has its own ModContext, kept at the
 * same index.
 */
#include "host/DerivedObject.h"

#include <typeinfo>

namespace kvhost {

DerivedObject::DerivedObject(Object* base) { ReplaceReference(0, base); }

DerivedObject::~DerivedObject() = default;

// Index 0 is the last added modifier: with three modifiers, GetModifier(0) answers mods_[2] and
// GetModifier(2) answers mods_[0]. An index out of range answers null.
Modifier* DerivedObject::GetModifier(int i) {
    return i >= 0 && i < NumModifiers() ? mods_[mods_.size() - 1 - i] : nullptr;
}

ModContext* DerivedObject::GetModContext(int i) {
    return i >= 0 && i < NumModifiers() ? contexts_[contexts_.size() - 1 - i].get() : nullptr;
}

// The null slot is pushed first so NumModifiers already counts it. SetReference then passes its
// range check for index mods_.size() and fills mods_[size-1].
void DerivedObject::AddModifier(Modifier* mod) {
    contexts_.push_back(std::make_unique<ModContext>());
    mods_.push_back(nullptr);
    ReplaceReference(static_cast<int>(mods_.size()), mod);
}

RefTargetHandle DerivedObject::GetReference(int i) {
    if (i == 0) return base_;
    return i >= 1 && i <= NumModifiers() ? mods_[i - 1] : nullptr;
}

// A target of the wrong type is stored as null; such a modifier is then skipped by Evaluate.
void DerivedObject::SetReference(int i, RefTargetHandle t) {
    if (i == 0) base_ = dynamic_cast<Object*>(t);
    else if (i >= 1 && i <= NumModifiers()) mods_[i - 1] = dynamic_cast<Modifier*>(t);
}

// Disabled modifiers still narrow the interval; only null slots are skipped.
Interval DerivedObject::PipelineValidity(TimeValue t) {
    Interval v = FOREVER;
    for (Modifier* m : mods_)
        if (m) v &= m->LocalValidity(t);
    return v;
}

Object* DerivedObject::Evaluate(TimeValue t, INode* node) {
    if (!base_) return nullptr;
    Object* obj = nullptr;
    // Exact type match, so a subclass of PolyObject is cloned rather than moved.
    if (moveBase_ && typeid(*base_) == typeid(PolyObject)) {
        // What Clone gives, without the copy.
        auto* poly = new PolyObject();
        poly->mm = std::move(static_cast<PolyObject*>(base_)->mm);
        static_cast<PolyObject*>(base_)->mm = MNMesh();
        obj = poly;
    } else {
        RemapDir remap;
        obj = dynamic_cast<Object*>(base_->Clone(remap));
    }
    // Cleared whenever a base exists, even when the clone fails, so a move applies to one
    // evaluation only.
    moveBase_ = false;
    if (!obj) return nullptr;
    for (size_t k = 0; k < mods_.size(); ++k) {
        Modifier* mod = mods_[k];
        if (!mod || mod->TestAFlag(A_MOD_DISABLED)) continue;
        // Convert the object to what the modifier takes, when it can be converted.
        if (!obj->IsSubClassOf(mod->InputType()) && obj->CanConvertToType(mod->InputType())) {
            Object* converted = obj->ConvertToType(t, mod->InputType());
            if (converted && converted != obj) {
                obj->DeleteThis();
                obj = converted;
            }
        }
        ObjectState os(obj);
        mod->ModifyObject(t, *contexts_[k], &os, node);
        // The modifier may replace the object; the old one is deleted so only the latest stays
        // owned by the caller.
        if (os.obj != obj && os.obj) {
            obj->DeleteThis();
            obj = os.obj;
        }
    }
    return obj;
}

}  // namespace kvhost
