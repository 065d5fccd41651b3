// The runtime with the plug-in opened the way a user opens it: rollouts with their procedures,
// the action table, tools switched by keys and tool-bar buttons, and closing that leaves nothing.
#include "tests/host/EditingFixture.h"

#include "sdk/CustomControls.h"
#include "sdk/Gdi.h"
#include "shell/FrameParams.h"

namespace {

using EditingOpen = kvtest::EditingFixture;

bool ToolButtonChecked(kvhost::EditingRuntime& rt, int dialogId, int barId, int buttonId) {
    for (const auto& r : rt.Rollouts())
        if (r.dialogId == dialogId)
            for (const auto& c : r.controls)
                if (c.id == barId)
                    for (const auto& b : c.buttons)
                        if (b.id == buttonId) return b.checked;
    return false;
}

}  // namespace

TEST_F(EditingOpen, KeysAndButtonsSwitchToolsAndClosingLeavesNothing) {
    const int imageLists = ImageListsAlive();
    runtime->Open();
    EXPECT_TRUE(runtime->IsOpen());
    EXPECT_TRUE(runtime->ActionTableActive());
    EXPECT_EQ(runtime->Rollouts().size(), 5u);
    EXPECT_EQ(runtime->CurrentTool(), -1);

    runtime->Key('3', {});
    EXPECT_EQ(runtime->CurrentTool(), 2);
    EXPECT_TRUE(ToolButtonChecked(*runtime, 103, 1132, 13058));
    EXPECT_EQ(runtime->ModeStack(), (std::vector<std::string>{"base", "plugin"}));
    // A tool-bar button while another tool runs: that one is released, this one pressed.
    EXPECT_EQ(runtime->ClickToolButton(103, 1132, 13057, {}), kvhost::ControlResult::Done);
    EXPECT_EQ(runtime->CurrentTool(), 1);
    EXPECT_FALSE(ToolButtonChecked(*runtime, 103, 1132, 13058));
    EXPECT_TRUE(ToolButtonChecked(*runtime, 103, 1132, 13057));
    // A right click ends the tool from inside its own mouse procedure.
    runtime->Mouse(0, MOUSE_FREEMOVE, IPoint2(100, 100), {});
    runtime->Mouse(0, MOUSE_PROPCLICK, IPoint2(100, 100), {});
    EXPECT_EQ(runtime->CurrentTool(), -1);
    EXPECT_EQ(runtime->CursorId(), -1);
    EXPECT_FALSE(ToolButtonChecked(*runtime, 103, 1132, 13057));

    runtime->Key('4', {});
    EXPECT_EQ(runtime->CurrentTool(), 3);
    runtime->PushHostMode();
    EXPECT_EQ(runtime->CurrentTool(), -1);
    EXPECT_EQ(runtime->ModeStack(), (std::vector<std::string>{"base", "host"}));
    runtime->Key('5', {});
    runtime->Close();
    EXPECT_FALSE(runtime->IsOpen());
    EXPECT_TRUE(runtime->Rollouts().empty());
    EXPECT_FALSE(runtime->ActionTableActive());
    EXPECT_EQ(runtime->ModeStack(), (std::vector<std::string>{"base", "host"})) << "no plug-in mode is left";
    EXPECT_EQ(CustomControlInterfacesOut(), 0);
    // A second opening builds fresh image lists and keeps only one of each.
    runtime->Open();
    runtime->Close();
    runtime->Open();
    EXPECT_LE(ImageListsAlive(), imageLists + 3);
    runtime->Close();
}

TEST_F(EditingOpen, TheModifiersDisplayDrawsOnlyWhileItIsOpen) {
    // Map centres are drawn in "Map" transform type.
    scene.Block()->SetValue(PARAM_TRANSFORM_TYPE, 0, 1);
    scene.Block()->SetValue(PARAM_SHOW_MAP_CENTERS, 0, 1);
    runtime->RunLoop();
    EXPECT_TRUE(runtime->Display(0).empty()) << "display is off while the modifier is closed";
    runtime->Open();
    EXPECT_FALSE(runtime->Display(0).empty());
    EXPECT_EQ(runtime->Display(3).size(), runtime->Display(0).size()) << "every viewport is redrawn";
    EXPECT_EQ(runtime->Display(0)[0].kind, kvhost::DisplayItem::Marker);
    runtime->Close();
    EXPECT_TRUE(runtime->Display(0).empty());
}
