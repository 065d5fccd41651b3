// The start and end every tool's mouse procedure shares: no parameter block refuses the message,
// the tool's cursor is loaded once for the process, no interface answers at once, and the
// message window's viewport is held until the procedure returns.
#pragma once
#include "sdk/Gdi.h"
#include "sdk/Viewport.h"
#include "ui/MouseProcs.h"

// The tool's cursor (a CursorId), loaded from the module on first use and kept.
HCURSOR ToolCursor(int cursorId);

class ToolFrame {
public:
    // identityTransform: the tool projects world points, so its graphics window draws untransformed.
    ToolFrame(const ToolMouseProc& proc, int cursorId, HWND hwnd, bool identityTransform);
    ~ToolFrame();
    ToolFrame(const ToolFrame&) = delete;
    ToolFrame& operator=(const ToolFrame&) = delete;

    // False when the procedure must return Answer() at once.
    bool Ready() const { return ready_; }
    int Answer() const { return answer_; }
    HCURSOR Cursor() const { return cursor_; }
    ViewExp* Viewport() const { return vp_; }
    Kelvane* Mod() const { return mod_; }
    // Right click: ends the tool, which is the current one. Uses only what the frame holds, so
    // nothing of the procedure is touched once the tool has changed.
    void EndTool(int tool) const;

private:
    bool ready_ = false;
    int answer_ = 1;
    HCURSOR cursor_ = nullptr;
    Kelvane* mod_ = nullptr;
    IObjParam* ip_ = nullptr;
    ViewExp* vp_ = nullptr;
};
