// The drag record of the tools that drag on a face's mapping frame: what lay under the cursor at
// the last free move and the screen directions of the frame's axes.
#pragma once
#include "sdk/Point3.h"

class Kelvane;
class ViewExp;
struct FaceFrame;
struct ChainElement;

struct FrameDrag {
    bool active = false;
    Point3 originWorld{0.0f, 0.0f, 0.0f};
    Point3 otherWorld{0.0f, 0.0f, 0.0f};
    Point3 centroidWorld{0.0f, 0.0f, 0.0f};
    IPoint2 startMouse{0, 0};
    Point3 hitLocal{0.0f, 0.0f, 0.0f};
    Kelvane* mod = nullptr;
    // The frame under the cursor, kept by its face (-1 when none): every parameter write of the
    // drag re-evaluates the modifier, which rebuilds its frames, so the record is found again by
    // Frame() whenever it is read. frameSlot is where it stood, tried first.
    int frameFace = -1;
    int frameSlot = -1;
    ChainElement* element = nullptr;
    Point3 screenAxisX{0.0f, 0.0f, 0.0f};
    Point3 screenAxisY{0.0f, 0.0f, 0.0f};

    // Finds the frame under the mouse and notes what a drag needs; inactive when there is none.
    // The viewport's graphics window must project world points (identity transform).
    void Begin(Kelvane* m, ViewExp* vp, IPoint2 mouse);
    // Angle in radians turned on screen about the origin vertex from the start point to mouse,
    // counter-clockwise positive; 0 without a frame or when the ray misses the frame's plane.
    float DragAngle(IPoint2 mouse, ViewExp* vp) const;
    // Displacement along the frame's axes in object-space units: sizes from the plane hits, signs
    // from the mouse's motion on screen; (0, 0, 0) without a frame or when the ray misses.
    Point3 DragDelta(IPoint2 mouse, ViewExp* vp) const;
    // The modifier's current record for the drag's face, or null (no drag, or no such frame now).
    // Valid until the modifier is evaluated again.
    const FaceFrame* Frame() const;

    // Forgets the drag: inactive, and no modifier, frame or element; the other fields stay.
    void Clear() {
        active = false;
        mod = nullptr;
        frameFace = -1;
        frameSlot = -1;
        element = nullptr;
    }
};
