// Rollouts and parameter maps of the editing runtime: controls set from the block before
// WM_INITDIALOG, a user's change written to the block before WM_COMMAND, a change made in code
// shown without any message, spinners clamping typed values, and closing that leaves stale handles.
#include "tests/host/EditingFixture.h"

#include "sdk/CustomControls.h"
#include "sdk/ParamMap.h"
#include "shell/FrameParams.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

// A dialog procedure that logs each message with the block value of one parameter at that moment.
struct LoggingProc : ParamMap2UserDlgProc {
    LoggingProc(std::vector<std::string>& l, ParamID watch, int* deleted) : log(l), watched(watch), deletes(deleted) {}
    INT_PTR DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM w, LPARAM) override {
        const int v = map->GetParamBlock() ? map->GetParamBlock()->GetInt(watched) : -99;
        if (msg == WM_INITDIALOG) log.push_back("init " + std::to_string(v) + " box " + std::to_string(IsDlgButtonChecked(hWnd, 1007)));
        else if (msg == WM_COMMAND) log.push_back("command " + std::to_string(LOWORD(w)) + " " + std::to_string(v));
        else if (msg == WM_DESTROY) log.push_back("destroy");
        else log.push_back("other " + std::to_string(msg));
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    }
    void DeleteThis() override {
        ++*deletes;
        delete this;
    }
    std::vector<std::string>& log;
    ParamID watched;
    int* deletes;
};

class EditingParamMaps : public kvtest::EditingFixture {
protected:
    EditingParamMaps() {
        cd = dynamic_cast<ClassDesc2*>(scene.Module().ClassDescAt(0));
        block = scene.Block();
        desc = block->GetDesc();
    }
    void OpenMaps() { runtime->OpenParamMaps(cd, scene.Mod(), 0); }
    HWND Rollout(int dialogId) {
        for (const auto& r : runtime->Rollouts())
            if (r.dialogId == dialogId) return r.wnd;
        return nullptr;
    }
    const kvhost::ControlView* Control(int dialogId, int id) {
        views = runtime->Rollouts();
        for (const auto& r : views)
            if (r.dialogId == dialogId)
                for (const auto& c : r.controls)
                    if (c.id == id) return &c;
        return nullptr;
    }
    ClassDesc2* cd = nullptr;
    IParamBlock2* block = nullptr;
    ParamBlockDesc2* desc = nullptr;
    std::vector<kvhost::RolloutView> views;
};

}  // namespace

TEST_F(EditingParamMaps, RolloutsFollowTheDescriptorWithTitlesAndCollapsedState) {
    OpenMaps();
    const auto rollouts = runtime->Rollouts();
    ASSERT_EQ(rollouts.size(), 5u);
    struct Expect {
        int dialogId;
        const char* title;
        bool collapsed;
    };
    const Expect expect[] = {
        {103, "Parameters", false}, {110, "Transform", false}, {109, "Group", true}, {108, "Chains", true}, {111, "Continuity", true}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rollouts[i].dialogId, expect[i].dialogId);
        EXPECT_EQ(rollouts[i].title, expect[i].title);
        EXPECT_EQ(rollouts[i].collapsed, expect[i].collapsed);
        EXPECT_NE(desc->GetOpenMap(desc->Rollouts()[i].id), nullptr);
        // One child window per template control.
        EXPECT_EQ(GetChildWindows(rollouts[i].wnd).size(), rollouts[i].controls.size());
    }
    const kvhost::ControlView* width = Control(110, 1103);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->kind, "spinner");
    EXPECT_FLOAT_EQ(*width->min, 0.0001f);
    EXPECT_EQ(*width->value, 10.0f);
    EXPECT_EQ(Control(110, 1102)->text, std::optional<std::string>("10.0"));
    runtime->CloseParamMaps(cd, scene.Mod(), 0);
}

