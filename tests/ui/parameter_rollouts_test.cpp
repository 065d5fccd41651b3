// The General, Transform, Group and Continuity rollouts: tool bar, enabling rules (also applied
// again to every open rollout after a write in code), offset conversion, one-shot requests and the
// "Default" reset.
#include "sdk/CustomControls.h"
#include "sdk/Gdi.h"
#include "ui/DlgProcs.h"
#include "ui/EditTest.h"
#include "ui/ToolIds.h"

#include <cmath>
#include <limits>

namespace {

using kvtest::EditTest;

// Control 1132 is the General rollout's tool bar. It must use the modifier's own image list of 24
// x 23 icons. Each button k of the five is a check button with id BTN_PICK_EDGE + k, showing image
// k when out and k + 5 when pressed, whether enabled or disabled. No button starts checked.
TEST_F(EditTest, GeneralToolBarHasTheFiveToolButtons) {
    Open();
    HWND bar = GetDlgItem(General(), 1132);
    ASSERT_NE(mod->generalToolImages, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(mod->generalToolImages, &cx, &cy);
    EXPECT_EQ(cx, 24);
    EXPECT_EQ(cy, 23);
    ICustToolbar* tb = GetICustToolbar(bar);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->GetImage(), mod->generalToolImages);
    ReleaseICustToolbar(tb);
    for (int k = 0; k < 5; ++k) {
        ToolButtonItem item(CTB_PUSHBUTTON, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        // checked starts true and enabled false, so the expectations below hold only if
        // GetToolbarItem wrote them.
        bool checked = true, enabled = false;
        ASSERT_TRUE(GetToolbarItem(bar, k, &item, &checked, &enabled));
        EXPECT_EQ(item.type, CTB_CHECKBUTTON);
        EXPECT_EQ(item.id, BTN_PICK_EDGE + k);
        EXPECT_EQ(item.outEnabled, k);
        EXPECT_EQ(item.inEnabled, k + 5);
        EXPECT_EQ(item.outDisabled, k);
        EXPECT_EQ(item.inDisabled, k + 5);
        EXPECT_EQ(item.imageWidth, 24);
        EXPECT_EQ(item.imageHeight, 23);
        EXPECT_EQ(item.buttonWidth, 24);
        EXPECT_EQ(item.buttonHeight, 23);
        EXPECT_EQ(item.helpId, 0);
        EXPECT_EQ(item.label, "");
        EXPECT_EQ(item.orientation, 31);
        EXPECT_FALSE(checked);
    }
    // A lookup at index 5, one past the last button, must fail, which shows there are exactly
    // five.
    EXPECT_FALSE(GetToolbarItem(bar, 5, nullptr, nullptr, nullptr));
    // Zero means every custom control interface taken was given back, both the rollout's own and
    // the tool bar taken and released just above.
    EXPECT_EQ(CustomControlInterfacesOut(), 0);
}

// Each Open builds the three image lists, and Close keeps them. The next Open frees the old lists
// as it makes new ones, so the count stays at before + 3 across both openings. Only destroying the
// modifier brings it back to before.
TEST_F(EditTest, ASecondOpeningBuildsFreshImageListsAndKeepsOneOfEach) {
    const int before = ImageListsAlive();
    Open();
    const HIMAGELIST general = mod->generalToolImages;
    const HIMAGELIST chain = mod->chainToolImages;
    const HIMAGELIST transform = mod->chainTransformImages;
    EXPECT_EQ(ImageListsAlive(), before + 3);
    Close();
    EXPECT_EQ(ImageListsAlive(), before + 3);  // the modifier keeps them until it goes
    Open();
    EXPECT_EQ(ImageListsAlive(), before + 3);
    EXPECT_NE(mod->generalToolImages, general);
    EXPECT_NE(mod->chainToolImages, chain);
    EXPECT_NE(mod->chainTransformImages, transform);
    // The first general list's handle now answers the same as a null handle, which shows it was
    // destroyed rather than reused.
    EXPECT_EQ(ImageList_GetImageCount(general), ImageList_GetImageCount(nullptr));  // gone
    Close();
    mod.reset();
    EXPECT_EQ(ImageListsAlive(), before);
}

// While PARAM_GROUP_CENTER is on, the three buttons 1016 to 1018 are disabled; 1035 stays enabled
// either way.
TEST_F(EditTest, FaceCenterDisablesTheEdgeEndButtons) {
    for (bool faceCenter : {false, true}) {
        SCOPED_TRACE(faceCenter);
        // The parameter is written before Open, so the rollout's first enabling pass is what is
        // checked.
        mod->pblock->SetValue(PARAM_GROUP_CENTER, 0, faceCenter ? 1 : 0);
        Open();
        for (int id : {1016, 1017, 1018}) EXPECT_EQ(Enabled(MAP_GENERAL, id), !faceCenter) << id;
        EXPECT_TRUE(Enabled(MAP_GENERAL, 1035));
        const int changes = Changes();
        // Clicking check box 1007 flips the parameter, and the three buttons take the opposite
        // state at once, without the rollout being reopened.
        host.Click(MAP_GENERAL, 1007);
        for (int id : {1016, 1017, 1018}) EXPECT_EQ(Enabled(MAP_GENERAL, id), faceCenter) << id;
        EXPECT_TRUE(Enabled(MAP_GENERAL, 1035));
        EXPECT_EQ(Changes() - changes, 1);  // the block's own notice only
        Close();
    }
}

// Spinner 1136 is auto-scaled with reset value 0.1, and it is enabled exactly when PARAM_WELD is
// on. Clicking 1028 flips the weld parameter and with it the spinner.
TEST_F(EditTest, WeldThresholdFollowsWeld) {
    for (bool weld : {false, true}) {
        SCOPED_TRACE(weld);
        mod->pblock->SetValue(PARAM_WELD, 0, weld ? 1 : 0);
        Open();
        ISpinnerControl* s = GetISpinner(GetDlgItem(General(), 1136));
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->GetAutoScale());
        EXPECT_FLOAT_EQ(s->GetResetValue(), 0.1f);
        EXPECT_EQ(s->IsEnabled() != FALSE, weld);
        host.Click(MAP_GENERAL, 1028);
        EXPECT_EQ(s->IsEnabled() != FALSE, !weld);
        ReleaseISpinner(s);
        Close();
    }
}

// The offsets convert from the last evaluation's values when "Edge"/"Map" really changes; a
// result that is not a finite number is not written, each offset on its own.
TEST_F(EditTest, OffsetConversionBetweenEdgeAndMapUnits) {
    // An infinite width feeds the "infinite size" case, where edge-to-map multiplies an offset by
    // half of it.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // This is written both to the cached mod->transformType and to the parameter. Clicking the
        // other button is then a real change, and clicking the same one is not.
        int lastType;  // transform type of the last evaluation
        int click;     // 1026 "Edge", 1027 "Map"
        float width, height, uOffset, vOffset;
        float expectU, expectV;  // 7 and 8: not written
    };
    // Edge units are offsets over half the size: "map to edge" gives u = 5 / (10 / 2) = 1 and v =
    // 5 / (20 / 2) = 0.5. "Edge to map" gives 1 * 5 = 5 and 1 * 10 = 10. In "overflow", 1e30 *
    // 1e30 / 2 becomes infinite and is dropped, while v = 2 * 1e30 / 2 = 1e30 is kept. Zero sizes
    // give an infinity or 0 / 0, which is skipped offset by offset.
    const Case cases[] = {
        {"map to edge", 1, 1026, 10.0f, 20.0f, 5.0f, 5.0f, 1.0f, 0.5f},
        {"edge to map", 0, 1027, 10.0f, 20.0f, 1.0f, 1.0f, 5.0f, 10.0f},
        {"edge again", 0, 1026, 10.0f, 20.0f, 1.0f, 1.0f, 7.0f, 8.0f},
        {"map again", 1, 1027, 10.0f, 20.0f, 5.0f, 5.0f, 7.0f, 8.0f},
        {"zero width", 1, 1026, 0.0f, 20.0f, 5.0f, 5.0f, 7.0f, 0.5f},
        {"zero height", 1, 1026, 10.0f, 0.0f, 5.0f, 5.0f, 1.0f, 8.0f},
        {"zero over zero", 1, 1026, 0.0f, 0.0f, 0.0f, 0.0f, 7.0f, 8.0f},
        {"infinite size", 0, 1027, inf, 20.0f, 1.0f, 1.0f, 7.0f, 10.0f},
        {"overflow", 0, 1027, 1e30f, 1e30f, 1e30f, 2.0f, 7.0f, 1e30f},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion reads these cached evaluation values, not the block. The block's offsets
        // are set to other numbers so a converted result can be told apart.
        mod->transformType = c.lastType;
        mod->width = c.width;
        mod->height = c.height;
        mod->uOffset = c.uOffset;
        mod->vOffset = c.vOffset;
        mod->pblock->SetValue(PARAM_TRANSFORM_TYPE, 0, c.lastType);
        mod->pblock->SetValue(PARAM_U_OFFSET, 0, 7.0f);
        mod->pblock->SetValue(PARAM_V_OFFSET, 0, 8.0f);
        // The W offset is set as well, to show that only U and V are converted.
        mod->pblock->SetValue(PARAM_W_OFFSET, 0, 9.0f);
        const int changes = Changes();
        host.Click(MAP_GENERAL, c.click);
        // The transform type is written on every click, including "edge again" and "map again",
        // where no conversion happens.
        EXPECT_EQ(Param(PARAM_TRANSFORM_TYPE), c.click == 1026 ? 0 : 1);
        EXPECT_FLOAT_EQ(FParam(PARAM_U_OFFSET), c.expectU);
        EXPECT_FLOAT_EQ(FParam(PARAM_V_OFFSET), c.expectV);
        EXPECT_EQ(FParam(PARAM_W_OFFSET), 9.0f);
        EXPECT_TRUE(std::isfinite(FParam(PARAM_U_OFFSET)) && std::isfinite(FParam(PARAM_V_OFFSET)));
        // The map's write, each conversion write, and the procedure's own notice.
        const int writes = (c.expectU != 7.0f) + (c.expectV != 8.0f);
        // "Map to edge" writes both offsets and expects 4 notices. "Zero width" writes only V, so
        // 3. "Edge again" writes neither, so 2.
        EXPECT_EQ(Changes() - changes, 2 + writes);
    }
}

