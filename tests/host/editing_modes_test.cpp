// The command-mode stack of the editing runtime: the base mode stays, a push exits before it
// enters, modes are deleted wherever they stand, host modes end the running tool, and a mode
// change from inside a mouse procedure is safe. Keys go to the active tables' accelerators only
// on an exact match, and are held while their message is dispatched.
#include "tests/host/EditingFixture.h"

#include "shell/ActionTable.h"
#include "sdk/Windows.h"

namespace {

using EditingModes = kvtest::EditingFixture;
using kvtest::FakeMode;
using Lines = std::vector<std::string>;

}  // namespace

// ModeStack lists the stack from the bottom: "base" first, then "plugin" for each pushed FakeMode
// and "host" for each host mode. The log holds the enter and exit calls in the order the runtime
// makes them.
TEST_F(EditingModes, ModeStackKeepsItsBaseAndExitsBeforeEntering) {
    Lines log;
    FakeMode a("a", log), b("b", log);
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base"}));
    CommandMode* base = runtime->GetCommandMode();
    // Both calls are tried before any push, while the base is also the top, so the pop and the
    // delete would each act on it if they were allowed.
    runtime->PopCommandMode();
    runtime->DeleteMode(base);
    EXPECT_EQ(runtime->GetCommandMode(), base) << "the base mode can be neither popped nor deleted";

    runtime->PushCommandMode(&a);
    runtime->PushCommandMode(&b);
    // A push exits the mode on top before the new one enters, so each push adds one exit and then
    // one enter.
    EXPECT_EQ(log, (Lines{"enter a", "exit a", "enter b"}));
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base", "plugin", "plugin"}));

    log.clear();
    runtime->DeleteMode(&a);
    EXPECT_EQ(log, Lines{}) << "a mode below the top leaves quietly";
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base", "plugin"}));
    runtime->DeleteMode(&b);
    EXPECT_EQ(log, Lines{"exit b"});
    EXPECT_EQ(runtime->GetCommandMode(), base);
    // b was already deleted, so this call finds nothing and logs nothing new.
    runtime->DeleteMode(&b);
    EXPECT_EQ(log, Lines{"exit b"}) << "a mode not in the stack changes nothing";

    // Pop enters the mode below again.
    runtime->PushCommandMode(&a);
    runtime->PushCommandMode(&b);
    log.clear();
    // Popping b re-enters a, the mode it uncovers.
    runtime->PopCommandMode();
    EXPECT_EQ(log, (Lines{"exit b", "enter a"}));
    runtime->PopCommandMode();
    // This third pop targets the base and is ignored, so two pushes and three pops leave only
    // "base".
    runtime->PopCommandMode();
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base"}));
}

TEST_F(EditingModes, HostModeEndsThePluginTool) {
    Lines log;
    FakeMode a("a", log);
    runtime->PushCommandMode(&a);
    // A host mode exits the plugin mode on top and takes its place instead of stacking above it.
    runtime->PushHostMode();
    EXPECT_EQ(log, (Lines{"enter a", "exit a"}));
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base", "host"}));
    runtime->PushHostMode();
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base", "host"})) << "one host tool replaces another";
    // A plugin mode can still sit above a host mode, and deleting it uncovers the host mode again.
    runtime->PushCommandMode(&a);
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base", "host", "plugin"}));
    runtime->DeleteMode(&a);
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base", "host"}));
}

TEST_F(EditingModes, ModeChangesFromInsideAMouseProcedureTakeEffectAtOnce) {
    Lines log;
    FakeMode a("a", log), b("b", log);
    a.onMouse = [&](int msg) {
        if (msg != MOUSE_PROPCLICK) return;
        runtime->DeleteMode(&a);
        runtime->PushHostMode();
        runtime->PushCommandMode(&b);
        runtime->PopCommandMode();
    };
    runtime->PushCommandMode(&a);
    log.clear();
    runtime->Mouse(0, MOUSE_FREEMOVE, IPoint2(5, 5), {});
    runtime->Mouse(0, MOUSE_PROPCLICK, IPoint2(5, 5), {});
    const std::string freeMove = "mouse a " + std::to_string(MOUSE_FREEMOVE);
    const std::string propClick = "mouse a " + std::to_string(MOUSE_PROPCLICK);
    // The fake logs "back in a" after its mouse procedure returns, so the procedure runs to its
    // end after a was deleted inside it. DeleteMode exits a. PushHostMode then has no plugin mode
    // to exit. b enters and the pop exits it, and a is never entered again.
    EXPECT_EQ(log, (Lines{freeMove, "back in a", propClick, "exit a", "enter b", "exit b", "back in a"}));
    EXPECT_EQ(runtime->ModeStack(), (Lines{"base", "host"}));
    // The next message goes to the mode now current.
    runtime->Mouse(0, MOUSE_POINT, IPoint2(5, 5), {});
    // Still seven entries: the point went to the host mode, not to a.
    EXPECT_EQ(log.size(), 7u);
}

