// Windows and custom controls: stale handles do nothing, messages reach procedures, spinners clamp
// and notify their dialog, tool bars keep their buttons, and interfaces are given back in balance.
#include "sdk/CustomControls.h"
#include "sdk/ParamBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Window data that raises the shared counter while it lives, so a test can see whether destroying
// a window deletes its data.
struct Counted : WindowData {
    explicit Counted(int* n) : alive(n) { ++*alive; }
    ~Counted() override { --*alive; }
    int* alive;
};

// A dialog with a spinner and its edit, a custom button, a tool bar and an edit field.
struct Dialog {
    // A parent window with four child controls under ids 10 to 13, in creation order. Its
    // procedure records each message with the low word of wParam, which is the sender's control
    // id.
    Dialog() {
        dlg = CreateWindowHandle(nullptr, 0, "dialog", "");
        edit = CreateWindowHandle(dlg, 10, CUSTEDITWINDOWCLASS, "");
        spin = CreateWindowHandle(dlg, 11, SPINNERWINDOWCLASS, "");
        button = CreateWindowHandle(dlg, 12, CUSTBUTTONWINDOWCLASS, "Cut");
        bar = CreateWindowHandle(dlg, 13, CUSTTOOLBARWINDOWCLASS, "");
        // The lambda captures this, so messages land in this object's received list.
        SetWindowProc(dlg, [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            received.push_back({msg, LOWORD(w), l});
            return 0;
        });
    }
    ~Dialog() { DestroyWindow(dlg); }
    struct Msg {
        UINT msg;
        WORD id;
        LPARAM l;
    };
    HWND dlg, edit, spin, button, bar;
    std::vector<Msg> received;
};

// A check-type tool button whose size and image arguments are the same for every call; only the
// item id varies.
ToolButtonItem Check(int id) { return ToolButtonItem(CTB_CHECKBUTTON, 0, 1, 0, 1, 24, 23, 24, 23, id); }

}  // namespace

TEST(SdkWindows, StaleHandlesAnswerNothingAndChangeNothing) {
    int alive = 0;
    Dialog d;
    // The data is handed over with new; the count drops back to 0 only if destroying the window
    // deletes it.
    SetWindowData(d.button, new Counted(&alive));
    ISpinnerControl* spin = GetISpinner(d.spin);
    ICustButton* button = GetICustButton(d.button);
    ASSERT_TRUE(spin && button);
    // Destroying the parent also destroys its children, so all five handles go stale at once.
    DestroyWindow(d.dlg);

    EXPECT_EQ(alive, 0) << "window data is freed with its window";
    // Every call on a stale handle answers false, empty, zero or null and changes nothing.
    for (HWND h : {d.dlg, d.edit, d.spin, d.button, d.bar}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(SetWindowTextA(h, "x"));
        EXPECT_EQ(GetWindowTextString(h), "");
        EXPECT_FALSE(EnableWindow(h, FALSE));
        EXPECT_FALSE(IsWindowEnabled(h));
        EXPECT_EQ(SendMessage(h, WM_COMMAND, 0, 0), 0);
        EXPECT_EQ(GetWindowData(h), nullptr);
        EXPECT_TRUE(GetChildWindows(h).empty());
    }
    EXPECT_EQ(GetDlgItem(d.dlg, 11), nullptr);
    EXPECT_EQ(GetISpinner(d.spin), nullptr);
    EXPECT_EQ(GetICustToolbar(d.bar), nullptr);
    // Interfaces taken before the close do nothing and answer defaults.
    spin->SetValue(5.0f, TRUE);
    EXPECT_EQ(spin->GetFVal(), 0.0f);
    EXPECT_EQ(spin->GetHwnd(), nullptr);
    button->SetCheck(TRUE);
    EXPECT_FALSE(button->IsChecked());
    EXPECT_TRUE(d.received.empty());
    ReleaseISpinner(spin);
    ReleaseICustButton(button);
    // Releasing both interfaces brings the count of interfaces out back to zero, although their
    // windows are already gone.
    EXPECT_EQ(CustomControlInterfacesOut(), 0);
}

TEST(SdkWindows, ProcedureMayDestroyItsWindowWhileItRuns) {
    HWND w = CreateWindowHandle(nullptr, 0, "dialog", "");
    HWND child = CreateWindowHandle(w, 5, "BUTTON", "");
    int calls = 0;
    // The procedure destroys its own window while SendMessage is still running in it. The call
    // must still return the procedure's 7, and the child goes with the parent.
    SetWindowProc(w, [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
        ++calls;
        DestroyWindow(h);
        return 7;
    });
    EXPECT_EQ(SendMessage(w, WM_COMMAND, 0, 0), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(child));
    // After the window is gone, the same send reaches no procedure and answers 0.
    EXPECT_EQ(SendMessage(w, WM_COMMAND, 0, 0), 0);
}

