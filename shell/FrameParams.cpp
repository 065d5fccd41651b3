/*
 * Describes a parameter block as data. It lists five rollouts, each with a map id, a dialog
 * resource, a string and flags, and the parameter definitions, each bound to one map id and one or
 * more control ids. Small builders fill a ParamDef by type, and On, Check and Spin then add the
 * control binding, so every entry reads as a type builder wrapped in a binder.
 */
#include "shell/FrameParams.h"

#include "resources/ResourceIds.h"

namespace {

// Serves as a practically unbounded limit for float ranges.
constexpr float kBig = 1e7f;
// The lower limit for width, height and length, which keeps those sizes above zero.
constexpr float kMinSize = 0.0001f;

// Floats are animatable and use the default dimension unless told otherwise; world=true selects
// the world-unit dimension used here for sizes and offsets. A range is always set.
ParamDef Float(ParamID id, const char* name, float def, float lo, float hi, bool world = false, bool anim = true) {
    ParamDef p;
    p.id = id;
    p.int_name = name;
    p.type = TYPE_FLOAT;
    p.flags = anim ? P_ANIMATABLE : 0;
    p.dim = world ? stdWorldDim : defaultDim;
    p.fdef = def;
    p.hasRange = true;
    p.fmin = lo;
    p.fmax = hi;
    return p;
}

// Unlike the other builders, anim has no default, so every call states it: the radio-group ints
// pass false, and the spinner ints pass true.
ParamDef Int(ParamID id, const char* name, int def, int lo, int hi, bool anim) {
    ParamDef p;
    p.id = id;
    p.int_name = name;
    p.type = TYPE_INT;
    p.flags = anim ? P_ANIMATABLE : 0;
    p.idef = def;
    p.hasRange = true;
    p.imin = lo;
    p.imax = hi;
    return p;
}

// Booleans carry no range; their default travels in the int default.
ParamDef Bool(ParamID id, const char* name, int def, bool anim = true) {
    ParamDef p;
    p.id = id;
    p.int_name = name;
    p.type = TYPE_BOOL;
    p.flags = anim ? P_ANIMATABLE : 0;
    p.idef = def;
    return p;
}

// Strings are always flagged animatable and carry no range.
ParamDef Text(ParamID id, const char* name, const char* def) {
    ParamDef p;
    p.id = id;
    p.int_name = name;
    p.type = TYPE_STRING;
    p.flags = P_ANIMATABLE;
    p.sdef = def;
    return p;
}

// Binds a parameter to its control on a rollout.
ParamDef On(ParamDef p, MapID map, ControlType2 ctrl, std::vector<int> ids, EditSpinnerType edit = EDITTYPE_NONE,
            float scale = 0.0f) {
    // Works on a copy and overwrites the binding; here a spinner gets {edit, spin}, and a radio
    // group gets one id per value in its range (EdgeCenter, ranging 0 to 3, has four ids).
    p.mapId = map;
    p.ctrlType = ctrl;
    p.ctrlIds = std::move(ids);
    p.editType = edit;
    p.scale = scale;
    return p;
}

ParamDef Check(ParamDef p, MapID map, int id) { return On(std::move(p), map, TYPE_SINGLECHEKBOX, {id}); }
// Binds a spinner pair as {edit, spin} together with its edit type and spinner scale.
ParamDef Spin(ParamDef p, MapID map, int edit, int spin, EditSpinnerType type, float scale) {
    return On(std::move(p), map, TYPE_SPINNER, {edit, spin}, type, scale);
}

}  // namespace

std::vector<RolloutDef> FrameParamsRollouts() {
    // Rollouts come out in this order; the last three carry APPENDROLL_CLOSED.
    return {
        {MAP_GENERAL, IDD_GENERAL, IDS_PARAMS, 0},
        {MAP_TRANSFORM, IDD_TRANSFORM, IDS_TRANSFORM, 0},
        {MAP_GROUP, IDD_GROUP, IDS_GROUP, APPENDROLL_CLOSED},
        {MAP_CHAINS, IDD_CHAINS, IDS_CHAINS, APPENDROLL_CLOSED},
        {MAP_CONTINUITY, IDD_CONTINUITY, IDS_CONTINUITY, APPENDROLL_CLOSED},
    };
}

