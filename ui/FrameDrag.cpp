// The frame drag: the record under the cursor at the last free move, and the angle and the
// displacement in the frame's axes that the mouse has dragged since.
#include "ui/FrameDrag.h"

#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "sdk/Viewport.h"

#include <cmath>

namespace {

// The graphics window's own transform does the projection. With the identity transform that Begin
// requires, this gives screen pixels.
IPoint3 PixelOf(ViewExp* vp, const Point3& world) {
    IPoint3 s;
    vp->getGW()->wTransPoint(&world, &s);
    return s;
}

IPoint3 Minus(const IPoint3& a, const IPoint3& b) { return IPoint3(a.x - b.x, a.y - b.y, a.z - b.z); }

}  // namespace

// mod and startMouse are set even on a miss. Clear then drops mod, but startMouse stays.
void FrameDrag::Begin(Kelvane* m, ViewExp* vp, IPoint2 mouse) {
    mod = m;
    startMouse = mouse;
    Point3 hit;
    const FaceFrame* rec = m && vp && vp->getGW() ? m->HitTestFrame(vp, mouse, hit) : nullptr;
    if (!rec) {
        Clear();
        return;
    }
    frameFace = rec->face;
    // The index is found by pointer difference, so the hit record must lie inside m->frames.
    frameSlot = static_cast<int>(rec - m->frames.data());
    element = m->FindFrameElement(*rec);
    // The world hit is taken to object space and then into the frame's space. DragDelta measures
    // its motion against this point.
    hitLocal = (hit * Inverse(m->nodeTM)) * rec->frameInv;
    originWorld = rec->originPos * m->nodeTM;
    otherWorld = rec->otherPos * m->nodeTM;
    centroidWorld = rec->centroid * m->nodeTM;
    const IPoint3 s0 = PixelOf(vp, originWorld), s1 = PixelOf(vp, otherWorld), s2 = PixelOf(vp, centroidWorld);
    // X runs on screen from the origin vertex toward the other vertex. The two cross products give
    // Y perpendicular to X, on the centroid's side.
    screenAxisX = Normalize(FlattenPoint(Minus(s1, s0), true));
    const Point3 t = Normalize(FlattenPoint(Minus(s2, s0), true));
    const Point3 n = Normalize(screenAxisX ^ t);
    screenAxisY = Normalize(n ^ screenAxisX);
    active = true;
}

// The slot is tried first. If a rebuild moved the face, a linear search finds it; if the face is
// gone, the result is null.
const FaceFrame* FrameDrag::Frame() const {
    if (!mod || frameFace < 0) return nullptr;
    const std::vector<FaceFrame>& frames = mod->frames;
    if (frameSlot >= 0 && frameSlot < static_cast<int>(frames.size()) && frames[frameSlot].face == frameFace)
        return &frames[frameSlot];
    for (const FaceFrame& f : frames)
        if (f.face == frameFace) return &f;
    return nullptr;
}

// The plane hit only tells whether the ray meets the frame; the angle comes from screen vectors.
// Example: u = (1,0,0) and v = (0,-1,0), the mouse moving up, give c.z = -1, s = 1 and atan2(1, 0)
// = +π/2.
float FrameDrag::DragAngle(IPoint2 mouse, ViewExp* vp) const {
    if (!Frame() || !vp || !vp->getGW()) return 0.0f;
    Ray ray;
    vp->MapScreenToWorldRay(static_cast<float>(mouse.x), static_cast<float>(mouse.y), ray);
    Point3 hit;
    if (!RayPlaneIntersect(ray.p, ray.dir, originWorld, otherWorld, centroidWorld, hit)) return 0.0f;
    const Point3 s0 = FlattenPoint(PixelOf(vp, originWorld), true);
    const Point3 u = Normalize(IPoint2ToPoint3(startMouse) - s0);
    const Point3 v = Normalize(IPoint2ToPoint3(mouse) - s0);
    // Window y grows downward, so a turn that is counter-clockwise on screen has a negative z.
    const Point3 c = u ^ v;
    const float L = Length(c);
    const float s = c.z > 0.0f ? -L : L;
    return std::atan2(s, u % v);
}

// Each size is an absolute plane-space difference, and its sign comes from the mouse direction
// projected onto the screen axes. Example: hitLocal.x 1 and h.x 3 with motion along screenAxisX
// give +2.
Point3 FrameDrag::DragDelta(IPoint2 mouse, ViewExp* vp) const {
    const Point3 none(0.0f, 0.0f, 0.0f);
    const FaceFrame* rec = Frame();
    if (!rec || !vp) return none;
    Ray ray;
    vp->MapScreenToWorldRay(static_cast<float>(mouse.x), static_cast<float>(mouse.y), ray);
    Point3 hit;
    if (!RayPlaneIntersect(ray.p, ray.dir, originWorld, otherWorld, centroidWorld, hit)) return none;
    const Point3 n = Normalize(Point3(static_cast<float>(mouse.x - startMouse.x),
                                      static_cast<float>(mouse.y - startMouse.y), 0.0f));
    const Point3 h = (hit * Inverse(mod->nodeTM)) * rec->frameInv;
    const float ax = std::fabs(h.x - hitLocal.x), ay = std::fabs(h.y - hitLocal.y);
    return Point3(n % screenAxisX > 0.0f ? ax : -ax, n % screenAxisY > 0.0f ? ay : -ay, hitLocal.z - h.z);
}
