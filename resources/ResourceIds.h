// Resource ids of the module: strings, accelerator table, dialog templates, cursors, bitmaps.
#pragma once

enum StringId {
    IDS_LIB_DESCRIPTION = 1,
    IDS_CLASS_NAME = 3,
    IDS_PARAMS = 4,
    IDS_CATEGORY_ACTIONS = 6,
    IDS_PICK_EDGE = 7,
    IDS_PICK_FACE = 8,
    IDS_MOVE = 9,
    IDS_ROTATE = 10,
    IDS_SCALE = 11,
    IDS_CHAINS = 12,
    IDS_CONTINUITY = 116,
    IDS_GROUP = 117,
    IDS_TRANSFORM = 118,
};

enum { IDR_ACCELERATORS = 115 };

// Dialog templates of the rollouts.
enum DialogId { IDD_GENERAL = 103, IDD_CHAINS = 108, IDD_GROUP = 109, IDD_TRANSFORM = 110, IDD_CONTINUITY = 111 };

// Cursors the tools show.
enum CursorId { CUR_ROTATE = 104, CUR_PICK = 108, CUR_SCALE = 113, CUR_MOVE = 114 };

// Tool-bar strips: images and their one-bit masks (24 pixels an image).
enum BitmapId {
    IDB_GENERAL_TOOLS = 109,
    IDB_GENERAL_TOOLS_MASK = 110,
    IDB_CHAIN_TOOLS_MASK = 117,
    IDB_CHAIN_TOOLS = 118,
    IDB_CHAIN_TRANSFORM = 119,
    IDB_CHAIN_TRANSFORM_MASK = 120,
};
