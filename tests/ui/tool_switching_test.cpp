// Opening and closing the modifier for editing, and switching its fifteen tools by keys, buttons,
// right clicks, collapse and the host.
#include "resources/ResourceIds.h"
#include "sdk/Gdi.h"
#include "ui/ActionCallback.h"
#include "ui/DlgProcs.h"
#include "ui/EditTest.h"
#include "ui/MouseProcs.h"
#include "ui/ToolFrame.h"
#include "ui/ToolIds.h"

#include <string>
#include <typeinfo>

namespace {

using kvtest::EditTest;
using Log = std::vector<std::string>;

// The cursor each tool shows, by ToolId.
const int kToolCursor[TOOL_COUNT] = {CUR_PICK, CUR_PICK,   CUR_MOVE, CUR_ROTATE, CUR_SCALE,
                                     CUR_MOVE, CUR_ROTATE, CUR_PICK, CUR_PICK,   CUR_PICK,
                                     CUR_MOVE, CUR_MOVE,   CUR_MOVE, CUR_SCALE,  CUR_PICK};

// Each tool mode offers exactly one mouse procedure, and the count it reports must be 1.
MouseCallBack* ProcOf(CommandMode* mode) {
    int n = 0;
    MouseCallBack* p = mode->MouseProc(&n);
    EXPECT_EQ(n, 1);
    return p;
}

// Open sends BEGIN_EDIT and then MOD_DISPLAY_ON. It stores the host as editIp, sets the
// being-edited flag, and leaves local validity at NEVER. It also registers an action callback
// bound to this modifier.
TEST_F(EditTest, OpeningAndLeavingRunTheirStepsInOrder) {
    Open();
    ASSERT_GE(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0], REFMSG_BEGIN_EDIT);
    EXPECT_EQ(recorder.messages[1], REFMSG_MOD_DISPLAY_ON);
    EXPECT_EQ(editIp, &host);
    EXPECT_TRUE(mod->TestAFlag(A_MOD_BEING_EDITED));
    EXPECT_TRUE(mod->LocalValidity(0) == NEVER);
    EXPECT_EQ(host.actions.ActiveCallback(ACTION_TABLE_ID), actionCallback);
    ASSERT_NE(actionCallback, nullptr);
    EXPECT_EQ(actionCallback->mod, mod.get());

    // Each rollout got its own procedure and initialised (the tool bars exist).
    ParamBlockDesc2* pbd = GetFrameParamsDesc();
    // Each rollout gets a user procedure of its own class, looked up through the shared block
    // descriptor.
    EXPECT_NE(dynamic_cast<GeneralDlgProc*>(pbd->GetUserDlgProc(MAP_GENERAL)), nullptr);
    EXPECT_NE(dynamic_cast<ChainsDlgProc*>(pbd->GetUserDlgProc(MAP_CHAINS)), nullptr);
    EXPECT_NE(dynamic_cast<GroupDlgProc*>(pbd->GetUserDlgProc(MAP_GROUP)), nullptr);
    EXPECT_NE(dynamic_cast<ContinuityDlgProc*>(pbd->GetUserDlgProc(MAP_CONTINUITY)), nullptr);
    EXPECT_NE(dynamic_cast<TransformDlgProc*>(pbd->GetUserDlgProc(MAP_TRANSFORM)), nullptr);
    // The stored rollout windows are the open General and Chains rollouts; later tests use these
    // handles after Close.
    EXPECT_EQ(generalRolloutWnd, General());
    EXPECT_EQ(chainsRolloutWnd, Chains());

