// The mouse lines of a session: points resolved to pixels, and the message sequence of each line.
#include "host/session/SessionRunner.h"

#include "host/EchoText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvhost {

// A pixel point gets its offset added without a clamp. A face resolves to the mean of its vertices
// and an edge to its midpoint; a vertex uses its own position. That object-space point goes
// through the node's object transform at the runtime's time, is projected in the viewport, and
// then gets its offset.
IPoint2 SessionRunner::Pixel(const ScriptCommand& c, const ScriptPoint& p, int viewport) const {
    if (p.kind == ScriptPoint::Pixel) return {p.x + p.dx, p.y + p.dy};
    PolyObject* obj = scene_->Evaluate();
    if (!obj) Fail(c, "the scene has no mesh");
    const MNMesh& mesh = obj->GetMesh();
    Point3 local;
    std::string what;
    if (p.kind == ScriptPoint::Face) {
        what = "face " + std::to_string(p.index);
        if (p.index < 0 || p.index >= mesh.FNum()) Fail(c, NotInMeshText("face", p.index, mesh.FNum()));
        // Refusing a degree below 1 also keeps the averaging below from dividing by zero.
        if (mesh.f[p.index].GetFlag(MN_DEAD) || mesh.f[p.index].deg < 1)
            Fail(c, what + " has been removed from the mesh");
        const MNFace& f = mesh.f[p.index];
        for (int v : f.vtx) local += mesh.v[v].p / static_cast<float>(f.deg);
    } else if (p.kind == ScriptPoint::Edge) {
        what = "edge " + std::to_string(p.index);
        if (p.index < 0 || p.index >= mesh.ENum()) Fail(c, NotInMeshText("edge", p.index, mesh.ENum()));
        local = (mesh.v[mesh.e[p.index].v1].p + mesh.v[mesh.e[p.index].v2].p) * 0.5f;
    } else {
        what = "vertex " + std::to_string(p.index);
        if (p.index < 0 || p.index >= mesh.VNum()) Fail(c, NotInMeshText("vertex", p.index, mesh.VNum()));
        local = mesh.v[p.index].p;
    }
    const Point3 world = scene_->Node()->GetObjectTM(rt_->GetTime()).PointTransform(local);
    const std::optional<IPoint2> px = rt_->ProjectPoint(viewport, world);
    if (!px) Fail(c, what + " lies behind the eye of viewport " + std::to_string(viewport));
    // A point projected far outside the window keeps its offset without overflowing.
    const auto add = [](int a, int d) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + d, INT_MIN, INT_MAX));
    };
    return {add(px->x, p.dx), add(px->y, p.dy)};
}

// Every mouse message carries the line's held keys. Recording last_ lets drag-to, release and
// abort start from the previous pointer position.
void SessionRunner::Send(int viewport, int msg, IPoint2 p, const ScriptCommand& c) {
    frontEnd_->Mouse(*rt_, viewport, msg, p, HeldKeys{c.keys.shift, c.keys.ctrl, c.keys.alt});
    last_ = p;
}

// drag-to, release and abort need the button down; every other line needs it up. abort sends
// MOUSE_ABORT at the last position without resolving any point.
void SessionRunner::MouseLine(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    const std::string& n = c.name;
    // A negative viewport on the line means the runtime's active viewport.
    const int vp = c.viewport >= 0 ? c.viewport : rt.ActiveViewport();
    const bool needsDown = n == "drag-to" || n == "release" || n == "abort";
    if (needsDown && !down_) Fail(c, "no mouse button is down (`press` first)");
    if (!needsDown && down_) Fail(c, "the mouse button is down (`release` or `abort` first)");
    if (n == "abort") {
        down_ = false;
        Send(vp, MOUSE_ABORT, last_, c);
        return;
    }
    const IPoint2 p = Pixel(c, c.p1, vp);
    // The button's state changes before the messages go, so that a line a tool ends early (or a
    // failure) never leaves it wrong.
    const auto dragTo = [&](IPoint2 to) {
        const IPoint2 from = last_;
        // Sends c.steps moves. Inner points are truncated toward zero along the line, and the last
        // is exactly the target. From (0,0) to (10,5) in 4 steps this gives (2,1), (5,2), (7,3),
        // (10,5). A steps value of 0 or less sends nothing.
        for (int i = 1; i <= c.steps; ++i) {
            const double f = static_cast<double>(i) / c.steps;
            const IPoint2 q = i == c.steps ? to
                                           : IPoint2(static_cast<int>(std::trunc(from.x + (to.x - from.x) * f)),
                                                     static_cast<int>(std::trunc(from.y + (to.y - from.y) * f)));
            Send(vp, MOUSE_MOVE, q, c);
        }
    };
    const auto release = [&](IPoint2 at) {
        down_ = false;
        // A move is sent only when the pointer is not already at the release point.
        if (!(last_ == at)) Send(vp, MOUSE_MOVE, at, c);
        Send(vp, MOUSE_POINT, at, c);
    };
    if (n == "drag-to") return dragTo(p);
    if (n == "release") return release(p);
    if (n == "drag") {
        // The second point is resolved before down_ is set, so a failing p2 leaves the button up.
        const IPoint2 to = Pixel(c, c.p2, vp);
        down_ = true;
        downViewport_ = vp;
        Send(vp, MOUSE_FREEMOVE, p, c);
        dragTo(to);
        return release(to);
    }
    // Each remaining line first moves the free pointer onto its point.
    Send(vp, MOUSE_FREEMOVE, p, c);
    if (n == "press") {
        down_ = true;
        downViewport_ = vp;
    } else if (n == "click") {
        Send(vp, MOUSE_POINT, p, c);
    } else if (n == "dblclick") {
        // A double click is sent as a click, a free move and then the double-click message, all at
        // the same pixel.
        Send(vp, MOUSE_POINT, p, c);
        Send(vp, MOUSE_FREEMOVE, p, c);
        Send(vp, MOUSE_DBLCLICK, p, c);
    } else if (n == "rclick") {
        Send(vp, MOUSE_PROPCLICK, p, c);
    }
}

}  // namespace kvhost
