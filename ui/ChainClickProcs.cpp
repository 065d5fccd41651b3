// Mouse procedures of the chain select, flip and point tools: each click acts on the element of
// the clicked face (choosing the active chain, aligning, mirroring, re-pointing its start vertex).
#include "engine/Kelvane.h"
#include "resources/ResourceIds.h"
#include "sdk/Windows.h"
#include "ui/ChainDrawing.h"
#include "ui/ChainToolSteps.h"
#include "ui/MouseProcs.h"
#include "ui/ToolFrame.h"
#include "ui/ToolIds.h"

namespace {

// The five bits a double click on an element clears at once, so the element loses both ELEM_ALIGN
// and whichever reference bit followed it.
constexpr int kAlignBits = ELEM_ALIGN | ELEM_ALIGN_SIDE_U | ELEM_ALIGN_SIDE_V | ELEM_ALIGN_SHARED_U |
                           ELEM_ALIGN_SHARED_V;

// Right click of the select and flip tools: the tool ends and the host's mode stack is popped.
void EndAndPop(Kelvane* mod, IObjParam* ip, int tool) {
    mod->ToggleTool(tool);
    // Dependents hear of the change before the mode stack is popped, and the redraw comes last,
    // after both.
    mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    ip->PopCommandMode();
    Redraw(ip);
}

// A click on an element of the active chain with keys held: toggles ELEM_ALIGN, and the reference
// bit the keys name follows it; Ctrl alone moves the start vertex to the edge's other end.
void KeyedSelect(const MNMesh& mesh, ChainElement& e, bool ctrl, bool shift, bool alt) {
    if (ctrl && !shift && !alt) {
        e.FlipVertex(mesh);
        return;
    }
    // How the held keys choose the follower, checked in order. Ctrl+Shift, with or without Alt,
    // gives SIDE_U. Shift+Alt gives SIDE_V. Ctrl+Alt gives SHARED_U. Alt alone gives SHARED_V.
    // Shift alone leaves follower at 0, so only ELEM_ALIGN toggles.
    int follower = 0;
    if (ctrl && shift) follower = ELEM_ALIGN_SIDE_U;
    else if (shift && alt) follower = ELEM_ALIGN_SIDE_V;
    else if (ctrl && alt) follower = ELEM_ALIGN_SHARED_U;
    else if (alt) follower = ELEM_ALIGN_SHARED_V;
    // Turning ELEM_ALIGN on adds the named bit and keeps any other reference bit already set.
    // Turning it off clears only the named bit.
    e.flags ^= ELEM_ALIGN;
    if (e.flags & ELEM_ALIGN) e.flags |= follower;
    else e.flags &= ~follower;
}

}  // namespace

int ChainSelectMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_PICK, hwnd, true);
    // Until the frame is ready, no message is handled; its own answer is returned instead.
    if (!frame.Ready()) return frame.Answer();
    Kelvane* const k = mod;
    IObjParam* const host = ip;
    ChainList& chains = k->chains;
    switch (msg) {
    case MOUSE_POINT: {
        Point3 hit;
        const int face = FaceUnderMouse(k, frame.Viewport(), m, hit);
        // The active chain is looked up only for a hit face. A click on empty space clears
        // CHAIN_ACTIVE on every chain.
        Chain* active = face >= 0 ? chains.FindFlagged(CHAIN_ACTIVE) : nullptr;
        ChainElement* e = active ? active->FindElement(face) : nullptr;
        if (face < 0) {
            chains.ClearFlags(CHAIN_ACTIVE);
        } else if (e) {
            const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT), alt = KeyHeld(VK_MENU);
            if (!ctrl && !shift && !alt) {
                // A plain click on an element of the active chain passes the face to CycleActive
                // and leaves the element's flags alone.
                chains.CycleActive(face, CHAIN_ACTIVE);
            } else {
                KeyedSelect(k->cachedMesh, *e, ctrl, shift, alt);
                // A keyed edit is pushed out through PropagateElement before the notify and redraw
                // below.
                PropagateElement(k, e);
            }
        } else {
            // A face outside the active chain moves the flag to the chain holding that face. A
            // face in no chain leaves no chain active.
            chains.ClearFlags(CHAIN_ACTIVE);
            if (int* flags = chains.FindChainFlags(face)) *flags |= CHAIN_ACTIVE;
        }
        NotifyAndRedraw(k, host);
        break;
    }
    case MOUSE_DBLCLICK: {
        Point3 hit;
        const int face = FaceUnderMouse(k, frame.Viewport(), m, hit);
        // The double click searches every chain, not just the active one.
        if (ChainElement* e = face >= 0 ? chains.FindElement(face) : nullptr) {
            e->flags &= ~kAlignBits;
            PropagateElement(k, e);
        }
        NotifyAndRedraw(k, host);
        break;
    }
    case MOUSE_PROPCLICK: EndAndPop(k, host, TOOL_CHAIN_SELECT); break;
    case MOUSE_ABORT: NotifyAndRedraw(k, host); break;
    case MOUSE_MOVE: Redraw(host); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ChainFlipMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_PICK, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    Kelvane* const k = mod;
    IObjParam* const host = ip;
    ChainList& chains = k->chains;
    // Shift is read once per message. With Shift, a click toggles the U mirror bit and a double
    // click clears it; without Shift, the same applies to the V bit.
    const int mirror = KeyHeld(VK_SHIFT) ? ELEM_MIRROR_U : ELEM_MIRROR_V;
    switch (msg) {
    case MOUSE_POINT: {
        Point3 hit;
        const int face = FaceUnderMouse(k, frame.Viewport(), m, hit);
        if (face < 0) {
            chains.ClearFlags(CHAIN_ACTIVE);
        } else if (ChainElement* e = chains.FindElement(face)) {
            e->flags ^= mirror;
            PropagateElement(k, e);
        }
        NotifyAndRedraw(k, host);
        break;
    }
    case MOUSE_DBLCLICK: {
        Point3 hit;
        const int face = FaceUnderMouse(k, frame.Viewport(), m, hit);
        if (ChainElement* e = face >= 0 ? chains.FindElement(face) : nullptr) {
            e->flags &= ~mirror;
            PropagateElement(k, e);
            // Unlike the select tool's double click, this one notifies and redraws only when an
            // element was found.
            NotifyAndRedraw(k, host);
        }
        break;
    }
    case MOUSE_PROPCLICK: EndAndPop(k, host, TOOL_CHAIN_FLIP); break;
    case MOUSE_ABORT: NotifyAndRedraw(k, host); break;
    case MOUSE_MOVE: Redraw(host); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}

int ChainPointMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_PICK, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    Kelvane* const k = mod;
    switch (msg) {
    case MOUSE_POINT: {
        Point3 hit;
        const int face = FaceUnderMouse(k, frame.Viewport(), m, hit);
        // A click that hits no face changes nothing and sends no notification.
        if (face < 0) break;
        const Chain* active = k->chains.FindFlagged(CHAIN_ACTIVE);
        if (ChainElement* e = active ? active->FindElement(face) : nullptr) {
            // Without an entry edge there is no end to choose: the element stays as it is.
            const int end = NearerEdgeEnd(k->cachedMesh, e->edge, hit);
            if (end >= 0) {
                e->vertex = end;
                PropagateElement(k, e);
            }
        }
        NotifyAndRedraw(k, ip);
        break;
    }
    // The right click ends this tool through the frame, not through EndAndPop.
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_CHAIN_POINT); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    default: break;
    }
    return 1;
}