TEST_F(EditingParamMaps, ControlsAreSetBeforeInitAndUserChangesReachTheBlockBeforeTheCommand) {
    std::vector<std::string> log;
    int deletes = 0;
    block->SetValue(PARAM_GROUP_CENTER, 0, 1);
    OpenMaps();
    desc->SetUserDlgProc(MAP_GENERAL, new LoggingProc(log, PARAM_GROUP_CENTER, &deletes));
    EXPECT_EQ(log, (std::vector<std::string>{"init 1 box 1"}));

    // A user's click: the box changes, the map writes the block, then the procedure hears of it.
    EXPECT_EQ(runtime->ClickCheck(103, 1007, {}), kvhost::ControlResult::Done);
    EXPECT_EQ(block->GetInt(PARAM_GROUP_CENTER), 0);
    EXPECT_EQ(log.back(), "command 1007 0");

    // A change made in code: the box follows, the procedure hears nothing.
    const size_t before = log.size();
    block->SetValue(PARAM_GROUP_CENTER, 0, 1);
    EXPECT_EQ(*Control(103, 1007)->checked, true);
    EXPECT_EQ(log.size(), before);

    // Radio buttons stand for the values 0, 1, 2, ... of their parameter, both ways.
    EXPECT_EQ(runtime->ClickCheck(103, 1018, {}), kvhost::ControlResult::Done);
    EXPECT_EQ(block->GetInt(PARAM_EDGE_CENTER), 2);
    EXPECT_FALSE(*Control(103, 1016)->checked);
    block->SetValue(PARAM_EDGE_CENTER, 0, 3);
    EXPECT_TRUE(*Control(103, 1035)->checked);
    EXPECT_FALSE(*Control(103, 1018)->checked);
    // A selected radio button clicked again still sends its command.
    EXPECT_EQ(runtime->ClickCheck(103, 1035, {}), kvhost::ControlResult::Done);
    EXPECT_EQ(log.back(), "command 1035 1");

    // A check button bound to a bool parameter.
    EXPECT_EQ(runtime->ClickButton(103, 1025, {}), kvhost::ControlResult::Done);
    EXPECT_EQ(block->GetInt(PARAM_GET_UV), 1);
    EXPECT_EQ(*Control(103, 1025)->checked, true);

    // A disabled control takes no click.
    EnableWindow(GetDlgItem(Rollout(103), 1007), FALSE);
    const size_t n = log.size();
    EXPECT_EQ(runtime->ClickCheck(103, 1007, {}), kvhost::ControlResult::Disabled);
    EXPECT_EQ(block->GetInt(PARAM_GROUP_CENTER), 1);
    EXPECT_EQ(log.size(), n);

    // Wrong kinds and missing things.
    EXPECT_EQ(runtime->ClickButton(103, 1016, {}), kvhost::ControlResult::WrongKind);
    EXPECT_EQ(runtime->ClickCheck(103, 4242, {}), kvhost::ControlResult::NoControl);
    EXPECT_EQ(runtime->ClickCheck(999, 1007, {}), kvhost::ControlResult::NoRollout);

    runtime->CloseParamMaps(cd, scene.Mod(), 0);
    EXPECT_EQ(log.back(), "destroy");
    EXPECT_EQ(deletes, 1);
}

TEST_F(EditingParamMaps, SpinnersClampTypedValuesAndStoreNotifiedChanges) {
    // With "Prop" on, each evaluation would write "Height" from "Width".
    block->SetValue(PARAM_PROP, 0, 0);
    OpenMaps();
    struct Case {
        int control;  // the spinner or its edit
        float typed;
        ParamID param;
        float stored;
    };
    const Case cases[] = {
        {1103, 25.0f, PARAM_WIDTH, 25.0f},        {1102, -5.0f, PARAM_WIDTH, 0.0001f},
        {1103, 2e8f, PARAM_WIDTH, 1e7f},          {1109, -3.5f, PARAM_U_TILE, -3.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runtime->SetSpinner(110, c.control, c.typed, {}), kvhost::ControlResult::Done);
        EXPECT_FLOAT_EQ(block->GetFloat(c.param), c.stored) << c.control << " " << c.typed;
    }
    // An int spinner takes the nearest whole number within its limits.
    runtime->SetSpinner(103, 1101, 150.0f, {});
    EXPECT_EQ(block->GetInt(PARAM_MAP_CH), 99);
    runtime->SetSpinner(103, 1100, 2.6f, {});
    EXPECT_EQ(block->GetInt(PARAM_MAP_CH), 3);
    EXPECT_EQ(Control(103, 1100)->text, std::optional<std::string>("3"));
    // A typed text goes through the spinner too; text that is no number is refused.
    EXPECT_EQ(runtime->TypeEdit(110, 1104, "7.5", {}), kvhost::ControlResult::Done);
    EXPECT_FLOAT_EQ(block->GetFloat(PARAM_HEIGHT), 7.5f);
    EXPECT_EQ(runtime->TypeEdit(110, 1104, "abc", {}), kvhost::ControlResult::WrongKind);
    EXPECT_FLOAT_EQ(block->GetFloat(PARAM_HEIGHT), 7.5f);
    // A string edit box.
    EXPECT_EQ(runtime->TypeEdit(111, 1125, "0110", {}), kvhost::ControlResult::Done);
    EXPECT_STREQ(block->GetStr(PARAM_LEVEL), "0110");

    // Code that sets a spinner with notification has the map store the value.
    ISpinnerControl* s = GetISpinner(GetDlgItem(Rollout(110), 1105));
    ASSERT_NE(s, nullptr);
    s->SetValue(12.0f, TRUE);
    EXPECT_FLOAT_EQ(block->GetFloat(PARAM_HEIGHT), 12.0f);
    s->SetValue(13.0f, FALSE);
    EXPECT_FLOAT_EQ(block->GetFloat(PARAM_HEIGHT), 12.0f) << "without notification the block stays";
    ReleaseISpinner(s);
    // A value written in code outside the limits is stored as given; the spinner shows its limit.
    block->SetValue(PARAM_WIDTH, 0, -1.0f);
    EXPECT_FLOAT_EQ(*Control(110, 1103)->value, 0.0001f);
    EXPECT_EQ(block->GetFloat(PARAM_WIDTH), -1.0f);
    runtime->CloseParamMaps(cd, scene.Mod(), 0);
}

