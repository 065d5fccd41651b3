// Mouse procedures of the six tools that work on the mapping: pick edge, pick face, Get UV, move,
// rotate and scale. The picks edit the picked lists, Get UV reads a clicked face back into the
// parameters, and the drag tools drag offsets, angle and size on a face's frame.
#include "engine/Kelvane.h"
#include "resources/ResourceIds.h"
#include "sdk/Windows.h"
#include "shell/FrameParams.h"
#include "ui/DlgProcs.h"
#include "ui/MouseProcs.h"
#include "ui/ToolFrame.h"
#include "ui/ToolIds.h"

#include <algorithm>
#include <cmath>

namespace {

bool Held(int vk) { return GetKeyState(vk) < 0; }

// After each change: the host re-evaluates the modifier and redraws.
void Notify(Kelvane* mod) { mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE, nullptr); }
void Redraw(IObjParam* ip) { ip->RedrawViews(ip->GetTime(), REDRAW_NORMAL); }
void NotifyAndRedraw(Kelvane* mod, IObjParam* ip) {
    Notify(mod);
    Redraw(ip);
}

// A dragged value that is not finite (a division by a zero size) is not written.
void SetFinite(IParamBlock2* pb, ParamID id, TimeValue t, float v) {
    if (std::isfinite(v)) pb->SetValue(id, t, v);
}

float Value(IParamBlock2* pb, ParamID id, TimeValue t) {
    float v = 0.0f;
    Interval valid = FOREVER;
    pb->GetValue(id, t, v, valid);
    return v;
}

// A drag in "Edge" mode runs along the mapping's own axes, turned by "Angle".
Point3 TurnedByAngle(const Point3& d, float degrees) {
    Matrix3 turn(true);
    turn.RotateZ(degrees * kDegToRad);
    return d * turn;
}

// Only the axis the mouse has moved more along keeps its value.
void KeepLargerAxis(Point3& d) {
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = 0.0f;
    else d.x = 0.0f;
}

// The record Get UV reads: the face's own frame, oriented by the forced edge when it is one of
// the face's edges.
void ReadFace(Kelvane* mod, int face, int forcedEdge, TimeValue t) {
    MNMesh& mesh = mod->cachedMesh;
    if (face < 0 || face >= mesh.FNum()) return;
    const auto& edges = mesh.f[face].edg;
    if (std::find(edges.begin(), edges.end(), forcedEdge) == edges.end()) forcedEdge = -1;
    FaceFrame record;
    record.Build(mesh, face, mod->type, mod->edgeCenter, true, mod->mapCh, forcedEdge);
    mod->GetUVFromFace(mesh, t, &record);
    // The read turns "Fit" and "Face center" off: the controls they disable follow.
    ApplyRolloutEnabling();
}

}  // namespace

int PickEdgeMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_PICK, hwnd, false);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_PICK_EDGE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    case MOUSE_POINT:
        mod->PickEdge(&mod->cachedMesh, frame.Viewport(), m);
        NotifyAndRedraw(mod, ip);
        break;
    default: break;
    }
    return 1;
}

int PickFaceMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_PICK, hwnd, false);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_PICK_FACE); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    case MOUSE_POINT:
        // A click on empty space empties the list, whatever keys are held.
        if (mod->PickFace(&mod->cachedMesh, frame.Viewport(), m) == -1) mod->pickedFaces.clear();
        NotifyAndRedraw(mod, ip);
        break;
    default: break;
    }
    return 1;
}

int GetUVMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_PICK, hwnd, false);
    if (!frame.Ready()) return frame.Answer();
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_GET_UV); break;
    case MOUSE_FREEMOVE: SetCursor(frame.Cursor()); break;
    case MOUSE_POINT:
        // Ctrl picks the orienting edge among the current face's edges; a plain click the face.
        if (Held(VK_CONTROL)) {
            forcedEdge = mod->HitTestEdge(&mod->cachedMesh, frame.Viewport(), m, currentFace, 4);
        } else {
            Point3 hit;
            currentFace = mod->HitTestFace(&mod->cachedMesh, frame.Viewport(), m, hit);
        }
        if (currentFace != -1) ReadFace(mod, currentFace, forcedEdge, ip->GetTime());
        NotifyAndRedraw(mod, ip);
        break;
    default: break;
    }
    return 1;
}

int MoveMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_MOVE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    const TimeValue t = ip->GetTime();
    IParamBlock2* pb = mod->pblock;
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_MOVE); break;
    case MOUSE_FREEMOVE:
        drag.Begin(mod, frame.Viewport(), m);
        SetCursor(frame.Cursor());
        startOffset = Point3(Value(pb, PARAM_U_OFFSET, t), Value(pb, PARAM_V_OFFSET, t), 0.0f);
        break;
    case MOUSE_MOVE: {
        Point3 d = drag.DragDelta(m, frame.Viewport());
        // Offsets in "Edge" mode count half sizes along the turned axes; in "Map" mode mesh units.
        if (mod->transformType == 0) {
            d = TurnedByAngle(d, mod->angle);
            d.x = d.x / (mod->width * 0.5f);
            d.y = d.y / (mod->height * 0.5f);
        }
        if (Held(VK_MENU)) {
            d *= 0.1f;
            if (Held(VK_SHIFT)) d *= 0.1f;
        } else if (Held(VK_CONTROL)) {
            d *= 10.0f;
            if (Held(VK_SHIFT)) d *= 10.0f;
        }
        if (Held(VK_SHIFT)) KeepLargerAxis(d);
        SetFinite(pb, PARAM_U_OFFSET, t, startOffset.x + d.x);
        SetFinite(pb, PARAM_V_OFFSET, t, startOffset.y + d.y);
        NotifyAndRedraw(mod, ip);
        break;
    }
    case MOUSE_POINT: drag.Clear(); break;
    case MOUSE_ABORT:
        pb->SetValue(PARAM_U_OFFSET, t, startOffset.x);
        pb->SetValue(PARAM_V_OFFSET, t, startOffset.y);
        Notify(mod);
        drag.Clear();
        Redraw(ip);
        break;
    default: break;
    }
    return 1;
}

int RotateMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_ROTATE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    const TimeValue t = ip->GetTime();
    IParamBlock2* pb = mod->pblock;
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_ROTATE); break;
    case MOUSE_FREEMOVE:
        drag.Begin(mod, frame.Viewport(), m);
        SetCursor(frame.Cursor());
        startAngle = Value(pb, PARAM_ANGLE, t);
        break;
    case MOUSE_MOVE: {
        // A turn counter-clockwise on screen lowers "Angle". Shift alone turns by a fixed eighth.
        float a = -drag.DragAngle(m, frame.Viewport());
        if (Held(VK_MENU)) a *= 0.1f;
        else if (Held(VK_CONTROL)) a *= 10.0f;
        else if (Held(VK_SHIFT)) a = 0.7853982f;
        a = ip->SnapAngle(a, TRUE, FALSE);
        SetFinite(pb, PARAM_ANGLE, t, a * 57.295776f + startAngle);
        NotifyAndRedraw(mod, ip);
        break;
    }
    case MOUSE_POINT: drag.Clear(); break;
    case MOUSE_ABORT:
        pb->SetValue(PARAM_ANGLE, t, startAngle);
        Notify(mod);
        drag.Clear();
        Redraw(ip);
        break;
    default: break;
    }
    return 1;
}

int ScaleMouseProc::proc(HWND hwnd, int msg, int, int, IPoint2 m) {
    ToolFrame frame(*this, CUR_SCALE, hwnd, true);
    if (!frame.Ready()) return frame.Answer();
    const TimeValue t = ip->GetTime();
    IParamBlock2* pb = mod->pblock;
    switch (msg) {
    case MOUSE_PROPCLICK: frame.EndTool(TOOL_SCALE); break;
    case MOUSE_FREEMOVE:
        drag.Begin(mod, frame.Viewport(), m);
        SetCursor(frame.Cursor());
        startKProp = Value(pb, PARAM_K_PROP, t);
        startWidth = Value(pb, PARAM_WIDTH, t);
        startHeight = Value(pb, PARAM_HEIGHT, t);
        break;
    case MOUSE_MOVE: {
        Point3 d = drag.DragDelta(m, frame.Viewport());
        if (mod->transformType == 0) d = TurnedByAngle(d, mod->angle);
        if (Held(VK_MENU)) d *= 0.1f;
        else if (Held(VK_CONTROL)) d *= 10.0f;
        // Shift keeps the aspect of the drag's start; "Aspt:" alone changes one side at a time.
        if (Held(VK_SHIFT)) d.y = d.x / startKProp;
        else if (mod->prop) KeepLargerAxis(d);
        float w = startWidth + d.x, h = startHeight + d.y;
        if (w <= 1e-5f) w = 1e-5f;
        if (h <= 1e-5f) h = 1e-5f;
        SetFinite(pb, PARAM_K_PROP, t, w / h);
        SetFinite(pb, PARAM_WIDTH, t, w);
        SetFinite(pb, PARAM_HEIGHT, t, h);
        NotifyAndRedraw(mod, ip);
        break;
    }
    case MOUSE_POINT: drag.Clear(); break;
    case MOUSE_ABORT:
        pb->SetValue(PARAM_K_PROP, t, startKProp);
        pb->SetValue(PARAM_WIDTH, t, startWidth);
        pb->SetValue(PARAM_HEIGHT, t, startHeight);
        Notify(mod);
        drag.Clear();
        Redraw(ip);
        break;
    default: break;
    }
    return 1;
}
