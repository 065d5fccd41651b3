// Animatables and the reference system: makers hold references to targets, targets know their
// dependents and notify them of changes; interfaces are published through GetInterface.
#pragma once
#include "ClassId.h"
#include "Interval.h"
#include "WinTypes.h"

#include <string>
#include <vector>

using MSTR = std::string;
using TSTR = std::string;

class ReferenceTarget;
class ReferenceMaker;
class IParamBlock2;
class RemapDir;
class ISave;
class ILoad;
using RefTargetHandle = ReferenceTarget*;
using RefMakerHandle = ReferenceMaker*;

using RefResult = int;
constexpr RefResult REF_FAIL = 0;
constexpr RefResult REF_SUCCEED = 1;
constexpr RefResult REF_DONTCARE = 2;
constexpr RefResult REF_STOP = 3;

using RefMessage = unsigned;
constexpr RefMessage REFMSG_CHANGE = 0xFA;
constexpr RefMessage REFMSG_TARGET_DELETED = 0x10;
constexpr RefMessage REFMSG_BEGIN_EDIT = 0x120;
constexpr RefMessage REFMSG_END_EDIT = 0x130;
constexpr RefMessage REFMSG_MOD_DISPLAY_ON = 0x140;
constexpr RefMessage REFMSG_MOD_DISPLAY_OFF = 0x150;

using PartID = DWORD;
constexpr PartID PART_TOPO = 1 << 0;
constexpr PartID PART_GEOM = 1 << 1;
constexpr PartID PART_TEXMAP = 1 << 2;
constexpr PartID PART_ALL = 0xFFFFFFFF;

using IOResult = int;
constexpr IOResult IO_OK = 0;
constexpr IOResult IO_END = 1;
constexpr IOResult IO_ERROR = 2;

// Animatable flag bits.
constexpr DWORD A_MOD_BEING_EDITED = 1u << 14;
constexpr DWORD A_MOD_DISABLED = 1u << 15;

// An interface an object publishes; identified by its Interface_ID.
class BaseInterface {
public:
    virtual ~BaseInterface() = default;
    virtual Interface_ID GetID() const = 0;
};

class Animatable {
public:
    Animatable() = default;
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    virtual ~Animatable() = default;

    virtual void GetClassName(MSTR& s) { s.clear(); }
    virtual Class_ID ClassID() { return Class_ID(0, 0); }
    virtual SClass_ID SuperClassID() { return 0; }
    virtual void DeleteThis() { delete this; }
    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int) { return nullptr; }
    virtual MSTR SubAnimName(int) { return MSTR(); }
    virtual BaseInterface* GetInterface(Interface_ID) { return nullptr; }
    virtual int NumParamBlocks() { return 0; }
    virtual IParamBlock2* GetParamBlock(int) { return nullptr; }
    virtual IParamBlock2* GetParamBlockByID(short) { return nullptr; }

    void SetAFlag(DWORD mask) { aflag |= mask; }
    void ClearAFlag(DWORD mask) { aflag &= ~mask; }
    BOOL TestAFlag(DWORD mask) const { return (aflag & mask) ? TRUE : FALSE; }

private:
    DWORD aflag = 0;
};

class ReferenceMaker : public Animatable {
public:
    ~ReferenceMaker() override;

    virtual int NumRefs() { return 0; }
    virtual RefTargetHandle GetReference(int) { return nullptr; }
    // Told by ReplaceReference which target now stands in slot i.
    virtual void SetReference(int, RefTargetHandle) {}
    virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                       RefMessage message, BOOL propagate) = 0;
    virtual IOResult Save(ISave*) { return IO_OK; }
    virtual IOResult Load(ILoad*) { return IO_OK; }
    virtual ReferenceTarget* AsTarget() { return nullptr; }

    // Makes newTarg the reference in slot which. The old target loses this dependent and, with
    // delOld, is deleted when no dependent is left.
    RefResult ReplaceReference(int which, RefTargetHandle newTarg, BOOL delOld = TRUE);
    // Drops every reference (deleting targets left without dependents).
    void DeleteAllRefs();
    // The target in slot which as the reference system records it.
    RefTargetHandle RecordedReference(int which) const;

private:
    friend class ReferenceTarget;
    void DropSlot(size_t i, bool delOld);
    std::vector<ReferenceTarget*> refs_;
};

// A visitor over the dependents of a target: proc answers one of the DEP_ENUM values.
class DependentEnumProc {
public:
    virtual ~DependentEnumProc() = default;
    virtual int proc(ReferenceMaker* rmaker) = 0;
};
constexpr int DEP_ENUM_CONTINUE = 0;
constexpr int DEP_ENUM_HALT = 1;
constexpr int DEP_ENUM_SKIP = 2;

class ReferenceTarget : public ReferenceMaker {
public:
    ~ReferenceTarget() override;
    ReferenceTarget* AsTarget() override { return this; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
        return REF_SUCCEED;
    }

    // Tells every dependent (of superclass sclass, or all) of a change; dependents that answer
    // REF_SUCCEED pass it on to their own dependents when propagate is set.
    RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                               SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE, RefTargetHandle hTarg = nullptr);
    // Visits the dependents, then theirs, each once, until proc halts. Answers 1 when halted.
    int DoEnumDependents(DependentEnumProc* dep);
    const std::vector<ReferenceMaker*>& Dependents() const { return dependents_; }

    virtual ReferenceTarget* Clone(RemapDir&) { return nullptr; }
    void BaseClone(ReferenceTarget*, ReferenceTarget*, RemapDir&) {}

private:
    friend class ReferenceMaker;
    std::vector<ReferenceMaker*> dependents_;
};

// Maps originals to their clones while a group of objects is cloned.
class RemapDir {
public:
    virtual ~RemapDir() = default;
    virtual RefTargetHandle CloneRef(RefTargetHandle oldTarg);

private:
    std::vector<std::pair<RefTargetHandle, RefTargetHandle>> done_;
};
