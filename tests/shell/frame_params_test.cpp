// The "FrameParams" block descriptor: every parameter with its id, name, type, default, range,
// animation flag and control, in declaration order, and the five rollouts.
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One expected parameter definition. Each field is compared with the like-named ParamDef field in
// EveryParameterAsDeclared, and ctrls is compared as a whole vector, so both the order and the
// count of control ids matter.
struct Row {
    int id;
    const char* name;
    ParamType2 type;
    // True only for the rows expected to have dim == stdWorldDim: Width, Height, UOffset, VOffset,
    // Length and WOffset. The spinner test expects EDITTYPE_UNIVERSE for the four of these it
    // lists.
    bool world;
    double def;  // numeric default (unused for the text)
    double lo, hi;
    // Checked against hasRange. For int and bool rows, lo and hi are compared only when this is
    // true, so the 0, 0 range on bool rows is never checked.
    bool ranged;
    bool animatable;
    MapID map;
    std::vector<int> ctrls;
};

// One-letter aliases keep each row of the table on one line.
constexpr ParamType2 F = TYPE_FLOAT, I = TYPE_INT, B = TYPE_BOOL, S = TYPE_STRING;
// Each row's expected mapId. These are the same five MapID values whose rollouts
// RolloutsInPanelOrder checks.
const MapID G = MAP_GENERAL, T = MAP_TRANSFORM, R = MAP_GROUP, C = MAP_CHAINS, N = MAP_CONTINUITY;

// Rows are listed by id, not in declaration order. Id 6 is absent, so ids 0 to 48 give 48 rows.
const std::vector<Row> kRows = {
    {0, "Width", F, true, 10, 0.0001, 1e7, true, true, T, {1102, 1103}},
    {1, "Height", F, true, 10, 0.0001, 1e7, true, true, T, {1104, 1105}},
    {2, "Angle", F, false, 0, -1e7, 1e7, true, true, T, {1123, 1124}},
    {3, "Type", I, false, 1, 0, 1, true, false, G, {1002, 1003}},
    {4, "UOffset", F, true, 0, -1e7, 1e7, true, true, T, {1114, 1115}},
    {5, "VOffset", F, true, 0, -1e7, 1e7, true, true, T, {1116, 1117}},
    {7, "Fit", B, false, 0, 0, 0, false, true, T, {1006}},
    {8, "UTile", F, false, 1, -1e7, 1e7, true, true, T, {1108, 1109}},
    {9, "VTile", F, false, 1, -1e7, 1e7, true, true, T, {1110, 1111}},
    {10, "Length", F, true, 10, 0.0001, 1e7, true, true, T, {1106, 1107}},
    {11, "WTile", F, false, 1, -1e7, 1e7, true, true, T, {1112, 1113}},
    {12, "WOffset", F, true, 0, -1e7, 1e7, true, true, T, {1118, 1119}},
    {13, "UFlip", B, false, 0, 0, 0, false, true, T, {1120}},
    {14, "VFlip", B, false, 0, 0, 0, false, true, T, {1121}},
    {15, "WFlip", B, false, 0, 0, 0, false, true, T, {1122}},
    {16, "MapCh", I, false, 1, 1, 99, true, true, G, {1100, 1101}},
    {17, "Group center", B, false, 0, 0, 0, false, true, G, {1007}},
    {18, "Parallel", B, false, 0, 0, 0, false, true, R, {1008}},
    {19, "Trsh", F, false, 0.1, 0, 360, true, true, R, {1126, 1127}},
    {20, "Prop", B, false, 1, 0, 0, false, true, T, {1010}},
    {21, "kProp", F, false, 1, -1e7, 1e7, true, true, T, {1130, 1131}},
    {22, "ParallelFace", B, false, 0, 0, 0, false, true, R, {1012}},
    {23, "TrshFace", F, false, 0.1, 0, 360, true, true, R, {1128, 1129}},
    {24, "EdgeCenter", I, false, 0, 0, 3, true, false, G, {1016, 1017, 1018, 1035}},
    {25, "MapCenter", B, false, 0, 0, 0, false, true, G, {1019}},
    {26, "BySmooth", B, false, 0, 0, 0, false, true, R, {1022}},
    {27, "SmoothType", I, false, 0, 0, 1, true, false, R, {1023, 1024}},
    {28, "Show map centers", B, false, 0, 0, 0, false, true, G, {1021}},
    {29, "Transform type", I, false, 0, 0, 1, true, false, G, {1026, 1027}},
    {30, "Continued", B, false, 0, 0, 0, false, true, N, {1015}},
    {31, "Condition", I, false, 1, 0, 1, true, false, R, {1029, 1030}},
    {32, "Loop", B, false, 0, 0, 0, false, true, G, {1031}},
    {33, "Loop angle", F, false, 45, 0, 360, true, true, G, {1133, 1134}},
    {34, "Weld", B, false, 0, 0, 0, false, true, G, {1028}},
    {35, "Global", B, false, 0, 0, 0, false, true, G, {1020}},
    {36, "Level", S, false, 0, 0, 0, false, true, N, {1125}},
    {37, "GetUV", B, false, 0, 0, 0, false, false, G, {1025}},
    {38, "Weld treshold", F, false, 0.1, 0, 1e7, true, true, G, {1135, 1136}},
    {39, "Continuite by group", B, false, 0, 0, 0, false, true, N, {1033}},
    {40, "Continuity treshold", F, false, 0.01, 0, 360, true, true, N, {1139, 1140}},
    {41, "Progressive continuity", B, false, 0, 0, 0, false, true, N, {1034}},
    {42, "Chain on", B, false, 0, 0, 0, false, true, C, {1028}},
    {43, "Group all", B, false, 0, 0, 0, false, true, R, {1009}},
    {44, "Change map", B, false, 1, 0, 0, false, true, C, {1030}},
    {45, "auto_width", B, false, 0, 0, 0, false, true, T, {1011}},
    {46, "chain cut", B, false, 0, 0, 0, false, false, C, {1041}},
    {47, "chain join", B, false, 0, 0, 0, false, false, C, {1042}},
    {48, "Chain level", I, false, 10, -1, 10000, true, true, C, {1047, 1048}},
};

