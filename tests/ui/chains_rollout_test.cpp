// The Chains rollout: its tool bars, the enabling rule of "On", every command with and without
// Shift, and the "n" text the evaluation writes into it.
#include "sdk/CustomControls.h"
#include "sdk/Gdi.h"
#include "ui/EditTest.h"
#include "ui/ToolIds.h"

#include <string>

namespace {

using kvtest::EditTest;

// Chains of single elements on faces 10, 11, 12, ...; the chain at active carries the mark.
void MakeChains(Kelvane& mod, int count, int active) {
    // Clearing first makes every case start from exactly count chains. Faces begin at 10, so chain
    // i shows as 10 + i: three chains read "10 11 12".
    mod.chains.Clear();
    for (int i = 0; i < count; ++i) mod.chains.Append(new Chain({new ChainElement(10 + i)}));
    // A negative active, as the cases' -1, leaves every chain unmarked.
    if (active >= 0) mod.chains.chains[active]->flags |= CHAIN_ACTIVE;
}

// The chains as the faces of their first elements, the active one marked with '*'.
std::string Describe(const Kelvane& mod) {
    std::string s;
    for (const Chain* c : mod.chains.chains) {
        if (!s.empty()) s += ' ';
        // A chain with no elements shows as -1 instead of reading a front element it does not
        // have.
        s += std::to_string(c->elements.empty() ? -1 : c->elements.front()->face);
        if (c->flags & CHAIN_ACTIVE) s += '*';
    }
    return s;
}

// Each case rebuilds three chains, holds Shift as asked, clicks one control of the Chains rollout
// and compares the order and mark; tail means exactly one change message and one redraw came of
// the click.
TEST_F(EditTest, ChainCommandsWithAndWithoutShift) {
    struct Case {
        int id;
        bool shift;
        int active;  // of three chains, -1: none
        const char* expect;
        bool tail;  // notified and redrawn
    };
    // From the table: "Move front" puts the active chain last (active 1 gives "10 12 11*"), "Move
    // back" puts it first, and "Delete active" marks the chain before it, or the new first one
    // when the first is deleted. With none active, "Select next" marks the first chain, or the
    // last one with Shift.
    const Case cases[] = {
        {1038, false, 1, "10 12 11*", true},  // "Move front"
        {1038, true, 0, "11 12 10*", true},
        {1038, false, 2, "10 11 12*", true},
        {1038, true, -1, "10 11 12", true},
        {1038, false, -1, "10 11 12", true},
        {1039, false, 1, "11* 10 12", true},  // "Move back"
        {1039, true, 2, "12* 10 11", true},
        {1039, false, 0, "10* 11 12", true},
        {1039, true, -1, "10 11 12", true},
        {1043, false, 1, "10* 11 12", true},  // "Select prev"
        {1043, false, 0, "10* 11 12", true},
        {1043, true, 2, "10* 11 12", true},
        {1043, false, -1, "10* 11 12", true},
        {1044, false, 1, "10 11 12*", true},  // "Select next"
        {1044, false, 2, "10 11 12*", true},
        {1044, true, 0, "10 11 12*", true},
        {1044, false, -1, "10* 11 12", true},
        {1044, true, -1, "10 11 12*", true},
        {1033, false, 1, "10* 12", true},     // "Delete active"
        {1033, false, 0, "11* 12", true},
        {1033, true, 2, "10 11*", true},
        {1033, false, -1, "10 11 12", false},
        {1032, false, 1, "", true},           // "Delete all chains"
        {1032, true, -1, "", true},
        {1037, false, -1, "10 11 12", false},  // "Reverce" needs an active chain
        {1037, true, -1, "10 11 12", false},
        {1030, false, 1, "10 11* 12", false},  // not commands of the rollout
        {1046, false, 1, "10 11* 12", false},
        {1048, false, 1, "10 11* 12", false},
    };
    // Chain on is set before Open, as the enabling test below shows the ruled controls are enabled
    // only while it is on.
    for (bool chainOn : {true}) mod->pblock->SetValue(PARAM_CHAIN_ON, 0, chainOn ? 1 : 0);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.shift ? " shift" : "") << " active " << c.active);
        MakeChains(*mod, 3, c.active);
        // Baselines are read after the chains are rebuilt, so the differences below count only
        // what the click itself causes.
        const int changes = Changes();
        const int redraws = host.redraws;
        // Shift is held across the click so the procedure sees it during its WM_COMMAND, and
        // released before the next case.
        SetKeyHeld(VK_SHIFT, c.shift);
        // The fake host toggles a check box's parameter on each click, so two clicks leave 1030 as
        // it began; its change count is not checked below.
        if (c.id == 1030) {
            // The parameter map's own box: the procedure only hears about it.
            host.Click(MAP_CHAINS, c.id);
            host.Click(MAP_CHAINS, c.id);
        } else {
            host.Click(MAP_CHAINS, c.id);
        }
        ReleaseAllKeys();
        EXPECT_EQ(Describe(*mod), c.expect);
        if (c.id != 1030) { EXPECT_EQ(Changes() - changes, c.tail ? 1 : 0); }
        EXPECT_EQ(host.redraws - redraws, c.tail ? 1 : 0);
    }
}

