// Construction, destruction and the host protocol of the modifier, its validity, the node search,
// the "Default" values and the published interface.
#include "engine/Kelvane.h"
#include "engine/EvalScratch.h"

#include "resources/ResourceIds.h"
#include "sdk/Gdi.h"
#include "sdk/Interface.h"
#include "sdk/Resources.h"
#include "shell/FrameParams.h"
#include "shell/KelvaneClassDesc.h"
#include "shell/Library.h"
#include "ui/EditState.h"

#include <new>

// Every cached field is set before MakeAutoParamBlocks, which runs last; pblock starts null and is
// set only through SetReference.
Kelvane::Kelvane() {
    cachedMesh.Init();
    setSizeFromFitRequested = fitWidthRequested = fitHeightRequested = imageAspectRequested = false;
    generalToolImages = chainToolImages = chainTransformImages = nullptr;
    generalRolloutWnd = nullptr;
    chainsRolloutWnd = nullptr;
    pblock = nullptr;
    evaluated = false;
    node = nullptr;
    // Cached fields start at the declared defaults, in the fields' units.
    chainOn = 0;
    changeMap = 1;
    weld = 0;
    global = 0;
    chainLevel = 10;
    width = height = length = 10.0f;
    uOffset = vOffset = wOffset = 0.0f;
    uTile = vTile = wTile = 1.0f;
    uFlip = vFlip = wFlip = 0;
    mapCh = 1;
    angle = 0.0f;
    // Cached angles are stored in radians, converted here from degrees (45 and 0.1 degrees), while
    // SetDefaultParams writes the parameter values in degrees.
    loopAngle = 45.0f * kDegToRad;
    kProp = 1.0f;
    type = 1;
    condition = 1;
    groupCenter = parallel = parallelFace = 0;
    trsh = trshFace = 0.1f * kDegToRad;
    weldThreshold = 0.1f;
    continuityThreshold = 0.01f * kDegToRad;
    continued = continuityByGroup = progressiveContinuity = bySmooth = smoothType = fit = 0;
    prop = 1;
    edgeCenter = mapCenter = transformType = loop = showMapCenters = autoWidth = 0;
    appliedWidth = appliedHeight = appliedLength = 10.0f;
    GetKelvaneDesc()->MakeAutoParamBlocks(this);
}

// The scratch is created on first use and returned on every later call; the unique_ptr frees it
// with the modifier.
EvalScratch& Kelvane::Scratch() {
    if (!scratch_) scratch_ = std::make_unique<EvalScratch>();
    return *scratch_;
}

// Only image lists that were created are destroyed; the scratch is freed by its unique_ptr.
Kelvane::~Kelvane() {
    if (generalToolImages) ImageList_Destroy(generalToolImages);
    if (chainToolImages) ImageList_Destroy(chainToolImages);
    if (chainTransformImages) ImageList_Destroy(chainTransformImages);
}

// A missing string resource gives an empty name, never a null pointer.
void Kelvane::GetClassName(MSTR& s) {
    const char* t = GetString(IDS_CLASS_NAME);
    s = t ? t : "";
}

Class_ID Kelvane::ClassID() { return KELVANE_CLASS_ID; }

MSTR Kelvane::SubAnimName(int) {
    const char* t = GetString(IDS_PARAMS);
    return t ? t : "";
}

// There is only one block: any other ID gives null, as does a missing block.
IParamBlock2* Kelvane::GetParamBlockByID(BlockID id) { return pblock && pblock->ID() == id ? pblock : nullptr; }

// Every reference index sets pblock, so the modifier holds exactly one reference.
void Kelvane::SetReference(int, RefTargetHandle rtarg) { pblock = static_cast<IParamBlock2*>(rtarg); }

const char* Kelvane::GetObjectName() { return GetString(IDS_CLASS_NAME); }

// With nothrow, an allocation failure returns null. Otherwise the clone takes a remapped copy of
// this block as reference 0, and BaseClone copies the base class data.
ReferenceTarget* Kelvane::Clone(RemapDir& remap) {
    Kelvane* clone = new (std::nothrow) Kelvane();
    if (!clone) return nullptr;
    clone->ReplaceReference(0, remap.CloneRef(pblock), TRUE);
    BaseClone(this, clone, remap);
    return clone;
}

// Sends a change for every part, over just the current frame.
void Kelvane::NotifyPreCollapse(INode*, IDerivedObject*, int) {
    const TimeValue t = GetCOREInterface()->GetTime();
    NotifyDependents(Interval(t, t), PART_ALL, REFMSG_CHANGE);
}

// While the modifier is being edited its result is never valid, so it is evaluated again each
// time.
Interval Kelvane::LocalValidity(TimeValue t) {
    if (TestAFlag(A_MOD_BEING_EDITED)) return NEVER;
    return GetValidity(t);
}

Interval Kelvane::GetValidity(TimeValue t) {
    // valid starts at FOREVER and each GetValue narrows it; the values read into f are thrown
    // away, since only the interval is used. With no block the result stays FOREVER.
    Interval valid = FOREVER;
    if (!pblock) return valid;
    static const ParamID floats[] = {PARAM_WIDTH, PARAM_HEIGHT, PARAM_LENGTH, PARAM_ANGLE};
    static const ParamID order[] = {PARAM_TYPE,     PARAM_U_OFFSET, PARAM_V_OFFSET, PARAM_W_OFFSET,  PARAM_FIT,
                                    PARAM_PROP,     PARAM_K_PROP,   PARAM_U_TILE,   PARAM_V_TILE,    PARAM_W_TILE,
                                    PARAM_U_FLIP,   PARAM_V_FLIP,   PARAM_W_FLIP,   PARAM_MAP_CH,    PARAM_GROUP_CENTER,
                                    PARAM_PARALLEL, PARAM_TRSH,     PARAM_PARALLEL_FACE, PARAM_TRSH_FACE};
    float f = 0.0f;
    for (ParamID id : floats) pblock->GetValue(id, t, f, valid);
    for (ParamID id : order) pblock->GetValue(id, t, f, valid);
    return valid;
}