TEST(SdkWindows, StateOfItemsAndKeys) {
    Dialog d;
    EXPECT_EQ(GetParent(d.spin), d.dlg);
    EXPECT_EQ(GetDlgCtrlID(d.button), 12);
    EXPECT_EQ(GetChildWindows(d.dlg), (std::vector<HWND>{d.edit, d.spin, d.button, d.bar}));
    // A WS_DISABLED style bit makes the window disabled. EnableWindow answers nonzero because the
    // window was disabled, and it clears only that bit, leaving WS_CHILD.
    SetWindowStyle(d.button, WS_CHILD | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(d.button));
    EXPECT_TRUE(EnableWindow(d.button, TRUE)) << "answers that it was disabled";
    EXPECT_EQ(GetWindowStyle(d.button), DWORD(WS_CHILD));
    CheckDlgButton(d.dlg, 12, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d.dlg, 12), UINT(BST_CHECKED));
    RECT r;
    r.right = 640;
    r.bottom = 480;
    // Only right and bottom are set and checked.
    SetWindowRect(d.dlg, r);
    RECT got;
    ASSERT_TRUE(GetWindowRect(d.dlg, &got));
    EXPECT_EQ(got.right, 640);
    EXPECT_EQ(got.bottom, 480);

    // A negative GetKeyState means held. Holding shift leaves control up, and ReleaseAllKeys
    // clears every held key.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    SetKeyHeld(VK_SHIFT, true);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    ReleaseAllKeys();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST(SdkCustomControls, SpinnerClampsShowsInItsEditAndNotifiesOnlyWhenAsked) {
    Dialog d;
    ISpinnerControl* s = GetISpinner(d.spin);
    ASSERT_NE(s, nullptr);
    // Linking the edit as a float field makes each SetValue write the stored value's text into the
    // edit.
    s->LinkToEdit(d.edit, EDITTYPE_FLOAT);
    s->SetLimits(0.0001f, 100.0f, FALSE);
    struct Case {
        float in, stored;
        const char* text;
    };
    // -3 is clamped up to the lower limit 0.0001 and 1e9 down to 100. Whole values are shown with
    // one decimal, "5.0", while 2.25 keeps both of its digits.
    for (const Case& c : std::vector<Case>{{5.0f, 5.0f, "5.0"}, {-3.0f, 0.0001f, "0.0001"}, {1e9f, 100.0f, "100.0"},
                                           {2.25f, 2.25f, "2.25"}}) {
        s->SetValue(c.in, FALSE);
        EXPECT_EQ(s->GetFVal(), c.stored) << c.in;
        EXPECT_EQ(GetWindowTextString(d.edit), c.text) << c.in;
    }
    EXPECT_TRUE(d.received.empty()) << "no notification without notify";
    // With notify TRUE, the dialog gets CC_SPINNER_CHANGE with the spinner's id 11 in the low word
    // of wParam, once per call.
    s->SetValue(7, TRUE);
    ASSERT_EQ(d.received.size(), 1u);
    EXPECT_EQ(d.received[0].msg, UINT(CC_SPINNER_CHANGE));
    EXPECT_EQ(d.received[0].id, 11);
    EXPECT_EQ(s->GetIVal(), 7);
    // Narrower limits take the current value in only when asked.
    s->SetLimits(0.0f, 5.0f, FALSE);
    EXPECT_EQ(s->GetFVal(), 7.0f);
    s->SetLimits(0.0f, 5.0f, TRUE);
    EXPECT_EQ(s->GetFVal(), 5.0f);
    s->Disable();
    EXPECT_FALSE(IsWindowEnabled(d.spin));
    EXPECT_FALSE(IsWindowEnabled(d.edit)) << "the edit goes grey with its spinner";
    // Another interface on the same window sees the same state.
    ISpinnerControl* again = GetISpinner(d.spin);
    EXPECT_EQ(again->GetFVal(), 5.0f);
    ReleaseISpinner(again);
    ReleaseISpinner(s);
}