// The buttons tested here are 1011 on General, and 1013 and 1014 on Transform. Each click must
// raise its own request flag and send exactly one change notice.
TEST_F(EditTest, RequestButtonsSetTheirFlagAndNotify) {
    struct Case {
        MapID map;
        int id;
        // A pointer to member lets one loop check and clear each of the three flags.
        bool Kelvane::*flag;
    };
    const Case cases[] = {
        {MAP_GENERAL, 1011, &Kelvane::imageAspectRequested},
        {MAP_TRANSFORM, 1013, &Kelvane::fitWidthRequested},
        {MAP_TRANSFORM, 1014, &Kelvane::fitHeightRequested},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int changes = Changes();
        host.Click(c.map, c.id);
        EXPECT_TRUE(mod.get()->*c.flag);
        EXPECT_EQ(Changes() - changes, 1);
        // Clearing the flag keeps each case independent and lets the final check see only what the
        // later clicks did.
        mod.get()->*c.flag = false;
    }
    // Neither "Loop by angle:" nor "A" has a flag: both still notify beside their parameter.
    for (auto [map, id] : {std::pair{MAP_GENERAL, 1031}, std::pair{MAP_TRANSFORM, 1011}}) {
        // Id 1011 appears in both the General and the Transform rollout; the map chooses which
        // control is clicked. These two controls give two notices each instead of one.
        const int changes = Changes();
        host.Click(map, id);
        EXPECT_EQ(Changes() - changes, 2) << id;
    }
    // Every flag was cleared above, so this shows that the two flagless clicks raised no request,
    // setSizeFromFitRequested included.
    EXPECT_FALSE(mod->imageAspectRequested || mod->fitWidthRequested || mod->fitHeightRequested ||
                 mod->setSizeFromFitRequested);
}