TEST_F(EditingModes, KeysAreHeldForTheMessageBeingDispatched) {
    Lines log;
    FakeMode a("a", log);
    std::vector<bool> shiftSeen, ctrlSeen;
    a.onMouse = [&](int) {
        // GetKeyState is negative while a key is down. It sees only the keys the runtime holds for
        // the message being dispatched.
        shiftSeen.push_back(GetKeyState(VK_SHIFT) < 0);
        ctrlSeen.push_back(GetKeyState(VK_CONTROL) < 0);
    };
    runtime->PushCommandMode(&a);
    kvhost::HeldKeys shift;
    shift.shift = true;
    // HeldKeys travels with the message; {} holds no key.
    runtime->Mouse(0, MOUSE_POINT, IPoint2(1, 1), shift);
    runtime->Mouse(0, MOUSE_POINT, IPoint2(1, 1), {});
    EXPECT_EQ(shiftSeen, (std::vector<bool>{true, false}));
    EXPECT_EQ(ctrlSeen, (std::vector<bool>{false, false}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "released after the message";
    runtime->DeleteMode(&a);
}

namespace {

// Records each action id the active table runs. TRUE reports the action as handled.
struct RecordingCallback : ActionCallback {
    BOOL ExecuteAction(int id) override {
        ran.push_back(id);
        return TRUE;
    }
    std::vector<int> ran;
};

}  // namespace

TEST_F(EditingModes, AcceleratorsMatchKeyAndModifiersExactly) {
    RecordingCallback cb;
    EXPECT_FALSE(runtime->ActionTableActive());
    runtime->Key('1', {});
    EXPECT_TRUE(cb.ran.empty()) << "no table is active";
    runtime->GetActionManager()->ActivateActionTable(&cb, ACTION_TABLE_ID);
    EXPECT_TRUE(runtime->ActionTableActive());
    struct Case {
        int vk;
        bool shift, ctrl, alt;
        int action;  // -1: none
    };
    // '1', '3' and '5' alone map to 40001, 40003 and 40005. The same key with any modifier, numpad
    // 1, '6' or Escape runs nothing.
    const Case cases[] = {
        {'1', false, false, false, 40001}, {'3', false, false, false, 40003}, {'5', false, false, false, 40005},
        {'1', true, false, false, -1},     {'1', false, true, false, -1},     {'1', false, false, true, -1},
        {VK_NUMPAD0 + 1, false, false, false, -1}, {'6', false, false, false, -1}, {VK_ESCAPE, false, false, false, -1},
    };
    for (const Case& c : cases) {
        cb.ran.clear();
        kvhost::HeldKeys keys;
        keys.shift = c.shift;
        keys.ctrl = c.ctrl;
        keys.alt = c.alt;
        runtime->Key(c.vk, keys);
        // A matching key must run exactly one action and any other key none, so a key that ran two
        // actions fails as well.
        EXPECT_EQ(cb.ran, c.action < 0 ? std::vector<int>{} : std::vector<int>{c.action})
            << "key " << c.vk << (c.shift ? " shift" : "") << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "");
    }
    // After deactivation the callback gets no key, and the runtime reports no active table.
    runtime->GetActionManager()->DeactivateActionTable(&cb, ACTION_TABLE_ID);
    cb.ran.clear();
    runtime->Key('1', {});
    EXPECT_TRUE(cb.ran.empty());
    EXPECT_FALSE(runtime->ActionTableActive());
}
