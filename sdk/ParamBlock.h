// Parameter blocks: a block descriptor (parameters with ids, names, types, defaults, ranges,
// flags, and the rollouts that show them) and the blocks made from it, which hold one constant
// value per parameter and notify their dependents of every change.
#pragma once
#include "Animatable.h"

#include <string>
#include <variant>
#include <vector>

class ClassDesc2;
class IParamMap2;
class ParamMap2UserDlgProc;

using ParamID = short;
using BlockID = short;
using MapID = short;

enum ParamType2 { TYPE_FLOAT = 0, TYPE_INT = 1, TYPE_BOOL = 4, TYPE_STRING = 8 };
enum ParamDimension { defaultDim = 0, stdWorldDim = 1 };

// Block flags.
constexpr DWORD P_AUTO_CONSTRUCT = 0x2;
constexpr DWORD P_AUTO_UI = 0x4;
constexpr DWORD P_MULTIMAP = 0x20;
// Parameter flags.
constexpr DWORD P_ANIMATABLE = 0x1;
// Rollout flags.
constexpr DWORD APPENDROLL_CLOSED = 0x1;

enum ControlType2 { TYPE_NONE_CTRL = 0, TYPE_SPINNER, TYPE_RADIO, TYPE_SINGLECHEKBOX, TYPE_CHECKBUTTON, TYPE_EDITBOX };
enum EditSpinnerType { EDITTYPE_NONE = 0, EDITTYPE_INT, EDITTYPE_FLOAT, EDITTYPE_UNIVERSE };

// One parameter of a block descriptor. Numeric defaults and ranges are kept as floats for float
// parameters and as ints for int and bool parameters.
struct ParamDef {
    ParamID id = -1;
    std::string int_name;
    ParamType2 type = TYPE_FLOAT;
    DWORD flags = 0;
    ParamDimension dim = defaultDim;
    float fdef = 0.0f;
    int idef = 0;
    std::string sdef;
    bool hasRange = false;
    float fmin = 0.0f, fmax = 0.0f;
    int imin = 0, imax = 0;
    // The control that shows the parameter.
    MapID mapId = -1;
    ControlType2 ctrlType = TYPE_NONE_CTRL;
    std::vector<int> ctrlIds;
    EditSpinnerType editType = EDITTYPE_NONE;
    float scale = 0.0f;

    bool Animatable() const { return (flags & P_ANIMATABLE) != 0; }
};

// One rollout (parameter map) of a block descriptor.
struct RolloutDef {
    MapID id = 0;
    int dialogId = 0;
    int titleStringId = 0;
    DWORD flags = 0;
};

class ParamBlockDesc2 {
public:
    // Builds the descriptor and registers it with its class descriptor (when given).
    ParamBlockDesc2(BlockID id, std::string intName, int localName, ClassDesc2* cd, DWORD flags, int refNo,
                    std::vector<RolloutDef> rollouts, std::vector<ParamDef> params);
    ~ParamBlockDesc2();
    ParamBlockDesc2(const ParamBlockDesc2&) = delete;
    ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;

    BlockID ID;
    std::string int_name;
    int local_name;
    ClassDesc2* cd;
    DWORD flags;
    int ref_no;

    int Count() const { return static_cast<int>(params_.size()); }
    // Parameters in declaration order.
    const std::vector<ParamDef>& Params() const { return params_; }
    const std::vector<RolloutDef>& Rollouts() const { return rollouts_; }
    int IDtoIndex(ParamID id) const;
    ParamID IndextoID(int i) const { return i >= 0 && i < Count() ? params_[i].id : ParamID(-1); }
    // The parameter with that id, or null.
    const ParamDef* GetParamDef(ParamID id) const;
    // The parameter with that internal name, or null.
    const ParamDef* FindParamByName(const std::string& name) const;

    // Attaches a plug-in's dialog procedure to a rollout; on a rollout that is open the map hands
    // it on (and the procedure receives WM_INITDIALOG).
    void SetUserDlgProc(MapID map, ParamMap2UserDlgProc* proc);
    ParamMap2UserDlgProc* GetUserDlgProc(MapID map) const;
    // The parameter map of a rollout while the host shows it (null when closed); set by the host.
    void SetOpenMap(MapID map, IParamMap2* pmap);
    IParamMap2* GetOpenMap(MapID map) const;

private:
    std::vector<RolloutDef> rollouts_;
    std::vector<ParamDef> params_;
    std::vector<std::pair<MapID, ParamMap2UserDlgProc*>> dlgProcs_;
    std::vector<std::pair<MapID, IParamMap2*>> openMaps_;
};

// A parameter block. Values are constant over time, so every read is valid FOREVER.
class IParamBlock2 : public ReferenceTarget {
public:
    explicit IParamBlock2(ParamBlockDesc2* desc);
    ~IParamBlock2() override;

    BlockID ID() const { return desc_->ID; }
    ParamBlockDesc2* GetDesc() const { return desc_; }
    SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
    Class_ID ClassID() override { return PARAMBLOCK2_CLASS_ID; }

    // Value at t; valid is narrowed to the value's validity. FALSE for an unknown id or a type
    // that cannot be converted (text to or from a number).
    BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, const char*& v, Interval& valid, int tabIndex = 0);
    // Stores the value as given (no clamping) and notifies the dependents.
    BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const char* v, int tabIndex = 0);
    float GetFloat(ParamID id, TimeValue t = 0);
    int GetInt(ParamID id, TimeValue t = 0);
    const char* GetStr(ParamID id, TimeValue t = 0);
    // Id of the parameter whose change was notified last, -1 before any change or after ResetAll.
    ParamID LastNotifyParamID() const { return lastNotify_; }
    // Every parameter back to its declared default; one notification.
    void ResetAll(BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE);

    ReferenceTarget* Clone(RemapDir& remap) override;

private:
    using Value = std::variant<float, int, std::string>;
    Value* Find(ParamID id);
    void Notify(ParamID id);
    ParamBlockDesc2* desc_;
    ParamID lastNotify_ = -1;
    std::vector<Value> values_;  // in declaration order
};