    // Fifteen distinct modes sharing their answers; none runs yet.
    for (int tool = 0; tool < TOOL_COUNT; ++tool) {
        CommandMode* m = toolModes[tool];
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Class(), MODIFY_COMMAND);
        EXPECT_EQ(m->ID(), 0x10384);
        EXPECT_EQ(m->SuperClass(), 0);
        auto* proc = dynamic_cast<ToolMouseProc*>(ProcOf(m));
        ASSERT_NE(proc, nullptr);
        EXPECT_EQ(proc->mod, mod.get());
        EXPECT_EQ(proc->ip, &host);
        EXPECT_EQ(static_cast<ChangeFGObject*>(m->ChangeFGProc())->GetObj(), mod.get());
        for (int other = 0; other < tool; ++other) EXPECT_NE(toolModes[other], m);
    }
    // Open starts no tool: none is current, and no mode is entered.
    EXPECT_EQ(mod->CurrentTool(), -1);
    EXPECT_TRUE(host.log.empty());

    // The messages are cleared so the count below holds only what Close sends.
    recorder.messages.clear();
    Close();
    // Close undoes Open in mirror order. It clears the flag, the action callback, editIp and every
    // tool mode, and it closes the General map.
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0], REFMSG_END_EDIT);
    EXPECT_EQ(recorder.messages[1], REFMSG_MOD_DISPLAY_OFF);
    EXPECT_FALSE(mod->TestAFlag(A_MOD_BEING_EDITED));
    EXPECT_EQ(host.actions.ActiveCallback(ACTION_TABLE_ID), nullptr);
    EXPECT_EQ(actionCallback, nullptr);
    EXPECT_EQ(editIp, nullptr);
    for (CommandMode* m : toolModes) EXPECT_EQ(m, nullptr);
    EXPECT_EQ(pbd->GetOpenMap(MAP_GENERAL), nullptr);
    EXPECT_EQ(mod->CurrentTool(), -1);
    EXPECT_EQ(CustomControlInterfacesOut(), 0);
}

// Each family's procedure starts empty. Get UV has no face and no forced edge, and the eight drag
// tools hold an inactive drag with no modifier, frame or element. The four chain-drawing tools
// hold an empty temporary chain with no flags.
TEST_F(EditTest, MouseProceduresStartWithTheirFamiliesValues) {
    Open();
    auto* getUV = dynamic_cast<GetUVMouseProc*>(ProcOf(toolModes[TOOL_GET_UV]));
    ASSERT_NE(getUV, nullptr);
    EXPECT_EQ(getUV->currentFace, -1);
    EXPECT_EQ(getUV->forcedEdge, -1);
    for (int tool : {TOOL_MOVE, TOOL_ROTATE, TOOL_SCALE, TOOL_CHAIN_MOVE, TOOL_CHAIN_SCALE, TOOL_CHAIN_ROTATE,
                     TOOL_CHAIN_FLIP, TOOL_CHAIN_POINT}) {
        auto* p = dynamic_cast<FrameDragMouseProc*>(ProcOf(toolModes[tool]));
        ASSERT_NE(p, nullptr) << tool;
        EXPECT_FALSE(p->drag.active);
        EXPECT_EQ(p->drag.mod, nullptr);
        EXPECT_EQ(p->drag.Frame(), nullptr);
        EXPECT_EQ(p->drag.element, nullptr);
    }
    for (int tool : {TOOL_CHAIN, TOOL_CHAIN_SELECT, TOOL_CHAIN_CUT, TOOL_CHAIN_JOIN}) {
        auto* p = dynamic_cast<ChainDrawMouseProc*>(ProcOf(toolModes[tool]));
        ASSERT_NE(p, nullptr) << tool;
        EXPECT_EQ(p->tempChain.Count(), 0);
        EXPECT_EQ(p->tempChain.flags, 0);
    }
    for (int tool : {TOOL_PICK_EDGE, TOOL_PICK_FACE}) {
        auto* proc = ProcOf(toolModes[tool]);
        // typeid compares exact dynamic types, so only the edge tool's procedure is a
        // PickEdgeMouseProc itself.
        EXPECT_EQ(typeid(*proc) == typeid(PickEdgeMouseProc), tool == TOOL_PICK_EDGE);
    }
}

// ChangeFG is true for any other mode, whether another tool or the host's base mode at the bottom
// of the stack, and false only for the mode itself.
TEST_F(EditTest, ForegroundChangesOnEverySwitchBetweenTools) {
    Open();
    CommandMode* move = toolModes[TOOL_MOVE];
    EXPECT_TRUE(move->ChangeFG(toolModes[TOOL_SCALE]));
    EXPECT_TRUE(move->ChangeFG(host.stack.front()));
    EXPECT_FALSE(move->ChangeFG(move));
}

