// Class, superclass and interface identities, and the ids this SDK gives its own classes.
#pragma once
#include "WinTypes.h"

using SClass_ID = DWORD;

// A class identity made of two parts; both must match for equality.
class Class_ID {
public:
    constexpr Class_ID() = default;
    constexpr Class_ID(DWORD a, DWORD b) : a_(a), b_(b) {}
    constexpr DWORD PartA() const { return a_; }
    constexpr DWORD PartB() const { return b_; }
    constexpr bool operator==(const Class_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
    constexpr bool operator!=(const Class_ID& o) const { return !(*this == o); }

private:
    // A default-built Class_ID has both parts all ones, so it differs from the zero-part id that
    // Animatable::ClassID answers.
    DWORD a_ = 0xFFFFFFFF, b_ = 0xFFFFFFFF;
};

// Interface identity compared by both parts, as BaseInterface::GetID answers it for GetInterface
// lookups.
class Interface_ID {
public:
    constexpr Interface_ID() = default;
    constexpr Interface_ID(DWORD a, DWORD b) : a_(a), b_(b) {}
    constexpr bool operator==(const Interface_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
    constexpr bool operator!=(const Interface_ID& o) const { return !(*this == o); }
    constexpr DWORD PartA() const { return a_; }
    constexpr DWORD PartB() const { return b_; }

private:
    // Unlike Class_ID, this defaults to zero parts.
    DWORD a_ = 0, b_ = 0;
};

// Superclass ids.
constexpr SClass_ID BASENODE_CLASS_ID = 0x1;
constexpr SClass_ID GEN_DERIVOB_CLASS_ID = 0x2;
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
constexpr SClass_ID SYSTEM_CLASS_ID = 0x60;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x82;
constexpr SClass_ID MATERIAL_CLASS_ID = 0xC00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;
constexpr SClass_ID OSM_CLASS_ID = 0x810;
// Not a superclass: NotifyDependents takes it as the sclass filter that lets every dependent
// through.
constexpr SClass_ID NOTIFY_ALL = 0xFFFFFFF0;

// Class ids of the host objects that plug-ins test for.
constexpr Class_ID polyObjectClassID(0x4B5E0001, 0);
constexpr Class_ID derivedObjectClassID(0x4B5E0002, 0);
constexpr Class_ID XREFOBJ_CLASS_ID(0x92AAB38C, 0);
constexpr Class_ID MULTIMTL_CLASS_ID(0x200, 0);
constexpr Class_ID STDMTL_CLASS_ID(0x2, 0);
constexpr Class_ID BMTEX_CLASS_ID(0x240, 0);
constexpr Class_ID PARAMBLOCK2_CLASS_ID(0x4B5E0003, 0);
