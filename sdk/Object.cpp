/*
 * Defines the pipeline classes' virtual destructors out of line, gives per-channel validity access
 * that ignores channel numbers outside 0 to NUM_OBJ_CHANS - 1, and clones a poly object by
 * assigning its mesh to a new one.
 */
#include "Object.h"

BaseObject::~BaseObject() = default;
Object::~Object() = default;
PolyObject::~PolyObject() = default;
Modifier::~Modifier() = default;
IDerivedObject::~IDerivedObject() = default;
XRefObject::~XRefObject() = default;
INode::~INode() = default;

void Object::UpdateValidity(int nchan, Interval v) {
    // Intersects rather than replaces, so a channel's validity only ever narrows until
    // SetChannelValidity resets it.
    if (nchan >= 0 && nchan < NUM_OBJ_CHANS) valid_[nchan] &= v;
}

Interval Object::ChannelValidity(TimeValue, int nchan) const {
    // A channel number out of range reads as NEVER, so callers treat it as never valid.
    return nchan >= 0 && nchan < NUM_OBJ_CHANS ? valid_[nchan] : NEVER;
}

void Object::SetChannelValidity(int nchan, Interval v) {
    if (nchan >= 0 && nchan < NUM_OBJ_CHANS) valid_[nchan] = v;
}

ReferenceTarget* PolyObject::Clone(RemapDir&) {
    auto* c = new PolyObject();
    c->mm = mm;
    return c;
}
