// The five rollout dialog templates: layout, control kinds and styles, and that every control a
// parameter is bound to exists in its rollout's template as the right kind of control.
#include "resources/DialogTemplates.h"
#include "resources/ResourceIds.h"
#include "sdk/CustomControls.h"
#include "sdk/Windows.h"
#include "shell/FrameParams.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// The control categories the tests judge templates by; anything unrecognised becomes Unknown.
enum class Kind { Radio, Check, Push, GroupBox, Text, Edit, Spinner, HostButton, Toolbar, Unknown };

// BUTTON items are told apart by the low four style bits, the button-type field, so a button type
// other than these four is Unknown; all other items are told apart by their window class name,
// compared with the SDK's class-name constants.
Kind KindOf(const DialogItemTemplate& item) {
    if (item.className == "BUTTON") {
        switch (item.style & 0xF) {
        case BS_AUTORADIOBUTTON: return Kind::Radio;
        case BS_AUTOCHECKBOX: return Kind::Check;
        case BS_PUSHBUTTON: return Kind::Push;
        case BS_GROUPBOX: return Kind::GroupBox;
        default: return Kind::Unknown;
        }
    }
    if (item.className == "STATIC") return Kind::Text;
    if (item.className == CUSTEDITWINDOWCLASS) return Kind::Edit;
    if (item.className == SPINNERWINDOWCLASS) return Kind::Spinner;
    if (item.className == CUSTBUTTONWINDOWCLASS) return Kind::HostButton;
    if (item.className == CUSTTOOLBARWINDOWCLASS) return Kind::Toolbar;
    return Kind::Unknown;
}

// Linear search returning the first item with the id, or null if the dialog has none.
const DialogItemTemplate* FindItem(const DialogTemplate& dlg, int id) {
    for (const DialogItemTemplate& item : dlg.items)
        if (item.id == id) return &item;
    return nullptr;
}

// The fixture rebuilds the templates for every test, keyed by dialog id, so no test sees another's
// changes.
class DialogTemplates : public ::testing::Test {
protected:
    std::map<int, DialogTemplate> dialogs = BuildDialogTemplates();
};

}  // namespace

