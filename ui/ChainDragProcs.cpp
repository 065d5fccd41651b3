// Mouse procedures of the chain move, scale and rotate tools: a drag on a face's mapping frame
// changes the offset, scale or angle of the first chain element on that face.
#include "engine/Kelvane.h"
#include "resources/ResourceIds.h"
#include "sdk/Windows.h"
#include "ui/ChainDrawing.h"
#include "ui/ChainToolSteps.h"
#include "ui/MouseProcs.h"
#include "ui/ToolFrame.h"
#include "ui/ToolIds.h"

#include <cmath>

namespace {

// The drag in map units: the frame displacement over Width and Height, negated, times the keys'
// factor; Shift keeps only the larger of the first two components.
Point3 DragInMapUnits(const Point3& delta, float width, float height) {
    Point3 a(-delta.x / width, -delta.y / height, -delta.z);
    const bool shift = KeyHeld(VK_SHIFT);
    float factor = 1.0f;
    if (KeyHeld(VK_MENU)) factor = 0.1f;
    else if (KeyHeld(VK_CONTROL)) factor = 10.0f;
    if (factor != 1.0f) {
        a = a * factor;
        if (shift) a = a * factor;
    }
    if (shift) {
        if (std::fabs(a.x) > std::fabs(a.y)) a.y = 0.0f;
        else a.x = 0.0f;
    }
    return a;
}

// Writes each finite component of value into target; a component that is not finite (a Width or
// Height of 0) leaves target's component as it is.
void WriteFinite(Point3& target, const Point3& value) {
    for (int i = 0; i < 3; ++i)
        if (std::isfinite(value[i])) target[i] = value[i];
}

// The rotate tool's angle: the screen turn negated, the keys' factor or Shift's 45 degrees, then
// the host's angle snap.
float DragAngle(IObjParam* ip, float turned) {
    float a = -turned;
    if (KeyHeld(VK_MENU)) a *= 0.1f;
    else if (KeyHeld(VK_CONTROL)) a *= 10.0f;
    else if (KeyHeld(VK_SHIFT)) a = 0.7853982f;
    return ip->SnapAngle(a, TRUE, FALSE);
}

// The messages the three drag tools answer alike. Arm notes the element's start value, Drag
// writes start value plus the drag amount, Reset writes the double click's value.
template <class Arm, class Drag, class Reset>
int DragProc(ChainDragMouseProc& p, int cursorId, int tool, HWND hwnd, int msg, IPoint2 m, Arm arm, Drag drag,
             Reset reset) {
    ToolFrame frame(p, cursorId, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    Kelvane* const k = p.mod;
    IObjParam* const host = p.ip;
    ViewExp* const vp = frame.Viewport();
    switch (msg) {
    case MOUSE_FREEMOVE:
        if (p.Arm(vp, m)) arm(*p.Element());
        SetCursor(frame.Cursor());
        break;
    case MOUSE_MOVE: {
        ChainElement* e = p.Element();
        if (e) drag(*e, vp, m);
        PropagateElement(k, e);
        NotifyAndRedraw(k, host);
        break;
    }
    case MOUSE_POINT: {
        ChainElement* e = p.Element();
        if (e && tool == TOOL_CHAIN_ROTATE && KeyHeld(VK_CONTROL)) {
            // Ctrl-click: the start vertex becomes the end of the entry edge nearer the point
            // clicked; the element keeps its face whatever face is hit.
            Point3 hit;
            if (FaceUnderMouse(k, vp, m, hit) >= 0) {
                const int end = NearerEdgeEnd(k->cachedMesh, e->edge, hit);
                if (end >= 0) e->vertex = end;
            }
        }
        PropagateElement(k, e);
        p.drag.Clear();
        p.elementFace = -1;
        NotifyAndRedraw(k, host);
        break;
    }
    case MOUSE_DBLCLICK:
        if (ChainElement* e = p.Element()) {
            reset(*e);
            PropagateElement(k, e);
        }
        NotifyAndRedraw(k, host);
        break;
    case MOUSE_ABORT:
        // The element keeps the value dragged so far.
        k->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        p.drag.Clear();
        p.elementFace = -1;
        Redraw(host);
        break;
    case MOUSE_PROPCLICK: frame.EndTool(tool); break;
    default: break;
    }
    return 1;
}

}  // namespace

ChainElement* ChainDragMouseProc::Element() const {
    if (!drag.element || elementFace < 0 || !mod) return nullptr;
    // Only addresses are compared: the element is used when it is still the first element on its
    // face, which an element the chain pass deleted can no longer be.
    ChainElement* now = mod->chains.FindElement(elementFace);
    return now == drag.element ? now : nullptr;
}

bool ChainDragMouseProc::Arm(ViewExp* vp, IPoint2 m) {
    drag.Begin(mod, vp, m);
    elementFace = drag.element ? drag.element->face : -1;
    return drag.element != nullptr;
}

int ChainMoveMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    return DragProc(
        *this, CUR_MOVE, TOOL_CHAIN_MOVE, hwnd, msg, m, [this](const ChainElement& e) { startOffset = e.offset; },
        [this](ChainElement& e, ViewExp* vp, IPoint2 at) {
            WriteFinite(e.offset, startOffset + DragInMapUnits(drag.DragDelta(at, vp), mod->width, mod->height));
        },
        [](ChainElement& e) { e.offset = Point3(0.0f, 0.0f, 0.0f); });
}

int ChainScaleMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    return DragProc(
        *this, CUR_SCALE, TOOL_CHAIN_SCALE, hwnd, msg, m, [this](const ChainElement& e) { startScale = e.scale; },
        [this](ChainElement& e, ViewExp* vp, IPoint2 at) {
            WriteFinite(e.scale, startScale + DragInMapUnits(drag.DragDelta(at, vp), mod->width, mod->height));
        },
        [](ChainElement& e) { e.scale = Point3(1.0f, 1.0f, 1.0f); });
}

int ChainRotateMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    return DragProc(
        *this, CUR_ROTATE, TOOL_CHAIN_ROTATE, hwnd, msg, m, [this](const ChainElement& e) { startAngle = e.angle; },
        [this](ChainElement& e, ViewExp* vp, IPoint2 at) { e.angle = startAngle + DragAngle(ip, drag.DragAngle(at, vp)); },
        [](ChainElement& e) { e.angle = 0.0f; });
}