// With Fit on, clicking 1009 raises the request and leaves width, height and length at 3. With Fit
// off, it sets all three back to 10, which is also their spinners' reset value.
TEST_F(EditTest, SetSizeFromFitRequestsWithFitAndResetsWithout) {
    for (bool fit : {true, false}) {
        SCOPED_TRACE(fit);
        mod->pblock->SetValue(PARAM_FIT, 0, fit ? 1 : 0);
        for (ParamID id : {PARAM_WIDTH, PARAM_HEIGHT, PARAM_LENGTH}) mod->pblock->SetValue(id, 0, 3.0f);
        Open();
        host.Click(MAP_TRANSFORM, 1009);
        EXPECT_EQ(mod->setSizeFromFitRequested, fit);
        for (ParamID id : {PARAM_WIDTH, PARAM_HEIGHT, PARAM_LENGTH}) EXPECT_EQ(FParam(id), fit ? 3.0f : 10.0f) << id;
        // The flag is cleared so the next iteration starts from false.
        mod->setSizeFromFitRequested = false;
        Close();
    }
}

// Width (1103) is enabled only with Fit off. Height (1105) and length (1107) need both Fit and
// "Aspt:" off. Spinner 1131 follows "Aspt:" alone, whatever Fit says.
TEST_F(EditTest, SizeSpinnersFollowFitAndAspect) {
    struct Case {
        bool fit, aspect;
        bool width, height, length, kProp;  // enabled
    };
    const Case cases[] = {
        {false, false, true, true, true, false},
        {false, true, true, false, false, true},
        {true, false, false, false, false, false},
        {true, true, false, false, false, true},
    };
    auto expectRule = [&](const Case& c) {
        EXPECT_EQ(Enabled(MAP_TRANSFORM, 1103), c.width);
        EXPECT_EQ(Enabled(MAP_TRANSFORM, 1105), c.height);
        EXPECT_EQ(Enabled(MAP_TRANSFORM, 1107), c.length);
        EXPECT_EQ(Enabled(MAP_TRANSFORM, 1131), c.kProp);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fit " << c.fit << " aspect " << c.aspect);
        mod->pblock->SetValue(PARAM_FIT, 0, c.fit ? 1 : 0);
        mod->pblock->SetValue(PARAM_PROP, 0, c.aspect ? 1 : 0);
        Open();
        expectRule(c);
        // Clicking "Fit" and then "Aspt:" leads to the case with both switched.
        const int changes = Changes();
        host.Click(MAP_TRANSFORM, 1006);
        host.Click(MAP_TRANSFORM, 1010);
        // Unlike the group check boxes, each of the two clicks gives two notices.
        EXPECT_EQ(Changes() - changes, 4);
        // Of the four cases, only one differs from c in both switches, and that is the state the
        // two clicks lead to.
        for (const Case& other : cases)
            if (other.fit != c.fit && other.aspect != c.aspect) expectRule(other);
        Close();
    }
}