// A float spinner set to nan or to a value no normal float holds, or its edit given such text,
// changes nothing: the block, the spinner and the text the edit shows (the window's edit box shows
// the parameter again). An infinity is clamped to the limits like any value out of range; a text
// edit is no number.
TEST_F(EditingParamMaps, FloatSpinnersRefuseNanAndSubnormals) {
    using kvhost::ControlResult;
    OpenMaps();
    const std::optional<std::string> shown = Control(110, 1102)->text;
    ASSERT_TRUE(shown);
    const std::pair<const char*, ControlResult> typed[] = {
        {"nan", ControlResult::NanValue},     {" -NaN ", ControlResult::NanValue},
        {"1e-40", ControlResult::TooSmall},   {"-1e-46", ControlResult::TooSmall},
        {"1e-999", ControlResult::TooSmall},  {"abc", ControlResult::WrongKind},
        {"1e-40 x", ControlResult::WrongKind}, {"", ControlResult::WrongKind},
    };
    const auto unchanged = [&](const std::string& what) {
        EXPECT_FLOAT_EQ(block->GetFloat(PARAM_WIDTH), 10.0f) << what;
        EXPECT_FLOAT_EQ(*Control(110, 1103)->value, 10.0f) << what;
        EXPECT_EQ(Control(110, 1102)->text, shown) << what;
    };
    for (const auto& [text, result] : typed) {
        EXPECT_EQ(runtime->TypeEdit(110, 1102, text, {}), result) << text;
        unchanged(text);
    }
    const std::pair<double, ControlResult> set[] = {
        {std::nan(""), ControlResult::NanValue}, {1e-40, ControlResult::TooSmall}, {-1e-300, ControlResult::TooSmall}};
    for (const auto& [value, result] : set)
        for (const int control : {1102, 1103}) {
            EXPECT_EQ(runtime->SetSpinner(110, control, value, {}), result) << control << " " << value;
            unchanged(std::to_string(control) + " " + std::to_string(value));
        }
    const std::pair<double, float> clamped[] = {{HUGE_VAL, 1e7f}, {-HUGE_VAL, 0.0001f}, {1e300, 1e7f}};
    for (const auto& [value, stored] : clamped) {
        EXPECT_EQ(runtime->SetSpinner(110, 1103, value, {}), ControlResult::Done) << value;
        EXPECT_FLOAT_EQ(block->GetFloat(PARAM_WIDTH), stored) << value;
    }
    // An edit that is no spinner's takes any text.
    EXPECT_EQ(runtime->TypeEdit(111, 1125, "nan", {}), ControlResult::Done);
    EXPECT_STREQ(block->GetStr(PARAM_LEVEL), "nan");
    runtime->CloseParamMaps(cd, scene.Mod(), 0);
}

TEST_F(EditingParamMaps, ClosingDestroysTheWindowsAndForgetsTheMaps) {
    OpenMaps();
    std::vector<std::string> log;
    int deletes = 0;
    desc->SetUserDlgProc(MAP_CHAINS, new LoggingProc(log, PARAM_CHAIN_ON, &deletes));
    HWND chains = Rollout(108);
    HWND text = GetDlgItem(chains, 1046);
    ASSERT_TRUE(IsWindow(text));
    runtime->CloseParamMaps(cd, scene.Mod(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"init 0 box 0", "destroy"}));
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(runtime->Rollouts().empty());
    EXPECT_FALSE(IsWindow(chains));
    EXPECT_FALSE(SetWindowTextA(text, "5")) << "a stored handle of a closed rollout writes nothing";
    EXPECT_EQ(GetDlgItem(chains, 1046), nullptr);
    for (const RolloutDef& r : desc->Rollouts()) {
        EXPECT_EQ(desc->GetOpenMap(r.id), nullptr);
        EXPECT_EQ(desc->GetUserDlgProc(r.id), nullptr) << "no freed procedure is kept";
    }
    // Block writes after the close reach no control.
    block->SetValue(PARAM_CHAIN_ON, 0, 1);
    EXPECT_EQ(runtime->ClickCheck(108, 1028, {}), kvhost::ControlResult::NoRollout);
    // A second opening builds fresh windows.
    OpenMaps();
    EXPECT_NE(Rollout(108), chains);
    EXPECT_TRUE(*Control(108, 1028)->checked);
    runtime->CloseParamMaps(cd, scene.Mod(), 0);
}
