// Mouse procedures of the chain, cut and join tools: faces clicked one after another go into the
// temporary chain; a double click stores a drawing, a pair of neighbours cuts or joins the chains.
#include "engine/Kelvane.h"
#include "resources/ResourceIds.h"
#include "sdk/Windows.h"
#include "ui/ChainDrawing.h"
#include "ui/ChainToolSteps.h"
#include "ui/MouseProcs.h"
#include "ui/ToolFrame.h"
#include "ui/ToolIds.h"
#include "ui/XorLine.h"

namespace {

// Ends the running tool, tells the scene, and starts the tool anew.
void Restart(Kelvane* mod, IObjParam* ip, int tool) {
    mod->ToggleTool(tool);
    NotifyAndRedraw(mod, ip);
    mod->ToggleTool(tool);
}

// The dotted band from the last accepted click follows the mouse.
void RubberBand(ChainDrawMouseProc& p, const ToolFrame& frame, HWND hwnd, IPoint2 m) {
    SetCursor(frame.Cursor());
    if (p.tempChain.elements.empty()) return;
    DrawXORLine(hwnd, p.anchor, p.lastMouse);
    DrawXORLine(hwnd, p.anchor, m);
    p.lastMouse = m;
}

// The face under a click (-1 for none); the band's end moves to the click either way.
int ClickedFace(ChainDrawMouseProc& p, const ToolFrame& frame, IPoint2 m, Point3& hit) {
    const int face = FaceUnderMouse(p.mod, frame.Viewport(), m, hit);
    p.lastMouse = m;
    return face;
}

// The last picked face when the clicked face may follow it (selected, another face, sharing an
// edge with it), else -1.
int AcceptedPrevious(const ChainDrawMouseProc& p, int face) {
    const int prev = p.tempChain.elements.back()->face;
    return NextFaceEntryEdge(p.mod->cachedMesh, prev, face) >= 0 ? prev : -1;
}

// Right click of the cut and join tools: the tool ends and the host's mode stack is popped.
void EndAndPop(Kelvane* mod, IObjParam* ip, int tool) {
    mod->ToggleTool(tool);
    mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    ip->PopCommandMode();
    Redraw(ip);
}

}  // namespace

int ChainMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_MOVE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    Kelvane* const k = mod;
    IObjParam* const host = ip;
    switch (msg) {
    case MOUSE_POINT: {
        Point3 hit;
        const int face = ClickedFace(*this, frame, m, hit);
        if (face < 0) break;
        const bool shift = KeyHeld(VK_SHIFT);
        if (tempChain.elements.empty()) {
            tempChain.elements.push_back(MakeFirstChainElement(k->cachedMesh, face, hit, shift));
            anchor = m;
            break;
        }
        const int prev = AcceptedPrevious(*this, face);
        if (prev < 0) break;
        const bool alt = KeyHeld(VK_MENU), ctrl = KeyHeld(VK_CONTROL);
        if (alt || ctrl) {
            if (alt) k->chains.CutAt(prev, face);
            if (ctrl) k->chains.JoinAt(prev, face);
            tempChain.Clear();
            Restart(k, host, TOOL_CHAIN);
            break;
        }
        tempChain.elements.push_back(MakeNextChainElement(k->cachedMesh, prev, face, hit, shift));
        anchor = m;
        break;
    }
    case MOUSE_DBLCLICK:
        if (tempChain.Count() >= 2) {
            // The stored chain takes the very elements; the temporary chain lets go of them.
            k->chains.Append(new Chain(std::move(tempChain.elements)));
            tempChain.elements.clear();
            k->chains.Activate(k->chains.Count() - 1, CHAIN_ACTIVE);
        }
        tempChain.Clear();
        Restart(k, host, TOOL_CHAIN);
        break;
    case MOUSE_PROPCLICK:
        tempChain.Clear();
        k->ToggleTool(TOOL_CHAIN);
        break;
    case MOUSE_ABORT: NotifyAndRedraw(k, host); break;
    case MOUSE_MOVE: Redraw(host); break;
    case MOUSE_FREEMOVE: RubberBand(*this, frame, hwnd, m); break;
    default: break;
    }
    return 1;
}

// Cut and join share their clicks: a first face, then a neighbour of it completes the pair.
static int CutOrJoinProc(ChainDrawMouseProc& p, int tool, HWND hwnd, int msg, IPoint2 m) {
    ToolFrame frame(p, CUR_MOVE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    Kelvane* const k = p.mod;
    IObjParam* const host = p.ip;
    const bool cut = tool == TOOL_CHAIN_CUT;
    switch (msg) {
    case MOUSE_POINT: {
        Point3 hit;
        const int face = ClickedFace(p, frame, m, hit);
        if (face < 0) break;
        if (p.tempChain.elements.empty()) {
            p.tempChain.elements.push_back(new ChainElement(face));
            p.anchor = m;
            break;
        }
        const int prev = AcceptedPrevious(p, face);
        if (prev < 0) break;
        if (cut) k->chains.CutAt(prev, face);
        else k->chains.JoinAt(prev, face);
        p.tempChain.Clear();
        NotifyAndRedraw(k, host);
        break;
    }
    case MOUSE_DBLCLICK:
        p.tempChain.Clear();
        if (cut) {
            Restart(k, host, tool);
        } else {
            k->ToggleTool(tool);
            NotifyAndRedraw(k, host);
        }
        break;
    case MOUSE_PROPCLICK:
        p.tempChain.Clear();
        EndAndPop(k, host, tool);
        break;
    case MOUSE_ABORT: NotifyAndRedraw(k, host); break;
    case MOUSE_MOVE: Redraw(host); break;
    case MOUSE_FREEMOVE: RubberBand(p, frame, hwnd, m); break;
    default: break;
    }
    return 1;
}

int ChainCutMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    return CutOrJoinProc(*this, TOOL_CHAIN_CUT, hwnd, msg, m);
}

int ChainJoinMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    return CutOrJoinProc(*this, TOOL_CHAIN_JOIN, hwnd, msg, m);
}