// Action ACTION_PICK_EDGE + k toggles tool k, and its button is BTN_PICK_EDGE + k. The first call
// enters the tool and checks only that button. The second exits it, unchecks the button and leaves
// only the base mode.
TEST_F(EditTest, KeysOneToFiveToggleTheMappingToolsWithTheirButtons) {
    Open();
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        host.log.clear();
        EXPECT_TRUE(Action(ACTION_PICK_EDGE + k));
        EXPECT_EQ(mod->CurrentTool(), k);
        EXPECT_EQ(host.log, (Log{"enter " + std::to_string(k)}));
        for (int b = 0; b < 5; ++b) EXPECT_EQ(kvtest::ToolButtonChecked(General(), 1132, BTN_PICK_EDGE + b), b == k);

        // The cursor is cleared first, so an arrow afterwards can only come from the exit.
        SetCursor(nullptr);
        EXPECT_TRUE(Action(ACTION_PICK_EDGE + k));
        EXPECT_EQ(mod->CurrentTool(), -1);
        EXPECT_EQ(host.log.back(), "exit " + std::to_string(k));
        EXPECT_EQ(kvtest::ToolButtonChecked(General(), 1132, BTN_PICK_EDGE + k), 0);
        EXPECT_EQ(CursorResourceId(GetCursor()), -1);  // the arrow
        EXPECT_EQ(host.Stack(), (Log{"base"}));
    }
    // These ids are outside the action table. Each returns false and enters or exits nothing.
    for (int id : {0, 40000, 40006, 40010}) {
        host.log.clear();
        EXPECT_FALSE(Action(id)) << id;
        EXPECT_TRUE(host.log.empty()) << id;
    }
    EXPECT_EQ(CustomControlInterfacesOut(), 0);
}

// While Move (tool 2) runs, a click on Pick Face logs Move's exit before tool 1's entry. The stack
// then holds only the base and tool 1.
TEST_F(EditTest, AButtonWhileAnotherToolRunsEndsItFirst) {
    Open();
    Action(ACTION_MOVE);
    host.log.clear();
    host.Click(MAP_GENERAL, BTN_PICK_FACE);
    EXPECT_EQ(host.log, (Log{"exit 2", "enter 1"}));
    EXPECT_EQ(kvtest::ToolButtonChecked(General(), 1132, BTN_MOVE), 0);
    EXPECT_EQ(kvtest::ToolButtonChecked(General(), 1132, BTN_PICK_FACE), 1);
    EXPECT_EQ(host.Stack(), (Log{"base", "1"}));

    // A tool of the other rollout ends it as well.
    host.log.clear();
    // A button in the Chains rollout ends a tool started from the General rollout in the same way,
    // and the General button is unchecked.
    host.Click(MAP_CHAINS, BTN_CHAIN_ROTATE);
    EXPECT_EQ(host.log, (Log{"exit 1", "enter 6"}));
    EXPECT_EQ(kvtest::ToolButtonChecked(General(), 1132, BTN_PICK_FACE), 0);
    EXPECT_EQ(kvtest::ToolButtonChecked(Chains(), 1133, BTN_CHAIN_ROTATE), 1);
}