TEST(SdkCustomControls, ToolbarKeepsItsButtonsInItsWindow) {
    Dialog d;
    ICustToolbar* tb = GetICustToolbar(d.bar);
    ASSERT_NE(tb, nullptr);
    // Leaving out the position and passing -1 both append, and position 0 inserts at the front, so
    // the ids end up in the order 1, 2, 3.
    tb->AddTool(Check(2));
    tb->AddTool(Check(3), -1);
    tb->AddTool(Check(1), 0);
    // The tool bar is released and taken again to show that the buttons are kept by the window,
    // not by the interface.
    ReleaseICustToolbar(tb);

    tb = GetICustToolbar(d.bar);
    ASSERT_EQ(tb->GetNumItems(), 3);
    EXPECT_EQ(tb->GetItemID(0), 1);
    EXPECT_EQ(tb->GetItemID(2), 3);
    // An index past the end answers -1, and an id with no button answers null.
    EXPECT_EQ(tb->GetItemID(3), -1);
    EXPECT_EQ(tb->GetICustButton(99), nullptr);
    // GetICustButton takes an item id, 3, not an index.
    ICustButton* b = tb->GetICustButton(3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetType(), CBT_CHECK);
    b->SetCheck(TRUE);
    b->Disable();
    bool checked = false, enabled = true;
    ToolButtonItem item = Check(0);
    // GetToolbarItem takes an index: index 2 holds id 3, and it reports the check and disable made
    // through the button interface.
    ASSERT_TRUE(GetToolbarItem(d.bar, 2, &item, &checked, &enabled));
    EXPECT_EQ(item.id, 3);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(enabled);
    // Index 3 is past the last item, so the call fails even with null outputs.
    EXPECT_FALSE(GetToolbarItem(d.bar, 3, nullptr, nullptr, nullptr));
    tb->Enable(FALSE);
    EXPECT_FALSE(IsWindowEnabled(d.bar));
    ReleaseICustButton(b);
    ReleaseICustToolbar(tb);
}

TEST(SdkCustomControls, InterfacesOnlyForTheirWindowClassAndInBalance) {
    Dialog d;
    const int before = CustomControlInterfacesOut();
    // Asking for an interface of the wrong class, or for a null window, answers null and adds
    // nothing to the count of interfaces out.
    EXPECT_EQ(GetISpinner(d.edit), nullptr);
    EXPECT_EQ(GetICustEdit(d.spin), nullptr);
    EXPECT_EQ(GetICustButton(d.bar), nullptr);
    EXPECT_EQ(GetICustToolbar(d.button), nullptr);
    EXPECT_EQ(GetICustButton(nullptr), nullptr);
    EXPECT_EQ(CustomControlInterfacesOut(), before);
    ICustButton* b = GetICustButton(d.button);
    ICustEdit* e = GetICustEdit(d.edit);
    EXPECT_EQ(CustomControlInterfacesOut(), before + 2);
    b->SetType(CBT_CHECK);
    b->SetCheck(TRUE);
    // Setting the check through the interface is seen through the window's own check query, so
    // both share one state.
    EXPECT_TRUE(GetButtonCheck(d.button)) << "a custom button's check is its window's";
    ReleaseICustButton(b);
    ReleaseICustEdit(e);
    EXPECT_EQ(CustomControlInterfacesOut(), before);
}

TEST(SdkCustomControls, EditReadsNumbersOnlyWhenTheWholeTextIsOne) {
    Dialog d;
    ICustEdit* e = GetICustEdit(d.edit);
    struct Case {
        const char* text;
        bool validFloat;
        float f;
        bool validInt;
        int i;
    };
    // A number is valid only if the whole text reads as one; a trailing blank is allowed, "4x" is
    // not. "-0.5" is a float but not an int, and 99999999999 reads as the float 1e11 but is too
    // large for an int.
    for (const Case& c : std::vector<Case>{{"12", true, 12.0f, true, 12},
                                           {"-0.5", true, -0.5f, false, 0},
                                           {"3 ", true, 3.0f, true, 3},
                                           {"01", true, 1.0f, true, 1},
                                           {"", false, 0.0f, false, 0},
                                           {"4x", false, 0.0f, false, 0},
                                           {"99999999999", true, 1e11f, false, 0}}) {
        e->SetText(c.text);
        // valid is set TRUE before the calls, so a FALSE can only come from the call that reads
        // the text.
        BOOL valid = TRUE;
        EXPECT_EQ(e->GetFloat(&valid), c.f) << c.text;
        EXPECT_EQ(valid != FALSE, c.validFloat) << c.text;
        EXPECT_EQ(e->GetInt(&valid), c.i) << c.text;
        EXPECT_EQ(valid != FALSE, c.validInt) << c.text;
    }
    // The second argument is the number of decimals, so 1.5 is written as "1.50".
    e->SetText(1.5f, 2);
    EXPECT_EQ(e->GetText(), "1.50");
    ReleaseICustEdit(e);
}