// All five rollouts share width 113, style, font and point size; only height and control count
// differ, e.g. IDD_CONTINUITY is 47 units tall with 7 controls.
TEST_F(DialogTemplates, FiveRolloutsOfTheirSizeStyleAndFont) {
    struct Case {
        int id, height, controls;
    };
    const Case cases[] = {{IDD_GENERAL, 212, 27}, {IDD_CHAINS, 142, 23}, {IDD_GROUP, 98, 13},
                          {IDD_TRANSFORM, 198, 44}, {IDD_CONTINUITY, 47, 7}};
    // Exactly five entries, so an extra dialog fails even though the loop below only looks for the
    // five listed ids.
    ASSERT_EQ(dialogs.size(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE("dialog " + std::to_string(c.id));
        ASSERT_TRUE(dialogs.count(c.id));
        const DialogTemplate& d = dialogs.at(c.id);
        EXPECT_EQ(d.cx, 113);
        EXPECT_EQ(d.cy, c.height);
        EXPECT_EQ(d.style, 0x50000048u);
        EXPECT_EQ(d.font, "MS Shell Dlg");
        EXPECT_EQ(d.pointSize, 8);
        EXPECT_EQ(static_cast<int>(d.items.size()), c.controls);
    }
}

// Every control must be a visible, enabled child whose rectangle lies wholly inside its dialog: a
// box at x 4 with width 103 ends at 107, within the width of 113.
TEST_F(DialogTemplates, EveryControlHasTheStyleOfItsKindAndLiesInsideItsDialog) {
    for (const auto& [dlgId, dlg] : dialogs) {
        std::set<int> ids;
        for (const DialogItemTemplate& item : dlg.items) {
            SCOPED_TRACE("dialog " + std::to_string(dlgId) + ", control " + std::to_string(item.id) + " \"" +
                         item.caption + "\"");
            EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
            EXPECT_FALSE(item.style & WS_DISABLED);
            EXPECT_GT(item.cx, 0);
            EXPECT_GT(item.cy, 0);
            EXPECT_GE(item.x, 0);
            EXPECT_GE(item.y, 0);
            EXPECT_LE(item.x + item.cx, dlg.cx);
            EXPECT_LE(item.y + item.cy, dlg.cy);
            // Id -1 marks controls without an id of their own, such as labels and group boxes, and
            // may repeat; any other id must be unique within its dialog, though the same id may
            // appear in another dialog.
            if (item.id != -1) {
                EXPECT_TRUE(ids.insert(item.id).second) << "id used twice";
            }

            // Tab-stop and group styles are checked per kind: radio buttons carry neither, value
            // and command controls need a tab stop, labels start a group, spinners take no tab
            // stop, group boxes must have id -1 and the toolbar caption must be "PickEdge".
            const Kind kind = KindOf(item);
            const bool tab = item.style & WS_TABSTOP, group = item.style & WS_GROUP;
            switch (kind) {
            case Kind::Radio: EXPECT_FALSE(tab || group); break;
            case Kind::Check:
            case Kind::Push:
            case Kind::Edit:
            case Kind::HostButton: EXPECT_TRUE(tab); break;
            case Kind::Text: EXPECT_TRUE(group); break;
            case Kind::GroupBox: EXPECT_EQ(item.id, -1); break;
            case Kind::Spinner: EXPECT_FALSE(tab); break;
            case Kind::Toolbar: EXPECT_EQ(item.caption, "PickEdge"); break;
            case Kind::Unknown: ADD_FAILURE() << "unknown control kind: " << item.className; break;
            }
            // Edit fields and spinners must have an empty caption.
            if (kind == Kind::Edit || kind == Kind::Spinner) {
                EXPECT_EQ(item.caption, "");
            }
        }
    }
}

// Spot checks by position in template order, so reordering a template breaks them; the index is
// asserted in range before it is used.
TEST_F(DialogTemplates, ControlsSitInTemplateOrderWithTheirCaptionsAndRectangles) {
    struct Row {
        int dialog;
        size_t index;
        int id;
        const char* className;
        const char* caption;
        int x, y, cx, cy;
    };
    const Row rows[] = {
        {IDD_GENERAL, 0, 1002, "BUTTON", "Min len", 8, 13, 39, 9},
        {IDD_GENERAL, 7, 1132, "CustToolbar", "PickEdge", 12, 85, 87, 15},
        {IDD_GENERAL, 11, -1, "STATIC", "Map channel:", 13, 147, 47, 9},
        {IDD_GENERAL, 15, -1, "BUTTON", "Orient by edge", 4, 1, 103, 80},
        {IDD_GENERAL, 22, 1025, "CustButton", "Get UV from face", 4, 182, 103, 11},
        {IDD_GENERAL, 23, 1035, "BUTTON", "SelV", 79, 52, 27, 9},
        {IDD_GENERAL, 26, 1136, "SpinnerControl", "", 91, 159, 7, 10},
        {IDD_CHAINS, 0, 1132, "CustToolbar", "PickEdge", 31, 5, 50, 13},
        {IDD_CHAINS, 13, 1046, "STATIC", "n", 86, 6, 21, 11},
        {IDD_CHAINS, 15, 1037, "BUTTON", "Reverce", 4, 119, 50, 9},
        {IDD_CHAINS, 21, 1133, "CustToolbar", "PickEdge", 5, 34, 66, 13},
        {IDD_CHAINS, 22, 1040, "BUTTON", "Reset", 73, 35, 34, 9},
        {IDD_GROUP, 0, 1008, "BUTTON", "By parall edges", 9, 18, 59, 11},
        {IDD_GROUP, 10, 1030, "BUTTON", "Or", 56, 81, 29, 10},
        {IDD_GROUP, 12, 1009, "BUTTON", "Group all faces", 9, 6, 63, 11},
        {IDD_TRANSFORM, 0, 1102, "CustEdit", "", 40, 43, 35, 10},
        {IDD_TRANSFORM, 12, 1009, "BUTTON", "Set size from fit", 36, 6, 71, 9},
        {IDD_TRANSFORM, 38, -1, "BUTTON", "Offset:", 4, 132, 103, 47},
        {IDD_TRANSFORM, 43, 1011, "BUTTON", "A", 88, 30, 16, 8},
        {IDD_CONTINUITY, 1, 1125, "CustEdit", "", 67, 5, 32, 10},
        {IDD_CONTINUITY, 5, -1, "STATIC", "Treshold", 10, 31, 42, 10},
        {IDD_CONTINUITY, 6, 1034, "BUTTON", "Progressive", 58, 18, 49, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("dialog " + std::to_string(r.dialog) + ", control #" + std::to_string(r.index));
        const auto& items = dialogs.at(r.dialog).items;
        ASSERT_LT(r.index, items.size());
        const DialogItemTemplate& item = items[r.index];
        EXPECT_EQ(item.id, r.id);
        EXPECT_EQ(item.className, r.className);
        EXPECT_EQ(item.caption, r.caption);
        EXPECT_EQ(item.x, r.x);
        EXPECT_EQ(item.y, r.y);
        EXPECT_EQ(item.cx, r.cx);
        EXPECT_EQ(item.cy, r.cy);
    }
    // Control 1046 is found by id rather than position, and its style must include right
    // alignment, a border and the start of a group.
    const DialogItemTemplate* count = FindItem(dialogs.at(IDD_CHAINS), 1046);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->style & (SS_RIGHT | WS_BORDER | WS_GROUP), SS_RIGHT | WS_BORDER | WS_GROUP);
}

// First direction: each parameter bound to controls must belong to a known rollout, and each of
// its control ids must exist in that rollout's dialog as the kind its control type needs.
TEST_F(DialogTemplates, EveryBoundParameterFindsItsControlsAndEveryValueControlIsBound) {
    std::map<MapID, int> dialogOfMap;
    for (const RolloutDef& r : FrameParamsRollouts()) dialogOfMap[r.id] = r.dialogId;
    // Kept per dialog because ids repeat across dialogs: 1009 is in both IDD_GROUP and
    // IDD_TRANSFORM, and 1132 in both IDD_GENERAL and IDD_CHAINS.
    std::map<int, std::set<int>> bound;  // dialog -> control ids bound to a parameter
    for (const ParamDef& p : FrameParamsDefs()) {
        if (p.ctrlType == TYPE_NONE_CTRL) continue;
        SCOPED_TRACE("parameter " + p.int_name);
        ASSERT_TRUE(dialogOfMap.count(p.mapId));
        const int dlgId = dialogOfMap[p.mapId];
        const DialogTemplate& dlg = dialogs.at(dlgId);
        for (size_t k = 0; k < p.ctrlIds.size(); ++k) {
            const DialogItemTemplate* item = FindItem(dlg, p.ctrlIds[k]);
            ASSERT_NE(item, nullptr) << "control " << p.ctrlIds[k] << " missing from dialog " << dlgId;
            // Control types not listed below leave Unknown, which no control maps to here, so such
            // a parameter with controls fails the kind check.
            Kind want = Kind::Unknown;
            switch (p.ctrlType) {
            // A spinner parameter binds its edit field first and its spinner arrows second, so k 0
            // must be an edit and every later id a spinner.
            case TYPE_SPINNER: want = k == 0 ? Kind::Edit : Kind::Spinner; break;
            case TYPE_RADIO: want = Kind::Radio; break;
            case TYPE_SINGLECHEKBOX: want = Kind::Check; break;
            case TYPE_CHECKBUTTON: want = Kind::HostButton; break;
            case TYPE_EDITBOX: want = Kind::Edit; break;
            default: break;
            }
            EXPECT_EQ(KindOf(*item), want) << "control " << p.ctrlIds[k];
            // Binding the same control in the same dialog to two parameters, or twice to one,
            // fails here.
            EXPECT_TRUE(bound[dlgId].insert(p.ctrlIds[k]).second) << "control " << p.ctrlIds[k] << " bound twice";
        }
    }
    // The other way round: no value-holding control is left without its parameter.
    for (const auto& [dlgId, dlg] : dialogs)
        for (const DialogItemTemplate& item : dlg.items) {
            const Kind kind = KindOf(item);
            // Radio buttons, check boxes, edit fields, spinners and host buttons hold values; push
            // buttons, labels, group boxes and toolbars are exempt.
            const bool holdsValue = kind == Kind::Radio || kind == Kind::Check || kind == Kind::Edit ||
                                    kind == Kind::Spinner || kind == Kind::HostButton;
            if (holdsValue) {
                EXPECT_TRUE(bound[dlgId].count(item.id)) << "dialog " << dlgId << ", control " << item.id;
            }
        }
}

// For each listed dialog and kind, the set of ids of that kind in the template, with -1 left out,
// must equal the listed set exactly, so an extra control of the kind fails as well as a missing
// one.
TEST_F(DialogTemplates, CommandControlsOfTheDialogProceduresExist) {
    struct Row {
        int dialog;
        Kind kind;
        std::set<int> ids;
    };
    const Row rows[] = {
        {IDD_GENERAL, Kind::Push, {1011, 1032}},
        {IDD_GENERAL, Kind::Toolbar, {1132}},
        {IDD_CHAINS, Kind::Push, {1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1043, 1044, 1045, 1049}},
        {IDD_CHAINS, Kind::Toolbar, {1132, 1133}},
        {IDD_CHAINS, Kind::Text, {1046}},
        {IDD_TRANSFORM, Kind::Push, {1009, 1013, 1014}},
    };
    for (const Row& r : rows) {
        std::set<int> found;
        for (const DialogItemTemplate& item : dialogs.at(r.dialog).items)
            if (KindOf(item) == r.kind && item.id != -1) found.insert(item.id);
        EXPECT_EQ(found, r.ids) << "dialog " << r.dialog << ", kind " << static_cast<int>(r.kind);
    }
}