// The three size spinners and 1115 to 1119 scale automatically; 1131 and 1109 to 1113 keep a fixed
// scale. The expected reset values are compared exactly.
TEST_F(EditTest, TransformSpinnersGetTheirScalesAndResetValues) {
    Open();
    struct Spin {
        int id;
        bool autoScale;
        float reset;
    };
    const Spin spins[] = {{1124, true, 0.0f}, {1103, true, 10.0f}, {1105, true, 10.0f}, {1107, true, 10.0f},
                          {1131, false, 1.0f}, {1109, false, 1.0f}, {1111, false, 1.0f}, {1113, false, 1.0f},
                          {1115, true, 0.0f}, {1117, true, 0.0f},  {1119, true, 0.0f}};
    for (const Spin& s : spins) {
        ISpinnerControl* c = GetISpinner(GetDlgItem(host.Rollout(MAP_TRANSFORM), s.id));
        ASSERT_NE(c, nullptr) << s.id;
        EXPECT_EQ(c->GetAutoScale() != FALSE, s.autoScale) << s.id;
        EXPECT_EQ(c->GetResetValue(), s.reset) << s.id;
        ReleaseISpinner(c);
    }
}

// Each group check box enables its controls while on: 1008 enables 1127, 1012 enables 1129, and
// 1022 enables both 1023 and 1024. Clicking a box flips only its own controls and sends one
// notice.
TEST_F(EditTest, GroupThresholdsAndSmoothKindFollowTheirBoxes) {
    struct Rule {
        ParamID param;
        int box;
        std::vector<int> controls;
    };
    const Rule rules[] = {{PARAM_PARALLEL, 1008, {1127}}, {PARAM_PARALLEL_FACE, 1012, {1129}},
                          {PARAM_BY_SMOOTH, 1022, {1023, 1024}}};
    for (bool on : {false, true}) {
        // All three parameters are set before Open, so the first pass of enabling is checked for
        // both states.
        for (const Rule& r : rules) mod->pblock->SetValue(r.param, 0, on ? 1 : 0);
        Open();
        for (const Rule& r : rules) {
            SCOPED_TRACE(r.box);
            for (int id : r.controls) EXPECT_EQ(Enabled(MAP_GROUP, id), on);
            const int changes = Changes();
            host.Click(MAP_GROUP, r.box);
            for (int id : r.controls) EXPECT_EQ(Enabled(MAP_GROUP, id), !on);
            EXPECT_EQ(Changes() - changes, 1);  // the block's own notice only
        }
        Close();
    }
}