// While a tool runs, it shows itself either as a checked button on a rollout's tool bar or, for
// Get UV, chain cut and chain join, as a parameter set to 1. Ending the tool clears that again.
TEST_F(EditTest, EveryToolMirrorsItselfWhileItRuns) {
    struct Mirror {
        int tool;
        MapID map;
        // Both rollouts have a tool bar with id 1132. host.Rollout(m.map) decides which one is
        // read.
        int toolbar;  // 0: a parameter
        int id;       // button or parameter
    };
    const Mirror mirrors[] = {
        {TOOL_PICK_EDGE, MAP_GENERAL, 1132, BTN_PICK_EDGE},    {TOOL_PICK_FACE, MAP_GENERAL, 1132, BTN_PICK_FACE},
        {TOOL_MOVE, MAP_GENERAL, 1132, BTN_MOVE},              {TOOL_ROTATE, MAP_GENERAL, 1132, BTN_ROTATE},
        {TOOL_SCALE, MAP_GENERAL, 1132, BTN_SCALE},            {TOOL_CHAIN, MAP_CHAINS, 1132, BTN_CHAIN},
        {TOOL_CHAIN_ROTATE, MAP_CHAINS, 1133, BTN_CHAIN_ROTATE}, {TOOL_CHAIN_FLIP, MAP_CHAINS, 1133, BTN_CHAIN_FLIP},
        {TOOL_CHAIN_SELECT, MAP_CHAINS, 1132, BTN_CHAIN_SELECT}, {TOOL_GET_UV, MAP_GENERAL, 0, PARAM_GET_UV},
        {TOOL_CHAIN_CUT, MAP_CHAINS, 0, PARAM_CHAIN_CUT},      {TOOL_CHAIN_JOIN, MAP_CHAINS, 0, PARAM_CHAIN_JOIN},
        {TOOL_CHAIN_MOVE, MAP_CHAINS, 1133, BTN_CHAIN_MOVE},   {TOOL_CHAIN_SCALE, MAP_CHAINS, 1133, BTN_CHAIN_SCALE},
        {TOOL_CHAIN_POINT, MAP_CHAINS, 1132, BTN_CHAIN_POINT},
    };
    Open();
    for (const Mirror& m : mirrors) {
        SCOPED_TRACE(m.tool);
        auto state = [&] {
            return m.toolbar ? kvtest::ToolButtonChecked(host.Rollout(m.map), m.toolbar, m.id)
                             : Param(static_cast<ParamID>(m.id));
        };
        const int changes = Changes();
        mod->ToggleTool(m.tool);
        EXPECT_EQ(mod->CurrentTool(), m.tool);
        EXPECT_EQ(state(), 1);
        mod->ToggleTool(m.tool);
        EXPECT_EQ(mod->CurrentTool(), -1);
        EXPECT_EQ(state(), 0);
        // Only a mirrored parameter's own writes reach the dependents.
        EXPECT_EQ(Changes() - changes, m.toolbar ? 0 : 2);
    }
}

// For every tool, a free move returns 1 and shows the cursor given in kToolCursor. A right click
// then ends the tool, logs its exit and puts back the arrow.
TEST_F(EditTest, RightClickEndsEveryToolAndFreeMoveShowsItsCursor) {
    Open();
    for (int tool = 0; tool < TOOL_COUNT; ++tool) {
        SCOPED_TRACE(tool);
        mod->ToggleTool(tool);
        MouseCallBack* proc = ProcOf(toolModes[tool]);
        EXPECT_EQ(proc->proc(nullptr, MOUSE_FREEMOVE, 0, 0, IPoint2(3, 4)), 1);
        EXPECT_EQ(CursorResourceId(GetCursor()), kToolCursor[tool]);
        EXPECT_EQ(host.RightClick(), 1);
        EXPECT_EQ(mod->CurrentTool(), -1);
        EXPECT_EQ(host.log.back(), "exit " + std::to_string(tool));
        EXPECT_EQ(CursorResourceId(GetCursor()), -1);
    }
}

// Without a modifier, a procedure refuses each message with 0. With a modifier but no interface,
// it answers 1 and sets no cursor.
TEST_F(EditTest, MouseProceduresRefuseWithoutBlockAndAnswerWithoutInterface) {
    for (int msg : {MOUSE_PROPCLICK, MOUSE_FREEMOVE, MOUSE_POINT}) {
        PickEdgeMouseProc noMod(nullptr, nullptr);
        EXPECT_EQ(noMod.proc(nullptr, msg, 0, 0, IPoint2(0, 0)), 0);
        ChainCutMouseProc noIp(mod.get(), nullptr);
        SetCursor(nullptr);
        EXPECT_EQ(noIp.proc(nullptr, msg, 0, 0, IPoint2(0, 0)), 1);
        EXPECT_EQ(GetCursor(), nullptr);  // without an interface nothing is shown
    }
    // Nothing was opened here, so editIp must still be null.
    EXPECT_EQ(editIp, nullptr);
}