TEST_F(EditTest, ReverseResetAndLevelsWorkOnTheActiveChain) {
    Open();
    // A two-element active chain after a one-element one: reversing swaps faces 3 and 4, and the
    // angle on its second element lets the later "Reset" be seen.
    Chain* two = new Chain({new ChainElement(3), new ChainElement(4)});
    two->flags = CHAIN_ACTIVE;
    two->elements[1]->angle = 1.0f;
    mod->chains.Append(new Chain({new ChainElement(1)}));
    mod->chains.Append(two);
    host.Click(MAP_CHAINS, 1037);
    EXPECT_EQ(two->elements.front()->face, 4);
    EXPECT_EQ(two->elements.back()->face, 3);
    EXPECT_EQ(host.redraws, 1);

    // "Reset" ends the running tool before it resets every element.
    mod->ToggleTool(TOOL_CHAIN_MOVE);
    host.Click(MAP_CHAINS, 1040);
    EXPECT_EQ(mod->CurrentTool(), -1);
    EXPECT_EQ(two->elements.front()->angle, 0.0f);
    EXPECT_EQ(host.redraws, 2);

    // "Delete all chains" empties the list and ends the running tool.
    mod->ToggleTool(TOOL_PICK_FACE);
    // With the pick tool running, "Delete all chains" both empties the list and ends that tool.
    host.Click(MAP_CHAINS, 1032);
    EXPECT_EQ(mod->chains.Count(), 0);
    EXPECT_EQ(mod->CurrentTool(), -1);
}

TEST_F(EditTest, LoopReadsTheSpinnerAndIncrementTheLastEvaluation) {
    kvtest::ModScene scene(kvtest::QuadStrip(12));
    Kelvane* k = scene.mod;
    k->pblock->SetValue(PARAM_CHAIN_ON, 0, 1);
    k->BeginEditParams(&host, 0, nullptr);
    scene.Reevaluate();
    std::string why;
    // DrawChain over faces 0 and 1 makes the active chain of two elements that the next assertion
    // expects; why holds its message on failure.
    ASSERT_TRUE(k->DrawChain({0, 1}, &why)) << why;
    scene.Reevaluate();
    // Counts the elements of the chain flagged active.
    auto active = [&] { return k->chains.FindFlagged(CHAIN_ACTIVE)->Count(); };
    ASSERT_EQ(active(), 2);

    // The spinner writes PARAM_CHAIN_LEVEL at once, while k->chainLevel keeps what the last
    // evaluation cached, as the next assertions show.
    host.SetSpinner(MAP_CHAINS, 1048, 3.0f);
    EXPECT_EQ(k->pblock->GetInt(PARAM_CHAIN_LEVEL), 3);
    // "Incriment" steps by the value the last evaluation read (still 10).
    EXPECT_EQ(k->chainLevel, 10);
    host.Click(MAP_CHAINS, 1034);
    EXPECT_EQ(active(), 5);
    host.Click(MAP_CHAINS, 1045);
    EXPECT_EQ(active(), 12);
    // The evaluation between the clicks lets 1049 act on freshly evaluated state.
    scene.Reevaluate();
    host.Click(MAP_CHAINS, 1049);
    EXPECT_EQ(active(), 9);
    k->EndEditParams(&host, 0, nullptr);
}