// Controls 1033, 1140 and 1034 follow PARAM_CONTINUED. "Level" (1125) is enabled only when
// continuity is on and the group option is off, as the four cases list.
TEST_F(EditTest, ContinuityOptionsFollowContinuityAndUseGroup) {
    struct Case {
        bool continuity, useGroup;
        bool level;  // "Level" edit enabled
    };
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "continuity " << c.continuity << " use group " << c.useGroup);
        mod->pblock->SetValue(PARAM_CONTINUED, 0, c.continuity ? 1 : 0);
        mod->pblock->SetValue(PARAM_CONTINUITY_BY_GROUP, 0, c.useGroup ? 1 : 0);
        Open();
        for (int id : {1033, 1140, 1034}) EXPECT_EQ(Enabled(MAP_CONTINUITY, id), c.continuity) << id;
        EXPECT_EQ(Enabled(MAP_CONTINUITY, 1125), c.level);
        if (c.continuity) {
            // Clicking 1033 flips the group option, so "Level" then becomes enabled exactly when
            // the option had been on. The second click undoes this, so the check after 1015 can
            // still use c.useGroup.
            host.Click(MAP_CONTINUITY, 1033);
            EXPECT_EQ(Enabled(MAP_CONTINUITY, 1125), c.useGroup);
            host.Click(MAP_CONTINUITY, 1033);
        }
        // Clicking 1015 flips continuity, and every dependent control, "Level" included, follows
        // the new state.
        host.Click(MAP_CONTINUITY, 1015);
        for (int id : {1033, 1140, 1034}) EXPECT_EQ(Enabled(MAP_CONTINUITY, id), !c.continuity) << id;
        EXPECT_EQ(Enabled(MAP_CONTINUITY, 1125), !c.continuity && !c.useGroup);
        Close();
    }
}