// Button 1025 toggles the Get UV tool, and PARAM_GET_UV goes to 1 and back to 0 with it.
TEST_F(EditTest, GetUVButtonRunsTheToolAndItsParameterFollows) {
    Open();
    host.Click(MAP_GENERAL, 1025);
    EXPECT_EQ(mod->CurrentTool(), TOOL_GET_UV);
    EXPECT_EQ(Param(PARAM_GET_UV), 1);
    host.Click(MAP_GENERAL, 1025);
    EXPECT_EQ(mod->CurrentTool(), -1);
    EXPECT_EQ(Param(PARAM_GET_UV), 0);
}

// Open resets only the Get UV parameter. Cut and join stay at 1, but no tool runs, so these
// parameters alone start nothing.
TEST_F(EditTest, OpeningClearsGetUVAndKeepsCutAndJoin) {
    mod->pblock->SetValue(PARAM_GET_UV, 0, 1);
    mod->pblock->SetValue(PARAM_CHAIN_CUT, 0, 1);
    mod->pblock->SetValue(PARAM_CHAIN_JOIN, 0, 1);
    Open();
    EXPECT_EQ(Param(PARAM_GET_UV), 0);
    EXPECT_EQ(Param(PARAM_CHAIN_CUT), 1);
    EXPECT_EQ(Param(PARAM_CHAIN_JOIN), 1);
    EXPECT_EQ(mod->CurrentTool(), -1);
}

// Button 1041 starts chain cut (tool 10). Close must end it, set its parameter back to 0 and pop
// its mode, leaving only the base.
TEST_F(EditTest, LeavingWhileTheCutToolRunsEndsIt) {
    Open();
    host.Click(MAP_CHAINS, 1041);
    EXPECT_EQ(mod->CurrentTool(), TOOL_CHAIN_CUT);
    EXPECT_EQ(Param(PARAM_CHAIN_CUT), 1);
    Close();
    EXPECT_EQ(Param(PARAM_CHAIN_CUT), 0);
    EXPECT_EQ(host.stack.size(), 1u);
    EXPECT_EQ(host.log.back(), "exit 10");
}

// The key starts Rotate, and toggling Chain Scale replaces it. Close then ends Chain Scale after
// the rollouts are gone, and no interface is left out.
TEST_F(EditTest, LeavingWhileAToolBarToolRunsTouchesNoClosedRollout) {
    Open();
    Action(ACTION_ROTATE);
    mod->ToggleTool(TOOL_CHAIN_SCALE);
    Close();
    EXPECT_EQ(host.stack.size(), 1u);
    EXPECT_EQ(CustomControlInterfacesOut(), 0);
    // The handles stay stored; they lead to nothing.
    EXPECT_NE(generalRolloutWnd, nullptr);
    // The stored handles are still set, but no control can be found through them, because the
    // rollout windows no longer exist.
    EXPECT_EQ(GetDlgItem(generalRolloutWnd, 1132), nullptr);
    EXPECT_EQ(GetDlgItem(chainsRolloutWnd, 1133), nullptr);
}

// Tool numbers outside 0 to TOOL_COUNT - 1 change neither the cursor, the log nor the current
// tool, whether or not a tool runs.
TEST_F(EditTest, ToolNumbersOutOfRangeChangeNothing) {
    Open();
    for (bool running : {false, true}) {
        if (running) mod->ToggleTool(TOOL_SCALE);
        for (int tool : {TOOL_COUNT, -1, 1000}) {
            SCOPED_TRACE(tool);
            // A known cursor other than the arrow is set, so any reset to the arrow would show.
            SetCursor(ToolCursor(CUR_SCALE));
            const HCURSOR before = GetCursor();
            const Log log = host.log;
            mod->ToggleTool(tool);
            EXPECT_EQ(GetCursor(), before);
            EXPECT_EQ(host.log, log);
            EXPECT_EQ(mod->CurrentTool(), running ? TOOL_SCALE : -1);
        }
    }
}

