// The frame every tool's mouse procedure runs in, and the process-wide cursor handles.
#include "ui/ToolFrame.h"

#include "engine/Kelvane.h"
#include "shell/Library.h"

#include <map>

HCURSOR ToolCursor(int cursorId) {
    // The map is a function-local static, so each cursor id is loaded at most once per process. A
    // failed load leaves a null entry, which the next call tries again.
    static std::map<int, HCURSOR> loaded;
    HCURSOR& c = loaded[cursorId];
    if (!c) c = LoadCursor(hInstance, MAKEINTRESOURCE(cursorId));
    return c;
}

ToolFrame::ToolFrame(const ToolMouseProc& proc, int cursorId, HWND hwnd, bool identityTransform) {
    // Without a modifier or parameter block, Answer becomes 0 and no cursor is loaded. Without an
    // interface, the cursor is kept but Ready stays false with Answer 1.
    if (!proc.mod || !proc.mod->pblock) {
        answer_ = 0;
        return;
    }
    cursor_ = ToolCursor(cursorId);
    if (!proc.ip) return;
    mod_ = proc.mod;
    ip_ = proc.ip;
    vp_ = ip_->GetViewport(hwnd);
    if (vp_ && identityTransform)
        if (GraphicsWindow* gw = vp_->getGW()) gw->setTransform(Matrix3(true));
    ready_ = true;
}

ToolFrame::~ToolFrame() {
    if (vp_) ip_->ReleaseViewport(vp_);
}

void ToolFrame::EndTool(int tool) const { mod_->ToggleTool(tool); }
