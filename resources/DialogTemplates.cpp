// The five rollout dialogs: every control with its id, window class, caption, style and rectangle
// in dialog units, in template (tab and drawing) order.
#include "resources/DialogTemplates.h"

#include "resources/ResourceIds.h"

#include "sdk/CustomControls.h"
#include "sdk/Windows.h"

namespace {

// Every item gets these bits through Item, so the helpers below pass only their class-specific
// bits.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialogStyle = 0x50000048;
// The width in dialog units, shared by all five rollouts; only the height differs.
constexpr int kDialogWidth = 113;
// The id of items that code never addresses: labels and group boxes.
constexpr int kStatic = -1;

// Position and size in dialog units.
struct Rect {
    int x, y, cx, cy;
};

DialogItemTemplate Item(int id, const char* cls, const char* caption, DWORD style, Rect r) {
    return {id, cls, caption, kChild | style, r.x, r.y, r.cx, r.cy};
}

// Windows' own controls.
DialogItemTemplate Radio(int id, const char* caption, Rect r) { return Item(id, "BUTTON", caption, BS_AUTORADIOBUTTON, r); }
// Checkboxes and push buttons are tab stops; Radio adds no WS_TABSTOP.
DialogItemTemplate Check(int id, const char* caption, Rect r) {
    return Item(id, "BUTTON", caption, BS_AUTOCHECKBOX | WS_TABSTOP, r);
}
DialogItemTemplate Push(int id, const char* caption, Rect r) {
    return Item(id, "BUTTON", caption, BS_PUSHBUTTON | WS_TABSTOP, r);
}
// A group box is a BUTTON-class control and always carries kStatic as its id.
DialogItemTemplate Group(const char* caption, Rect r) { return Item(kStatic, "BUTTON", caption, BS_GROUPBOX, r); }
// WS_GROUP makes each text item start a new control group.
DialogItemTemplate Text(int id, const char* caption, Rect r) { return Item(id, "STATIC", caption, SS_LEFT | WS_GROUP, r); }
DialogItemTemplate Label(const char* caption, Rect r) { return Text(kStatic, caption, r); }

// The host's custom controls.
DialogItemTemplate Edit(int id, Rect r) { return Item(id, CUSTEDITWINDOWCLASS, "", WS_TABSTOP, r); }
// Spinners take no tab stop. Each is placed just right of an edit field whose id is one lower,
// e.g. Edit 1100 spans x 68 to 90 and Spinner 1101 starts at 91.
DialogItemTemplate Spinner(int id, Rect r) { return Item(id, SPINNERWINDOWCLASS, "", 0, r); }
DialogItemTemplate HostButton(int id, const char* caption, Rect r) {
    return Item(id, CUSTBUTTONWINDOWCLASS, caption, WS_TABSTOP, r);
}
// Every toolbar carries the same caption, "PickEdge", whatever its id.
DialogItemTemplate Toolbar(int id, Rect r) { return Item(id, CUSTTOOLBARWINDOWCLASS, "PickEdge", 0, r); }

// Every template uses the 8-point "MS Shell Dlg" font and the fixed style and width; only the
// height and the items vary.
DialogTemplate Dialog(int height, std::vector<DialogItemTemplate> items) {
    return {kDialogWidth, height, kDialogStyle, "MS Shell Dlg", 8, std::move(items)};
}

// The edge-centre radio buttons "1", "M", "2" and "SelV" are drawn with a transparent background;
// the window system here paints no backgrounds, so no style bit records it.
DialogTemplate General() {
    // Item order here sets tab and drawing order, not layout. For example, the group boxes "Orient
    // by edge" and "Transform about" come after the controls they enclose.
    return Dialog(212, {
        Radio(1002, "Min len", {8, 13, 39, 9}),
        Radio(1003, "Max len", {58, 13, 38, 9}),
        Radio(1026, "Edge", {8, 36, 42, 12}),
        Radio(1027, "Map", {58, 36, 30, 12}),
        Radio(1016, "1", {8, 52, 15, 9}),
        Radio(1017, "M", {33, 52, 19, 11}),
        Radio(1018, "2", {58, 52, 18, 9}),
        Toolbar(1132, {12, 85, 87, 15}),
        Check(1021, "Show centers and edges", {9, 120, 91, 8}),
        Check(1007, "Face center", {8, 69, 48, 8}),
        Check(1019, "Texture center", {9, 134, 59, 8}),
        Label("Map channel:", {13, 147, 47, 9}),
        Edit(1100, {68, 146, 22, 10}),
        Spinner(1101, {91, 146, 7, 10}),
        Push(1011, "Get image aspect", {4, 196, 103, 9}),
        Group("Orient by edge", {4, 1, 103, 80}),
        Group("Transform about", {4, 25, 103, 56}),
        Edit(1133, {70, 106, 24, 10}),
        Spinner(1134, {95, 106, 7, 10}),
        Check(1031, "Loop by angle:", {9, 107, 58, 8}),
        Check(1020, "One for all", {59, 69, 45, 8}),
        Push(1032, "Default", {4, 172, 103, 9}),
        HostButton(1025, "Get UV from face", {4, 182, 103, 11}),
        Radio(1035, "SelV", {79, 52, 27, 9}),
        Check(1028, "Weld", {9, 160, 30, 8}),
        Edit(1135, {68, 159, 22, 10}),
        Spinner(1136, {91, 159, 7, 10}),
    });
}

// Ids only need to be unique within one dialog, so 1028, 1032, 1035 and 1132 recur here with other
// meanings than in General.
DialogTemplate Chains() {
    DialogItemTemplate count = Text(1046, "n", {86, 6, 21, 11});
    // Assigning style replaces everything Text set, so kChild and WS_GROUP are given again
    // alongside right alignment and a border.
    count.style = kChild | SS_RIGHT | WS_GROUP | WS_BORDER;
    // Two toolbars, 1132 and 1133, share the fixed toolbar caption.
    return Dialog(142, {
        Toolbar(1132, {31, 5, 50, 13}),
        Check(1028, "On", {5, 7, 25, 9}),
        Push(1032, "Delete all chains", {4, 129, 103, 9}),
        Push(1033, "Delete active", {57, 119, 50, 9}),
        Push(1034, "Loop", {3, 63, 34, 9}),
        Push(1035, "Ring", {73, 63, 34, 9}),
        Check(1030, "Apply to next chains", {5, 22, 81, 9}),
        Push(1038, "Move front", {57, 109, 50, 9}),
        Push(1039, "Move back", {4, 109, 50, 9}),
        HostButton(1041, "Cut", {3, 86, 50, 9}),
        HostButton(1042, "Join", {57, 86, 50, 9}),
        Push(1043, "Select prev", {4, 98, 50, 9}),
        Push(1044, "Select next", {57, 98, 50, 9}),
        count,
        Push(1036, "Grow", {38, 63, 34, 9}),
        Push(1037, "Reverce", {4, 119, 50, 9}),
        Edit(1047, {74, 50, 22, 10}),
        Spinner(1048, {98, 50, 7, 10}),
        Label("Incr/Decr levels:", {5, 51, 63, 10}),
        Push(1045, "Incriment", {3, 74, 50, 9}),
        Push(1049, "Deriment", {57, 74, 50, 9}),
        Toolbar(1133, {5, 34, 66, 13}),
        Push(1040, "Reset", {73, 35, 34, 9}),
    });
}

// Holds two pairs of radio buttons, Equals/Difference and And/Or, plus two edit-spinner pairs
// beside the first two checkboxes.
DialogTemplate GroupRollout() {
    return Dialog(98, {
        Check(1008, "By parall edges", {9, 18, 59, 11}),
        Check(1012, "By compl faces", {9, 30, 58, 11}),
        Check(1022, "By smooth group", {9, 42, 73, 11}),
        Radio(1023, "Equals", {9, 56, 41, 10}),
        Radio(1024, "Difference", {56, 56, 45, 10}),
        Edit(1126, {70, 18, 24, 10}),
        Spinner(1127, {95, 18, 7, 10}),
        Edit(1128, {70, 31, 24, 10}),
        Spinner(1129, {95, 31, 7, 10}),
        Radio(1029, "And", {9, 80, 29, 10}),
        Radio(1030, "Or", {56, 81, 29, 10}),
        Group("Conditions", {4, 70, 103, 23}),
        Check(1009, "Group all faces", {9, 6, 63, 11}),
    });
}

// Edits and their spinners are listed apart here, but still pair by id n and n+1 and by position,
// e.g. Edit 1130 ends at x 75 and Spinner 1131 starts at 76.
DialogTemplate Transform() {
    return Dialog(198, {
        Edit(1102, {40, 43, 35, 10}),
        Edit(1104, {40, 55, 35, 10}),
        Edit(1114, {48, 140, 35, 10}),
        Edit(1116, {48, 152, 35, 10}),
        Check(1006, "Fit", {9, 7, 21, 8}),
        Check(1010, "Aspt:", {7, 30, 31, 8}),
        Edit(1130, {40, 29, 35, 10}),
        Edit(1108, {31, 90, 28, 10}),
        Edit(1110, {31, 103, 28, 10}),
        Edit(1112, {31, 116, 28, 10}),
        Edit(1118, {48, 164, 35, 10}),
        Edit(1123, {48, 181, 35, 10}),
        Push(1009, "Set size from fit", {36, 6, 71, 9}),
        Spinner(1131, {76, 29, 7, 10}),
        Label("Width:", {10, 45, 28, 9}),
        Spinner(1103, {76, 43, 7, 10}),
        Label("Height:", {10, 55, 27, 9}),
        Spinner(1105, {76, 55, 7, 10}),
        Label("Length:", {9, 67, 28, 9}),
        Edit(1106, {40, 67, 35, 10}),
        Spinner(1107, {76, 67, 7, 10}),
        Label("U:", {15, 92, 11, 9}),
        Spinner(1109, {60, 90, 7, 10}),
        Check(1120, "Flip", {74, 92, 26, 8}),
        Label("V:", {15, 103, 10, 9}),
        Spinner(1111, {60, 103, 7, 10}),
        Check(1121, "Flip", {74, 103, 26, 8}),
        Label("W:", {15, 116, 12, 9}),
        Spinner(1113, {60, 116, 7, 10}),
        Check(1122, "Flip", {74, 116, 26, 8}),
        Label("U:", {15, 140, 16, 9}),
        Spinner(1115, {84, 140, 7, 10}),
        Label("V:", {15, 152, 16, 9}),
        Spinner(1117, {84, 152, 7, 10}),
        Label("W:", {15, 164, 16, 9}),
        Spinner(1119, {84, 164, 7, 10}),
        Label("Angle:", {16, 182, 25, 9}),
        Spinner(1124, {84, 181, 7, 10}),
        Group("Offset:", {4, 132, 103, 47}),
        Group("Tile:", {4, 82, 103, 47}),
        Group("Size:", {4, 20, 103, 60}),
        Push(1013, "F", {86, 45, 11, 10}),
        Push(1014, "F", {86, 55, 11, 10}),
        Check(1011, "A", {88, 30, 16, 8}),
    });
}

// Edit 1125 has no spinner beside it; only the threshold edit 1139 has one, 1140.
DialogTemplate Continuity() {
    return Dialog(47, {
        Check(1015, "Continuity", {9, 6, 44, 8}),
        Edit(1125, {67, 5, 32, 10}),
        Check(1033, "Use group", {9, 18, 45, 8}),
        Edit(1139, {67, 29, 22, 10}),
        Spinner(1140, {91, 29, 7, 10}),
        Label("Treshold", {10, 31, 42, 10}),
        Check(1034, "Progressive", {58, 18, 49, 8}),
    });
}

}  // namespace

// Each call builds all five templates afresh.
std::map<int, DialogTemplate> BuildDialogTemplates() {
    return {
        {IDD_GENERAL, General()},     {IDD_CHAINS, Chains()},         {IDD_GROUP, GroupRollout()},
        {IDD_TRANSFORM, Transform()}, {IDD_CONTINUITY, Continuity()},
    };
}
