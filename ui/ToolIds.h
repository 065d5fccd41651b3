// Numbers of the fifteen viewport tools, the ids of their tool-bar buttons and the id that every
// tool's command mode answers.
#pragma once

enum ToolId : int {
    TOOL_PICK_EDGE = 0,
    TOOL_PICK_FACE = 1,
    TOOL_MOVE = 2,
    TOOL_ROTATE = 3,
    TOOL_SCALE = 4,
    TOOL_CHAIN = 5,
    TOOL_CHAIN_ROTATE = 6,
    TOOL_CHAIN_FLIP = 7,
    TOOL_CHAIN_SELECT = 8,
    TOOL_GET_UV = 9,
    TOOL_CHAIN_CUT = 10,
    TOOL_CHAIN_JOIN = 11,
    TOOL_CHAIN_MOVE = 12,
    TOOL_CHAIN_SCALE = 13,
    TOOL_CHAIN_POINT = 14,
};
constexpr int TOOL_COUNT = 15;

enum ToolButtonId : int {
    BTN_PICK_EDGE = 13056,
    BTN_PICK_FACE = 13057,
    BTN_MOVE = 13058,
    BTN_ROTATE = 13059,
    BTN_SCALE = 13060,
    BTN_CHAIN = 13061,
    BTN_CHAIN_SELECT = 13062,
    BTN_CHAIN_POINT = 13063,
    BTN_CHAIN_MOVE = 13064,
    BTN_CHAIN_ROTATE = 13065,
    BTN_CHAIN_SCALE = 13072,
    BTN_CHAIN_FLIP = 13073,
};

// The tool-bar controls: 1132 on the General rollout; 1132 and 1133 on the Chains rollout.
enum : int { IDC_TOOLBAR = 1132, IDC_CHAIN_TRANSFORM_TOOLBAR = 1133 };

// Command-mode id shared by all fifteen tools.
constexpr int KELVANE_CMODE_ID = 0x10384;
