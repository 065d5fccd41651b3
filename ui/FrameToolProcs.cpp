// Mouse procedures of the six tools that work on the mapping: pick edge, pick face, Get UV, move,
// rotate and scale. Each handles the messages every tool shares; the viewport work is theirs.
#include "resources/ResourceIds.h"
#include "ui/MouseProcs.h"
#include "ui/ToolFrame.h"
#include "ui/ToolIds.h"

int PickEdgeMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_PICK, hwnd, false);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_PICK_EDGE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int PickFaceMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_PICK, hwnd, false);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_PICK_FACE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int GetUVMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_PICK, hwnd, false);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_GET_UV); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int MoveMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_MOVE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_MOVE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int RotateMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_ROTATE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_ROTATE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ScaleMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2) {
    ToolFrame frame(*this, CUR_SCALE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_SCALE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}