namespace {

// Collects the scene nodes among the dependents.
class MyEnumProc : public DependentEnumProc {
public:
    // Only scene nodes are kept, and the walk goes on so that every dependent is visited.
    int proc(ReferenceMaker* rmaker) override {
        if (rmaker->SuperClassID() == BASENODE_CLASS_ID) nodes.push_back(static_cast<INode*>(rmaker));
        return DEP_ENUM_CONTINUE;
    }
    std::vector<INode*> nodes;
};

}  // namespace

// Walks down through each derived object's modifiers looking for mc, then searches each pipe
// branch of the first non-derived object, returning true on the first match.
bool PipelineHasModContext(ModContext* mc, Object* obj) {
    while (obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
        auto* dobj = static_cast<IDerivedObject*>(obj);
        for (int i = 0; i < dobj->NumModifiers(); ++i)
            if (dobj->GetModContext(i) == mc) return true;
        // Moves one object further down the pipeline.
        obj = dobj->GetObjRef();
    }
    if (!obj) return false;
    for (int i = 0; i < obj->NumPipeBranches(false); ++i)
        if (PipelineHasModContext(mc, obj->GetPipeBranch(i, false))) return true;
    return false;
}

// Gives the first dependent node whose pipeline holds mc. An xref object is searched through its
// reference 0 as the source; null when no node matches.
INode* Kelvane::FindNode(ModContext* mc) {
    MyEnumProc dep;
    DoEnumDependents(&dep);
    for (INode* n : dep.nodes) {
        if (!n) continue;
        Object* obj = n->GetObjectRef();
        if (!obj) continue;
        if (PipelineHasModContext(mc, obj)) return n;
        if (obj->SuperClassID() == SYSTEM_CLASS_ID && obj->ClassID() == XREFOBJ_CLASS_ID) {
            auto* source = dynamic_cast<Object*>(obj->GetReference(0));
            if (source && PipelineHasModContext(mc, source)) return n;
        }
    }
    return nullptr;
}

// Writes each parameter at time t, with angles in degrees; nothing is written when there is no
// block.
void Kelvane::SetDefaultParams(TimeValue t) {
    if (!pblock) return;
    IParamBlock2* pb = pblock;
    pb->SetValue(PARAM_TYPE, t, 1);
    pb->SetValue(PARAM_FIT, t, 0);
    pb->SetValue(PARAM_U_OFFSET, t, 0.0f);
    pb->SetValue(PARAM_V_OFFSET, t, 0.0f);
    pb->SetValue(PARAM_WIDTH, t, 10.0f);
    pb->SetValue(PARAM_HEIGHT, t, 10.0f);
    pb->SetValue(PARAM_U_TILE, t, 1.0f);
    pb->SetValue(PARAM_V_TILE, t, 1.0f);
    pb->SetValue(PARAM_W_TILE, t, 1.0f);
    pb->SetValue(PARAM_U_FLIP, t, 0);
    pb->SetValue(PARAM_V_FLIP, t, 0);
    pb->SetValue(PARAM_MAP_CENTER, t, 0);
    pb->SetValue(PARAM_EDGE_CENTER, t, 0);
    pb->SetValue(PARAM_GROUP_CENTER, t, 0);
    pb->SetValue(PARAM_K_PROP, t, 1.0f);
    pb->SetValue(PARAM_MAP_CH, t, 1);
    pb->SetValue(PARAM_ANGLE, t, 0.0f);
    pb->SetValue(PARAM_PARALLEL, t, 0);
    pb->SetValue(PARAM_TRSH, t, 0.1f);
    pb->SetValue(PARAM_PARALLEL_FACE, t, 0);
    pb->SetValue(PARAM_TRSH_FACE, t, 0.1f);
    pb->SetValue(PARAM_TRANSFORM_TYPE, t, 0);
    pb->SetValue(PARAM_CONTINUED, t, 0);
    pb->SetValue(PARAM_CONDITION, t, 1);
    pb->SetValue(PARAM_WELD, t, 0);
    pb->SetValue(PARAM_GLOBAL, t, 0);
    pb->SetValue(PARAM_PROP, t, 1);
    pb->SetValue(PARAM_BY_SMOOTH, t, 0);
    pb->SetValue(PARAM_SMOOTH_TYPE, t, 0);
    pb->SetValue(PARAM_SHOW_MAP_CENTERS, t, 0);
    pb->SetValue(PARAM_LOOP, t, 0);
    pb->SetValue(PARAM_LOOP_ANGLE, t, 45.0f);
    pb->SetValue(PARAM_LEVEL, t, "01");
    pb->SetValue(PARAM_WELD_THRESHOLD, t, 0.5f);
    pb->SetValue(PARAM_CONTINUITY_BY_GROUP, t, 0);
    pb->SetValue(PARAM_CONTINUITY_THRESHOLD, t, 0.01f);
    pb->SetValue(PARAM_CHAIN_ON, t, 0);
    pb->SetValue(PARAM_CHANGE_MAP, t, 1);
    pb->SetValue(PARAM_AUTO_WIDTH, t, 0);
}

// Only the modifier's own interface ID returns this object; every other ID goes to the base class.
BaseInterface* Kelvane::GetInterface(Interface_ID id) {
    if (id == KELVANE_INTERFACE_ID) return static_cast<IKelvane*>(this);
    return Modifier::GetInterface(id);
}