TEST_F(EditTest, ChainToolBarsAndTheirButtons) {
    Open();
    struct Bar {
        int id;
        // A pointer to member lets the one loop read either image list from the modifier.
        HIMAGELIST Kelvane::*images;
        std::vector<std::array<int, 3>> buttons;  // id, out, in
    };
    const Bar bars[] = {
        {1132, &Kelvane::chainToolImages, {{BTN_CHAIN_SELECT, 0, 3}, {BTN_CHAIN, 1, 4}, {BTN_CHAIN_POINT, 2, 5}}},
        {1133,
         &Kelvane::chainTransformImages,
         {{BTN_CHAIN_MOVE, 0, 4}, {BTN_CHAIN_ROTATE, 1, 5}, {BTN_CHAIN_SCALE, 2, 6}, {BTN_CHAIN_FLIP, 3, 7}}},
    };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.id);
        HWND wnd = GetDlgItem(Chains(), bar.id);
        ICustToolbar* tb = GetICustToolbar(wnd);
        ASSERT_NE(tb, nullptr);
        EXPECT_EQ(tb->GetImage(), mod.get()->*bar.images);
        EXPECT_EQ(tb->GetNumItems(), static_cast<int>(bar.buttons.size()));
        ReleaseICustToolbar(tb);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(mod.get()->*bar.images, &cx, &cy);
        // Width and height are packed as width * 100 + height: 24 by 23 pixels gives 2400 + 23 =
        // 2423.
        EXPECT_EQ(cx * 100 + cy, 2423);
        for (size_t i = 0; i < bar.buttons.size(); ++i) {
            ToolButtonItem item(CTB_PUSHBUTTON, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            ASSERT_TRUE(GetToolbarItem(wnd, static_cast<int>(i), &item, nullptr, nullptr));
            // Each button is a check button whose out and in images use the same index enabled or
            // disabled; the in index follows the out index by the bar's button count less...
            // exactly as each row lists.
            EXPECT_EQ(item.type, CTB_CHECKBUTTON);
            EXPECT_EQ(item.id, bar.buttons[i][0]);
            EXPECT_EQ(item.outEnabled, bar.buttons[i][1]);
            EXPECT_EQ(item.outDisabled, bar.buttons[i][1]);
            EXPECT_EQ(item.inEnabled, bar.buttons[i][2]);
            EXPECT_EQ(item.inDisabled, bar.buttons[i][2]);
            EXPECT_EQ(item.buttonWidth * 100 + item.buttonHeight, 2423);
            EXPECT_EQ(item.imageWidth * 100 + item.imageHeight, 2423);
            EXPECT_EQ(item.helpId, 0);
            EXPECT_EQ(item.label, "");
        }
    }
}

TEST_F(EditTest, ChainToolButtonsToggleTheirTools) {
    Open();
    // A tool button toggles: the first click starts its tool and checks the button, the second
    // ends the tool and unchecks it.
    host.Click(MAP_CHAINS, BTN_CHAIN);
    EXPECT_EQ(mod->CurrentTool(), TOOL_CHAIN);
    EXPECT_EQ(kvtest::ToolButtonChecked(Chains(), 1132, BTN_CHAIN), 1);
    host.Click(MAP_CHAINS, BTN_CHAIN);
    EXPECT_EQ(mod->CurrentTool(), -1);
    EXPECT_EQ(kvtest::ToolButtonChecked(Chains(), 1132, BTN_CHAIN), 0);

    host.Click(MAP_CHAINS, BTN_CHAIN);
    // The log is cleared so only the mode changes of "Cut" remain: the chain tool's mode exits as
    // 5 and the mode Cut starts enters as 10.
    host.log.clear();
    host.Click(MAP_CHAINS, 1041);  // "Cut"
    EXPECT_EQ(host.log, (std::vector<std::string>{"exit 5", "enter 10"}));
    EXPECT_EQ(Param(PARAM_CHAIN_CUT), 1);
    EXPECT_EQ(kvtest::ToolButtonChecked(Chains(), 1132, BTN_CHAIN), 0);
    // "Join" clears "Cut" as it sets itself, so the two parameters are never both 1 here.
    host.Click(MAP_CHAINS, 1042);  // "Join"
    EXPECT_EQ(Param(PARAM_CHAIN_CUT), 0);
    EXPECT_EQ(Param(PARAM_CHAIN_JOIN), 1);

    const std::pair<int, int> buttons[] = {{BTN_CHAIN_SELECT, TOOL_CHAIN_SELECT}, {BTN_CHAIN_POINT, TOOL_CHAIN_POINT},
                                           {BTN_CHAIN_MOVE, TOOL_CHAIN_MOVE},     {BTN_CHAIN_ROTATE, TOOL_CHAIN_ROTATE},
                                           {BTN_CHAIN_SCALE, TOOL_CHAIN_SCALE},   {BTN_CHAIN_FLIP, TOOL_CHAIN_FLIP}};
    // Each click switches straight from the previous tool to its own, with no click in between to
    // end the old one.
    for (auto [button, tool] : buttons) {
        host.Click(MAP_CHAINS, button);
        EXPECT_EQ(mod->CurrentTool(), tool) << button;
    }
    // None of the tool switches nor Cut and Join asked for a redraw.
    EXPECT_EQ(host.redraws, 0);
}

