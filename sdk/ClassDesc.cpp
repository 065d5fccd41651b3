/*
 * Keeps a class descriptor's list of parameter block descriptors, with no duplicates and no nulls,
 * and uses it to build blocks and to pass the opening and closing of rollouts on to the host
 * interface. Lookups by index or by id answer null when nothing matches.
 */
#include "ClassDesc.h"

#include "Interface.h"

#include <algorithm>

ClassDesc::~ClassDesc() = default;
ClassDesc2::~ClassDesc2() = default;

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* pbd) {
    if (pbd && std::find(pbDescs_.begin(), pbDescs_.end(), pbd) == pbDescs_.end()) pbDescs_.push_back(pbd);
}

void ClassDesc2::RemoveParamBlockDesc(ParamBlockDesc2* pbd) {
    pbDescs_.erase(std::remove(pbDescs_.begin(), pbDescs_.end(), pbd), pbDescs_.end());
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) const {
    return i >= 0 && i < NumParamBlockDescs() ? pbDescs_[i] : nullptr;
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) const {
    for (ParamBlockDesc2* d : pbDescs_)
        if (d->ID == id) return d;
    return nullptr;
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
    if (!owner) return;
    for (ParamBlockDesc2* d : pbDescs_)
        if (d->flags & P_AUTO_CONSTRUCT) owner->ReplaceReference(d->ref_no, new IParamBlock2(d));
}

void ClassDesc2::BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable*) {
    if (ip) ip->OpenParamMaps(this, obj, flags);
}

void ClassDesc2::EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable*) {
    if (ip) ip->CloseParamMaps(this, obj, flags);
}
