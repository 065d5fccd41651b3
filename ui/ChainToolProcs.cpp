// Mouse procedures of the nine chain tools: drawing, cutting, joining and selecting chains, and
// moving, scaling, rotating, pointing and flipping their elements. Each handles the messages every
// tool shares; the viewport work is theirs.
#include "resources/ResourceIds.h"
#include "ui/MouseProcs.h"
#include "ui/ToolFrame.h"
#include "ui/ToolIds.h"

// Handles two messages and answers 1 for every other, so while the frame is ready each message
// counts as taken.
int ChainMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_MOVE, hwnd, true);
    // When the frame is not ready, its own answer goes back to the host and the switch is skipped.
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    // A right click ends the chain tool through the frame.
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN); break;
    // Free moves restore the cursor: the move cursor here, as for the cut, join and move tools.
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

// Cut differs only in the tool that a right click ends.
int ChainCutMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_MOVE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_CUT); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

// Join likewise, with its own tool id.
int ChainJoinMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_MOVE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_JOIN); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ChainSelectMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    // Select, point and flip take the pick cursor instead of the move cursor.
    ToolFrame frame(*this, CUR_PICK, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_SELECT); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ChainMoveMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_MOVE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_MOVE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ChainScaleMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    // Scale and rotate each hand their own cursor to the frame.
    ToolFrame frame(*this, CUR_SCALE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_SCALE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ChainRotateMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_ROTATE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_ROTATE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ChainPointMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_PICK, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_POINT); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ChainFlipMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_PICK, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_FLIP); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}
