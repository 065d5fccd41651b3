/*
 * Implements parameter block descriptors and the blocks made from them. A descriptor registers
 * itself with its class descriptor on construction and removes itself on destruction; lookups by
 * id or name are linear scans of the parameter list. A block keeps one variant per parameter,
 * indexed exactly like the descriptor's list, so IDtoIndex gives the slot in values_. Reads and
 * writes convert between float and int but never to or from text, and every successful write or
 * reset goes through Notify. The descriptor must outlive its blocks, which dereference it on every
 * access.
 */
#include "ParamBlock.h"

#include "ParamMap.h"

#include "ClassDesc.h"

#include <cmath>

ParamBlockDesc2::ParamBlockDesc2(BlockID id, std::string intName, int localName, ClassDesc2* classDesc, DWORD fl,
                                 int refNo, std::vector<RolloutDef> rollouts, std::vector<ParamDef> params)
    : ID(id), int_name(std::move(intName)), local_name(localName), cd(classDesc), flags(fl), ref_no(refNo),
      rollouts_(std::move(rollouts)), params_(std::move(params)) {
    // Paired with the removal in the destructor; copying is deleted, so each registration is
    // matched by exactly one removal.
    if (cd) cd->AddParamBlockDesc(this);
}

ParamBlockDesc2::~ParamBlockDesc2() {
    if (cd) cd->RemoveParamBlockDesc(this);
}

// The first match wins if ids repeat. -1 for an unknown id is what GetParamDef and
// IParamBlock2::Find test for.
int ParamBlockDesc2::IDtoIndex(ParamID id) const {
    for (int i = 0; i < Count(); ++i)
        if (params_[i].id == id) return i;
    return -1;
}

const ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) const {
    const int i = IDtoIndex(id);
    return i < 0 ? nullptr : &params_[i];
}

const ParamDef* ParamBlockDesc2::FindParamByName(const std::string& name) const {
    for (const ParamDef& p : params_)
        if (p.int_name == name) return &p;
    return nullptr;
}

void ParamBlockDesc2::SetUserDlgProc(MapID map, ParamMap2UserDlgProc* proc) {
    bool stored = false;
    // Entries are appended only when no entry for the map exists, so at most one matches. A null
    // proc is stored as given.
    for (auto& [m, p] : dlgProcs_)
        if (m == map) {
            p = proc;
            stored = true;
        }
    if (!stored) dlgProcs_.emplace_back(map, proc);
    // Hands the new procedure to a rollout that is already showing, so it takes effect without
    // reopening the rollout.
    if (IParamMap2* open = GetOpenMap(map)) open->SetUserDlgProc(proc);
}

void ParamBlockDesc2::SetOpenMap(MapID map, IParamMap2* pmap) {
    // Entries are never removed; the host closes a rollout by storing null, which GetOpenMap then
    // returns.
    for (auto& [m, p] : openMaps_)
        if (m == map) {
            p = pmap;
            return;
        }
    openMaps_.emplace_back(map, pmap);
}

IParamMap2* ParamBlockDesc2::GetOpenMap(MapID map) const {
    for (const auto& [m, p] : openMaps_)
        if (m == map) return p;
    return nullptr;
}

ParamMap2UserDlgProc* ParamBlockDesc2::GetUserDlgProc(MapID map) const {
    for (const auto& [m, p] : dlgProcs_)
        if (m == map) return p;
    return nullptr;
}

IParamBlock2::IParamBlock2(ParamBlockDesc2* desc) : desc_(desc) {
    // Built in declaration order so the indices match params_. TYPE_INT, TYPE_BOOL and any other
    // non-float, non-string type all take the int alternative from idef.
    for (const ParamDef& p : desc_->Params()) {
        if (p.type == TYPE_FLOAT) values_.emplace_back(p.fdef);
        else if (p.type == TYPE_STRING) values_.emplace_back(p.sdef);
        else values_.emplace_back(p.idef);
    }
}