TEST_F(EditTest, OnEnablesTheChainControlsAndEndsTheRunningTool) {
    const int ruled[] = {1132, 1133, 1030, 1034, 1035, 1033, 1032, 1043, 1044,
                         1041, 1042, 1038, 1039, 1036, 1040, 1045, 1049, 1037, 1048, 1047};
    // Both starting states are run: each time every ruled control follows PARAM_CHAIN_ON, while
    // 1028 ("On") and 1046 (the "n" text) stay enabled either way.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        mod->pblock->SetValue(PARAM_CHAIN_ON, 0, on ? 1 : 0);
        Open();
        for (int id : ruled) EXPECT_EQ(Enabled(MAP_CHAINS, id), on) << id;  // 1047: with its spinner
        for (int id : {1028, 1046}) EXPECT_TRUE(Enabled(MAP_CHAINS, id)) << id;
        Action(ACTION_MOVE);  // a General tool ends as well
        // Clicking "On" flips the parameter, flips the enabling of every ruled control and ends
        // the running tool, even a General one.
        host.Click(MAP_CHAINS, 1028);
        EXPECT_EQ(mod->CurrentTool(), -1);
        for (int id : ruled) EXPECT_EQ(Enabled(MAP_CHAINS, id), !on) << id;
        EXPECT_EQ(Param(PARAM_CHAIN_ON), on ? 0 : 1);
        Close();
    }
    // After both open and close rounds no custom control interface is left out.
    EXPECT_EQ(CustomControlInterfacesOut(), 0);
}

TEST_F(EditTest, ChainTextShowsTheActiveChainAndNeverAClosedRollout) {
    kvtest::ModScene scene(kvtest::QuadStrip(4));
    Kelvane* k = scene.mod;
    k->pblock->SetValue(PARAM_CHAIN_ON, 0, 1);
    k->BeginEditParams(&host, 0, nullptr);
    // chainsRolloutWnd is the handle the evaluation writes the text through; it is kept here to be
    // compared after the rollout closes.
    HWND rollout = chainsRolloutWnd;
    // Before any evaluation the text is the template's "n"; an evaluation with no chains writes
    // -1, and with chain 1 active writes 1.
    EXPECT_EQ(GetWindowTextString(GetDlgItem(rollout, 1046)), "n");
    scene.Reevaluate();
    EXPECT_EQ(GetWindowTextString(GetDlgItem(rollout, 1046)), "-1");
    k->chains.Append(new Chain({new ChainElement(0)}));
    k->chains.Append(new Chain({new ChainElement(1)}));
    k->chains.Activate(1, CHAIN_ACTIVE);
    scene.Reevaluate();
    EXPECT_EQ(GetWindowTextString(GetDlgItem(rollout, 1046)), "1");
    k->EndEditParams(&host, 0, nullptr);

    // The stored handle outlives its rollout; the next evaluation writes through it to nothing,
    // not even to a window opened since.
    ASSERT_EQ(chainsRolloutWnd, rollout);
    // A new dialog with a 1046 control of its own: the evaluation through the old handle must
    // leave its "n" unchanged.
    HWND later = CreateWindowHandle(nullptr, 108, "#32770", "");
    HWND text = CreateWindowHandle(later, 1046, "STATIC", "n");
    scene.Reevaluate();
    EXPECT_EQ(GetWindowTextString(text), "n");
    // The closed rollout's window no longer has the control.
    EXPECT_EQ(GetDlgItem(rollout, 1046), nullptr);
    DestroyWindow(later);
}

}  // namespace