std::vector<ParamDef> FrameParamsDefs() {
    // One-letter aliases for the five map ids keep each entry short.
    const MapID G = MAP_GENERAL, T = MAP_TRANSFORM, R = MAP_GROUP, C = MAP_CHAINS, N = MAP_CONTINUITY;
    // The list order is the definition order, not sorted by id. Control ids are unique only within
    // one map: 1028 is a check on both MAP_GENERAL and MAP_CHAINS, and 1030 is a radio button on
    // MAP_GROUP and a check on MAP_CHAINS.
    return {
        On(Int(PARAM_TYPE, "Type", 1, 0, 1, false), G, TYPE_RADIO, {1002, 1003}),
        Check(Bool(PARAM_FIT, "Fit", 0), T, 1006),
        Spin(Int(PARAM_MAP_CH, "MapCh", 1, 1, 99, true), G, 1100, 1101, EDITTYPE_INT, 1.0f),
        Spin(Float(PARAM_WIDTH, "Width", 10.0f, kMinSize, kBig, true), T, 1102, 1103, EDITTYPE_UNIVERSE, 0.01f),
        Spin(Float(PARAM_HEIGHT, "Height", 10.0f, kMinSize, kBig, true), T, 1104, 1105, EDITTYPE_UNIVERSE, 0.01f),
        Spin(Float(PARAM_LENGTH, "Length", 10.0f, kMinSize, kBig, true), T, 1106, 1107, EDITTYPE_UNIVERSE, 0.01f),
        Spin(Float(PARAM_U_TILE, "UTile", 1.0f, -kBig, kBig), T, 1108, 1109, EDITTYPE_FLOAT, 0.001f),
        Spin(Float(PARAM_V_TILE, "VTile", 1.0f, -kBig, kBig), T, 1110, 1111, EDITTYPE_FLOAT, 0.001f),
        Spin(Float(PARAM_W_TILE, "WTile", 1.0f, -kBig, kBig), T, 1112, 1113, EDITTYPE_FLOAT, 0.001f),
        Check(Bool(PARAM_U_FLIP, "UFlip", 0), T, 1120),
        Check(Bool(PARAM_V_FLIP, "VFlip", 0), T, 1121),
        Check(Bool(PARAM_W_FLIP, "WFlip", 0), T, 1122),
        Spin(Float(PARAM_U_OFFSET, "UOffset", 0.0f, -kBig, kBig, true), T, 1114, 1115, EDITTYPE_UNIVERSE, 0.001f),
        Spin(Float(PARAM_V_OFFSET, "VOffset", 0.0f, -kBig, kBig, true), T, 1116, 1117, EDITTYPE_UNIVERSE, 0.001f),
        Spin(Float(PARAM_W_OFFSET, "WOffset", 0.0f, -kBig, kBig, true), T, 1118, 1119, EDITTYPE_UNIVERSE, 0.001f),
        Spin(Float(PARAM_ANGLE, "Angle", 0.0f, -kBig, kBig), T, 1123, 1124, EDITTYPE_FLOAT, 0.01f),
        Check(Bool(PARAM_GROUP_CENTER, "Group center", 0), G, 1007),
        Check(Bool(PARAM_PARALLEL, "Parallel", 0), R, 1008),
        Spin(Float(PARAM_TRSH, "Trsh", 0.1f, 0.0f, 360.0f), R, 1126, 1127, EDITTYPE_FLOAT, 0.1f),
        Check(Bool(PARAM_PROP, "Prop", 1), T, 1010),
        Spin(Float(PARAM_K_PROP, "kProp", 1.0f, -kBig, kBig), T, 1130, 1131, EDITTYPE_FLOAT, 0.01f),
        Check(Bool(PARAM_PARALLEL_FACE, "ParallelFace", 0), R, 1012),
        Spin(Float(PARAM_TRSH_FACE, "TrshFace", 0.1f, 0.0f, 360.0f), R, 1128, 1129, EDITTYPE_FLOAT, 0.1f),
        On(Int(PARAM_EDGE_CENTER, "EdgeCenter", 0, 0, 3, false), G, TYPE_RADIO, {1016, 1017, 1018, 1035}),
        Check(Bool(PARAM_MAP_CENTER, "MapCenter", 0), G, 1019),
        Check(Bool(PARAM_BY_SMOOTH, "BySmooth", 0), R, 1022),
        On(Int(PARAM_SMOOTH_TYPE, "SmoothType", 0, 0, 1, false), R, TYPE_RADIO, {1023, 1024}),
        Check(Bool(PARAM_SHOW_MAP_CENTERS, "Show map centers", 0), G, 1021),
        On(Int(PARAM_TRANSFORM_TYPE, "Transform type", 0, 0, 1, false), G, TYPE_RADIO, {1026, 1027}),
        Check(Bool(PARAM_CONTINUED, "Continued", 0), N, 1015),
        On(Int(PARAM_CONDITION, "Condition", 1, 0, 1, false), R, TYPE_RADIO, {1029, 1030}),
        Check(Bool(PARAM_LOOP, "Loop", 0), G, 1031),
        Spin(Float(PARAM_LOOP_ANGLE, "Loop angle", 45.0f, 0.0f, 360.0f), G, 1133, 1134, EDITTYPE_FLOAT, 0.1f),
        Check(Bool(PARAM_WELD, "Weld", 0), G, 1028),
        Check(Bool(PARAM_GLOBAL, "Global", 0), G, 1020),
        On(Text(PARAM_LEVEL, "Level", "01"), N, TYPE_EDITBOX, {1125}),
        On(Bool(PARAM_GET_UV, "GetUV", 0, false), G, TYPE_CHECKBUTTON, {1025}),
        Spin(Float(PARAM_WELD_THRESHOLD, "Weld treshold", 0.1f, 0.0f, kBig), G, 1135, 1136, EDITTYPE_FLOAT, 0.1f),
        Check(Bool(PARAM_CONTINUITY_BY_GROUP, "Continuite by group", 0), N, 1033),
        Spin(Float(PARAM_CONTINUITY_THRESHOLD, "Continuity treshold", 0.01f, 0.0f, 360.0f), N, 1139, 1140,
             EDITTYPE_FLOAT, 0.1f),
        Check(Bool(PARAM_PROGRESSIVE_CONTINUITY, "Progressive continuity", 0), N, 1034),
        Check(Bool(PARAM_CHAIN_ON, "Chain on", 0), C, 1028),
        Check(Bool(PARAM_GROUP_ALL, "Group all", 0), R, 1009),
        Check(Bool(PARAM_CHANGE_MAP, "Change map", 1), C, 1030),
        Check(Bool(PARAM_AUTO_WIDTH, "auto_width", 0), T, 1011),
        On(Bool(PARAM_CHAIN_CUT, "chain cut", 0, false), C, TYPE_CHECKBUTTON, {1041}),
        On(Bool(PARAM_CHAIN_JOIN, "chain join", 0, false), C, TYPE_CHECKBUTTON, {1042}),
        Spin(Int(PARAM_CHAIN_LEVEL, "Chain level", 10, -1, 10000, true), C, 1047, 1048, EDITTYPE_INT, 1.0f),
    };
}