IParamBlock2::~IParamBlock2() = default;

IParamBlock2::Value* IParamBlock2::Find(ParamID id) {
    const int i = desc_->IDtoIndex(id);
    return i < 0 ? nullptr : &values_[i];
}

void IParamBlock2::Notify(ParamID id) {
    // Recorded before notifying, so dependents can query LastNotifyParamID while handling
    // REFMSG_CHANGE.
    lastNotify_ = id;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue, float& v, Interval& valid, int) {
    Value* x = Find(id);
    if (!x) return FALSE;
    // An int parameter read as float is widened. A string parameter gives FALSE and leaves v
    // unchanged.
    if (auto* f = std::get_if<float>(x)) v = *f;
    else if (auto* i = std::get_if<int>(x)) v = static_cast<float>(*i);
    else return FALSE;
    valid &= FOREVER;
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue, int& v, Interval& valid, int) {
    Value* x = Find(id);
    if (!x) return FALSE;
    if (auto* i = std::get_if<int>(x)) v = *i;
    else if (auto* f = std::get_if<float>(x)) v = std::isfinite(*f) && std::fabs(*f) < 2.0e9f ? static_cast<int>(*f) : 0;
    else return FALSE;
    valid &= FOREVER;
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue, const char*& v, Interval& valid, int) {
    Value* x = Find(id);
    auto* s = x ? std::get_if<std::string>(x) : nullptr;
    if (!s) return FALSE;
    // The pointer belongs to the stored string and is invalidated when this parameter is set,
    // reset or the block is destroyed.
    v = s->c_str();
    valid &= FOREVER;
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue, float v, int) {
    Value* x = Find(id);
    if (!x) return FALSE;
    // The stored alternative never changes type. Setting 2.9 on an int parameter stores 2.
    if (std::holds_alternative<float>(*x)) *x = v;
    else if (std::holds_alternative<int>(*x)) *x = std::isfinite(v) && std::fabs(v) < 2.0e9f ? static_cast<int>(v) : 0;
    else return FALSE;
    Notify(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue, int v, int) {
    Value* x = Find(id);
    if (!x) return FALSE;
    if (std::holds_alternative<int>(*x)) *x = v;
    else if (std::holds_alternative<float>(*x)) *x = static_cast<float>(v);
    else return FALSE;
    Notify(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue, const char* v, int) {
    Value* x = Find(id);
    if (!x || !std::holds_alternative<std::string>(*x)) return FALSE;
    *x = std::string(v ? v : "");
    Notify(id);
    return TRUE;
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t) {
    // These wrappers return 0 or null for an unknown id or a mismatched type, which callers cannot
    // tell from a stored 0.
    float v = 0.0f;
    Interval iv = FOREVER;
    GetValue(id, t, v, iv);
    return v;
}

int IParamBlock2::GetInt(ParamID id, TimeValue t) {
    int v = 0;
    Interval iv = FOREVER;
    GetValue(id, t, v, iv);
    return v;
}

const char* IParamBlock2::GetStr(ParamID id, TimeValue t) {
    const char* v = nullptr;
    Interval iv = FOREVER;
    GetValue(id, t, v, iv);
    return v;
}

void IParamBlock2::ResetAll(BOOL, BOOL) {
    const auto& params = desc_->Params();
    for (size_t i = 0; i < params.size(); ++i) {
        const ParamDef& p = params[i];
        if (p.type == TYPE_FLOAT) values_[i] = p.fdef;
        else if (p.type == TYPE_STRING) values_[i] = p.sdef;
        else values_[i] = p.idef;
    }
    // -1 marks a whole-block change, and LastNotifyParamID then reports -1.
    Notify(-1);
}

ReferenceTarget* IParamBlock2::Clone(RemapDir&) {
    // The clone shares the descriptor and copies the values. Its lastNotify_ starts at -1 and it
    // has no dependents yet.
    auto* c = new IParamBlock2(desc_);
    c->values_ = values_;
    return c;
}