// Before Open, ToggleTool enters nothing. ExitTools still sets the arrow cursor.
TEST_F(EditTest, ClosedEditingIgnoresToolSwitches) {
    mod->ToggleTool(TOOL_MOVE);
    EXPECT_TRUE(host.log.empty());
    SetCursor(nullptr);
    mod->ExitTools();
    EXPECT_EQ(CursorResourceId(GetCursor()), -1);  // the arrow all the same
    EXPECT_EQ(mod->CurrentTool(), -1);
}

// ExitTools asks for the current mode afresh at each tool of its order, so of two stacked tools it
// ends the lower one too only when its number comes later in that order.
TEST_F(EditTest, ExitToolsWalksTheToolsInItsOrder) {
    struct Case {
        int lower, upper;
        Log left;
    };
    // The tools are numbered in the order the mirrors list: 0 to 4 are Pick Edge to Scale, 5 is
    // Chain, then 6 Chain Rotate, 7 Chain Flip, 8 Chain Select, 9 Get UV, 10 Chain Cut, 11 Chain
    // Join and 12 to 14 the rest. The last case leaves 8 under 7, so the order reaches 8 before 7.
    const Case cases[] = {
        {TOOL_MOVE, TOOL_PICK_EDGE, {"base"}},        // 0 first, then 2
        {TOOL_PICK_EDGE, TOOL_MOVE, {"base", "0"}},   // 0 was passed before 2 ended
        {TOOL_CHAIN, TOOL_GET_UV, {"base"}},          // 9 comes before 5
        {TOOL_GET_UV, TOOL_CHAIN, {"base", "9"}},
        {TOOL_CHAIN_JOIN, TOOL_CHAIN_FLIP, {"base"}},  // 7 before 10 and 11
        {TOOL_CHAIN_SELECT, TOOL_CHAIN_FLIP, {"base", "8"}},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " under " << c.upper);
        host.PushCommandMode(toolModes[c.lower]);
        host.PushCommandMode(toolModes[c.upper]);
        // For example, with Move (2) under Pick Edge (0): at tool 0, Pick Edge is current and
        // ends, and at tool 2, Move is current and ends, leaving only the base. With the two
        // swapped, tool 0 is already passed when Move ends.
        mod->ExitTools();
        // After each case, the remaining modes are popped down to the base, so the next case
        // starts from the same stack.
        EXPECT_EQ(host.Stack(), c.left);
        while (host.stack.size() > 1) host.PopCommandMode();
    }
}

// Button 1042 starts chain join. The post-collapse notice ends it, sets the parameter back to 0
// and pops its mode.
TEST_F(EditTest, CollapseEndsTheRunningTool) {
    Open();
    host.Click(MAP_CHAINS, 1042);
    EXPECT_EQ(Param(PARAM_CHAIN_JOIN), 1);
    mod->NotifyPostCollapse(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(mod->CurrentTool(), -1);
    EXPECT_EQ(Param(PARAM_CHAIN_JOIN), 0);
    EXPECT_EQ(host.stack.size(), 1u);
}

// Another mode pushed over Scale ends the tool: its button is unchecked and no tool is current.
TEST_F(EditTest, AHostModeReplacingAToolEndsIt) {
    Open();
    Action(ACTION_SCALE);
    kvtest::FakeEditHost other;  // its base mode stands in for one of the host's tools
    host.PushCommandMode(other.stack.front());
    EXPECT_EQ(kvtest::ToolButtonChecked(General(), 1132, BTN_SCALE), 0);
    EXPECT_EQ(mod->CurrentTool(), -1);
    // ExitTools leaves the host's mode alone; the key starts the tool over it.
    Action(ACTION_SCALE);
    // Scale is current again and its button checked, while the host's mode stays below it.
    EXPECT_EQ(mod->CurrentTool(), TOOL_SCALE);
    EXPECT_EQ(kvtest::ToolButtonChecked(General(), 1132, BTN_SCALE), 1);
}

}  // namespace