TEST(FrameParams, EveryParameterAsDeclared) {
    const ParamBlockDesc2* d = GetFrameParamsDesc();
    // 48 parameters: ids 0 to 48 minus the gap at 6.
    ASSERT_EQ(d->Count(), 48);
    // The gap must stay empty; a parameter given id 6 would fail here even if Count() still
    // matched.
    EXPECT_EQ(d->GetParamDef(6), nullptr);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const ParamDef* p = d->GetParamDef(static_cast<ParamID>(r.id));
        ASSERT_NE(p, nullptr);
        // The internal name must match exactly, including spaces and spelling such as "Weld
        // treshold", because sessions set parameters by this name (for example set "Group all=1").
        EXPECT_EQ(p->int_name, r.name);
        EXPECT_EQ(p->type, r.type);
        EXPECT_EQ(p->dim == stdWorldDim, r.world);
        EXPECT_EQ(p->Animatable(), r.animatable);
        EXPECT_EQ(p->hasRange, r.ranged);
        EXPECT_EQ(p->mapId, r.map);
        EXPECT_EQ(p->ctrlIds, r.ctrls);
        // For float rows, fmin and fmax are always compared. Every float row is ranged, so this
        // never meets an unset range.
        if (r.type == F) {
            // Single-precision constants: the float nearest to each value.
            EXPECT_EQ(p->fdef, static_cast<float>(r.def));
            EXPECT_EQ(p->fmin, static_cast<float>(r.lo));
            EXPECT_EQ(p->fmax, static_cast<float>(r.hi));
        } else if (r.type == S) {
            // The string parameter's default is checked as the text "01"; the row's def is
            // ignored.
            EXPECT_EQ(p->sdef, "01");
        } else {
            // Int and bool rows share idef. A bool default of 1 (Prop, Change map) casts to 1.
            EXPECT_EQ(p->idef, static_cast<int>(r.def));
            if (r.ranged) {
                EXPECT_EQ(p->imin, static_cast<int>(r.lo));
                EXPECT_EQ(p->imax, static_cast<int>(r.hi));
            }
        }
    }
}