// After "Default" or a Get UV read the host's maps have moved the check boxes; applying the
// enabling again makes every open rollout's controls follow them, and does nothing else.
TEST_F(EditTest, EnablingAppliedAgainFollowsEveryOpenRolloutAndDoesNothingElse) {
    // enabledWhenOn is false for the rules whose parameter disables its controls, such as face
    // center and Fit.
    struct Rule {
        ParamID param;
        MapID map;
        bool enabledWhenOn;
        std::vector<int> controls;
    };
    // Fit lists only 1103, because the other size spinners also depend on "Aspt:". Id 1034 appears
    // under both Continuity and Chains, and it is looked up in each rule's own rollout.
    const Rule rules[] = {
        {PARAM_GROUP_CENTER, MAP_GENERAL, false, {1016, 1017, 1018}},
        {PARAM_WELD, MAP_GENERAL, true, {1136}},
        {PARAM_FIT, MAP_TRANSFORM, false, {1103}},
        {PARAM_PARALLEL, MAP_GROUP, true, {1127}},
        {PARAM_PARALLEL_FACE, MAP_GROUP, true, {1129}},
        {PARAM_BY_SMOOTH, MAP_GROUP, true, {1023, 1024}},
        {PARAM_CONTINUED, MAP_CONTINUITY, true, {1033, 1140, 1034, 1125}},
        {PARAM_CHAIN_ON, MAP_CHAINS, true, {1132, 1133, 1030, 1034, 1032, 1048}},
    };
    Open();
    // A tool runs during the test, so the check can show that applying the enabling again neither
    // ends it nor unchecks its button.
    mod->ToggleTool(TOOL_MOVE);
    const HIMAGELIST images[] = {mod->generalToolImages, mod->chainToolImages, mod->chainTransformImages};
    const int imageLists = ImageListsAlive();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The parameters are written straight to the block. Invalidating each open map lets the
        // check boxes show them, while the enabling itself is left for ApplyRolloutEnabling.
        for (const Rule& r : rules) mod->pblock->SetValue(r.param, 0, on ? 1 : 0);
        for (MapID map : {MAP_GENERAL, MAP_CHAINS, MAP_CONTINUITY, MAP_GROUP, MAP_TRANSFORM})
            GetFrameParamsDesc()->GetOpenMap(map)->Invalidate();
        // The snapshots are taken after the writes, so they measure only what ApplyRolloutEnabling
        // does. It must send no reference message, add no host log entry, cause no redraw, and
        // keep the same image lists with no interface left out.
        const size_t messages = recorder.messages.size();
        const std::vector<std::string> log = host.log;
        const int redraws = host.redraws;
        ApplyRolloutEnabling();
        for (const Rule& r : rules)
            for (int id : r.controls) EXPECT_EQ(Enabled(r.map, id), on == r.enabledWhenOn) << id;
        EXPECT_EQ(recorder.messages.size(), messages);
        EXPECT_EQ(host.log, log);
        EXPECT_EQ(host.redraws, redraws);
        EXPECT_EQ(mod->CurrentTool(), TOOL_MOVE);
        EXPECT_EQ(kvtest::ToolButtonChecked(General(), 1132, BTN_MOVE), 1);
        EXPECT_EQ(ImageListsAlive(), imageLists);
        EXPECT_EQ(mod->generalToolImages, images[0]);
        EXPECT_EQ(mod->chainToolImages, images[1]);
        EXPECT_EQ(mod->chainTransformImages, images[2]);
        EXPECT_EQ(CustomControlInterfacesOut(), 0);
    }
}

// "Default" (1032) must empty the picked edges and faces, the frames and the chains. It sets each
// float and integer parameter back to its declaration, except the weld threshold, which is checked
// against 0.5. The Get UV tool stays current.
TEST_F(EditTest, DefaultForgetsPicksAndChainsAndKeepsTheRunningTool) {
    Open();
    mod->pickedEdges = {1, 2};
    mod->pickedFaces = {3};
    mod->frames.resize(2);
    mod->chains.Append(new Chain({new ChainElement(0), new ChainElement(1)}));
    for (const ParamDef& p : GetFrameParamsDesc()->Params()) {
        // Each parameter is moved off its default (by 2 for floats, 1 for integers), so the reset
        // can be seen; strings are skipped.
        if (p.type == TYPE_FLOAT) mod->pblock->SetValue(p.id, 0, p.fdef + 2.0f);
        else if (p.type != TYPE_STRING) mod->pblock->SetValue(p.id, 0, p.idef + 1);
    }
    // Get UV is started first to show that "Default" does not end the running tool.
    host.Click(MAP_GENERAL, 1025);
    ASSERT_EQ(mod->CurrentTool(), TOOL_GET_UV);
    const int changes = Changes();
    host.Click(MAP_GENERAL, 1032);
    EXPECT_TRUE(mod->pickedEdges.empty() && mod->pickedFaces.empty() && mod->frames.empty());
    EXPECT_EQ(mod->chains.Count(), 0);
    for (const ParamDef& p : GetFrameParamsDesc()->Params()) {
        if (p.id == PARAM_WELD_THRESHOLD) {
            EXPECT_FLOAT_EQ(FParam(p.id), 0.5f);
        } else if (p.type == TYPE_FLOAT) {
            EXPECT_FLOAT_EQ(FParam(p.id), p.fdef) << p.int_name;
        } else if (p.type != TYPE_STRING) {
            EXPECT_EQ(Param(p.id), p.idef) << p.int_name;
        }
    }
    // Even while its tool is current, the Get UV parameter reads 0 after "Default".
    EXPECT_EQ(Param(PARAM_GET_UV), 0);
    EXPECT_EQ(mod->CurrentTool(), TOOL_GET_UV);
    EXPECT_GT(Changes(), changes);
    // The last message the dependents receive is a change.
    EXPECT_EQ(recorder.messages.back(), REFMSG_CHANGE);
}

}  // namespace
