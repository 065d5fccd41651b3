// Pipeline objects: base objects with per-channel validity, the poly object, modifiers with their
// mod contexts, derived objects (a modifier stack), XRef objects and scene nodes.
#pragma once
#include "Animatable.h"
#include "Box3.h"
#include "MNMesh.h"
#include "Matrix3.h"

class INode;
class IDerivedObject;
class Mtl;
class ViewExp;
class IObjParam;
class CreateMouseCallBack;

using ChannelMask = DWORD;
constexpr ChannelMask TOPO_CHANNEL = 1 << 0;
constexpr ChannelMask GEOM_CHANNEL = 1 << 1;
constexpr ChannelMask TEXMAP_CHANNEL = 1 << 2;
constexpr ChannelMask MTL_CHANNEL = 1 << 3;
constexpr ChannelMask SELECT_CHANNEL = 1 << 4;
constexpr ChannelMask SUBSEL_TYPE_CHANNEL = 1 << 5;
constexpr ChannelMask DISP_ATTRIB_CHANNEL = 1 << 6;
constexpr ChannelMask VERTCOLOR_CHANNEL = 1 << 7;
constexpr int TOPO_CHAN_NUM = 0;
constexpr int GEOM_CHAN_NUM = 1;
constexpr int TEXMAP_CHAN_NUM = 2;
constexpr int MTL_CHAN_NUM = 3;
constexpr int SELECT_CHAN_NUM = 4;
constexpr int SUBSEL_TYPE_CHAN_NUM = 5;
constexpr int DISP_ATTRIB_CHAN_NUM = 6;
constexpr int VERTCOLOR_CHAN_NUM = 7;
constexpr int NUM_OBJ_CHANS = 8;

class BaseObject : public ReferenceTarget {
public:
    ~BaseObject() override;
    virtual const char* GetObjectName() { return ""; }
    virtual int HitTest(TimeValue, INode*, int /*type*/, int /*crossing*/, int /*flags*/, IPoint2*, ViewExp*) {
        return 0;
    }
    virtual int Display(TimeValue, INode*, ViewExp*, int /*flags*/) { return 0; }
    virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
    virtual void BeginEditParams(IObjParam*, ULONG /*flags*/, Animatable* /*prev*/) {}
    virtual void EndEditParams(IObjParam*, ULONG /*flags*/, Animatable* /*next*/) {}
};

class Object : public BaseObject {
public:
    ~Object() override;
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    virtual int IsSubClassOf(Class_ID id) { return ClassID() == id; }
    virtual int CanConvertToType(Class_ID id) { return IsSubClassOf(id); }
    // This object when it already is of that class; else a new object (owned by the caller) or null.
    virtual Object* ConvertToType(TimeValue, Class_ID id) { return IsSubClassOf(id) ? this : nullptr; }
    virtual DWORD GetSubselState() { return 0; }
    virtual int NumPipeBranches(bool /*selected*/ = true) { return 0; }
    virtual Object* GetPipeBranch(int, bool /*selected*/ = true) { return nullptr; }

    // Validity of channel nchan (one of the *_CHAN_NUM values).
    void UpdateValidity(int nchan, Interval v);
    Interval ChannelValidity(TimeValue t, int nchan) const;
    void SetChannelValidity(int nchan, Interval v);

private:
    Interval valid_[NUM_OBJ_CHANS] = {FOREVER, FOREVER, FOREVER, FOREVER, FOREVER, FOREVER, FOREVER, FOREVER};
};

// An editable polygon object: a poly mesh and its sub-object selection level.
class PolyObject : public Object {
public:
    ~PolyObject() override;
    Class_ID ClassID() override { return polyObjectClassID; }
    void GetClassName(MSTR& s) override { s = "Editable Poly"; }
    MNMesh& GetMesh() { return mm; }
    DWORD GetSubselState() override { return static_cast<DWORD>(mm.selLevel); }
    ReferenceTarget* Clone(RemapDir& remap) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
        return REF_SUCCEED;
    }
    MNMesh mm;
};

// The object flowing through a pipeline.
class ObjectState {
public:
    ObjectState() = default;
    explicit ObjectState(Object* o) : obj(o) {}
    Object* obj = nullptr;
};

// What one application of a modifier keeps: its bounding box and transform in the object.
class ModContext {
public:
    ModContext() = default;
    Matrix3* tm = nullptr;
    Box3* box = nullptr;
    void* localData = nullptr;
};

class Modifier : public BaseObject {
public:
    ~Modifier() override;
    // A modifier's hit test and display take its mod context; the object forms stay reachable.
    using BaseObject::Display;
    using BaseObject::HitTest;
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    virtual Interval LocalValidity(TimeValue) { return FOREVER; }
    virtual ChannelMask ChannelsUsed() = 0;
    virtual ChannelMask ChannelsChanged() = 0;
    virtual void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) = 0;
    virtual Class_ID InputType() = 0;
    virtual BOOL ChangeTopology() { return TRUE; }
    virtual BOOL HasUVW() { return FALSE; }
    virtual void SetGenUVW(BOOL) {}
    virtual void NotifyPreCollapse(INode*, IDerivedObject*, int) {}
    virtual void NotifyPostCollapse(INode*, Object*, IDerivedObject*, int) {}
    virtual int HitTest(TimeValue, INode*, int, int, int, IPoint2*, ViewExp*, ModContext*) { return 0; }
    virtual int Display(TimeValue, INode*, ViewExp*, int, ModContext*) { return 0; }
};

// A modifier stack on a base object. Modifier 0 is the top of the stack.
class IDerivedObject : public Object {
public:
    ~IDerivedObject() override;
    SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }
    Class_ID ClassID() override { return derivedObjectClassID; }
    virtual int NumModifiers() = 0;
    virtual Modifier* GetModifier(int i) = 0;
    virtual ModContext* GetModContext(int i) = 0;
    virtual Object* GetObjRef() = 0;
};

// An object that stands for an object of another scene; reference 0 is that source object.
class XRefObject : public Object {
public:
    ~XRefObject() override;
    SClass_ID SuperClassID() override { return SYSTEM_CLASS_ID; }
    Class_ID ClassID() override { return XREFOBJ_CLASS_ID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? source_ : nullptr; }
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) source_ = t;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
        return REF_SUCCEED;
    }

private:
    RefTargetHandle source_ = nullptr;
};

class INode : public ReferenceTarget {
public:
    ~INode() override;
    SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
    virtual const char* GetName() = 0;
    // Takes the object's vertices to world space at t.
    virtual Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) = 0;
    virtual Object* GetObjectRef() = 0;
    // The object at the top of the node's pipeline at t.
    virtual const ObjectState& EvalWorldState(TimeValue t, BOOL evalHidden = TRUE) = 0;
    virtual Mtl* GetMtl() = 0;
};