// The order of Params() is fixed: sixteen ids in the order given, then ids 17 to 48 in ascending
// order, for 48 in all.
TEST(FrameParams, DeclarationOrderAndHeader) {
    const ParamBlockDesc2* d = GetFrameParamsDesc();
    std::vector<int> expected = {3, 7, 16, 0, 1, 10, 8, 9, 11, 13, 14, 15, 4, 5, 12, 2};
    // Appends the remaining 32 ids. Together with the 16 above, this covers every row of kRows.
    for (int id = 17; id <= 48; ++id) expected.push_back(id);
    std::vector<int> actual;
    for (const ParamDef& p : d->Params()) actual.push_back(p.id);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(d->ID, 0);
    EXPECT_EQ(d->int_name, "FrameParams");
    // The header flags are compared as one raw value, so any added or removed flag bit fails here.
    EXPECT_EQ(d->flags, 0x26u);
    EXPECT_EQ(d->ref_no, 0);
}

// Rollouts must appear in this panel order, each with its dialog and title resource ids.
TEST(FrameParams, RolloutsInPanelOrder) {
    struct Roll {
        MapID id;
        int dialog, title;
        bool closed;
    };
    // The first two rollouts open expanded and the last three start closed.
    const Roll expected[] = {{MAP_GENERAL, 103, 4, false},
                             {MAP_TRANSFORM, 110, 118, false},
                             {MAP_GROUP, 109, 117, true},
                             {MAP_CHAINS, 108, 12, true},
                             {MAP_CONTINUITY, 111, 116, true}};
    const auto& rolls = GetFrameParamsDesc()->Rollouts();
    ASSERT_EQ(rolls.size(), 5u);
    for (size_t i = 0; i < rolls.size(); ++i) {
        EXPECT_EQ(rolls[i].id, expected[i].id);
        EXPECT_EQ(rolls[i].dialogId, expected[i].dialog);
        EXPECT_EQ(rolls[i].titleStringId, expected[i].title);
        // Only the APPENDROLL_CLOSED bit of the rollout flags is checked; other bits may vary.
        EXPECT_EQ((rolls[i].flags & APPENDROLL_CLOSED) != 0, expected[i].closed);
    }
}

// Lists only some of the spinners. Parameters not listed here may use any step.
TEST(FrameParams, SpinnerKindsAndSteps) {
    struct Spin {
        int id;
        EditSpinnerType edit;
        float scale;
    };
    // Each entry gives a parameter id, its spinner edit type and its step. For example, UOffset
    // (4) steps by 0.001 in world units, while Width (0) steps by 0.01.
    const Spin spins[] = {{16, EDITTYPE_INT, 1.0f},       {33, EDITTYPE_FLOAT, 0.1f},    {38, EDITTYPE_FLOAT, 0.1f},
                          {0, EDITTYPE_UNIVERSE, 0.01f},  {1, EDITTYPE_UNIVERSE, 0.01f}, {10, EDITTYPE_UNIVERSE, 0.01f},
                          {8, EDITTYPE_FLOAT, 0.001f},    {4, EDITTYPE_UNIVERSE, 0.001f}, {2, EDITTYPE_FLOAT, 0.01f},
                          {21, EDITTYPE_FLOAT, 0.01f},    {19, EDITTYPE_FLOAT, 0.1f},    {48, EDITTYPE_INT, 1.0f},
                          {40, EDITTYPE_FLOAT, 0.1f}};
    for (const Spin& s : spins) {
        const ParamDef* p = GetFrameParamsDesc()->GetParamDef(static_cast<ParamID>(s.id));
        EXPECT_EQ(p->ctrlType, TYPE_SPINNER) << p->int_name;
        EXPECT_EQ(p->editType, s.edit) << p->int_name;
        // The scale is compared exactly against float literals, so a step written as a double
        // constant that rounds differently would fail.
        EXPECT_EQ(p->scale, s.scale) << p->int_name;
    }
    // The three non-spinner control kinds are checked through named id constants rather than table
    // rows.
    EXPECT_EQ(GetFrameParamsDesc()->GetParamDef(PARAM_GET_UV)->ctrlType, TYPE_CHECKBUTTON);
    EXPECT_EQ(GetFrameParamsDesc()->GetParamDef(PARAM_EDGE_CENTER)->ctrlType, TYPE_RADIO);
    EXPECT_EQ(GetFrameParamsDesc()->GetParamDef(PARAM_LEVEL)->ctrlType, TYPE_EDITBOX);
}

}  // namespace
