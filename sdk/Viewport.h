// Viewports as plug-ins see them: a camera (world-to-view affine transform, field of view) and a
// graphics window that projects world points to window pixels and draws lines and markers.
#pragma once
#include "Matrix3.h"
#include "Point3.h"
#include "WinTypes.h"

// A world-space ray.
struct Ray {
    Point3 p;    // origin
    Point3 dir;  // direction (unit length)
};

// Rendering limit bits.
enum : DWORD { GW_WIREFRAME = 0x1, GW_ILLUM = 0x2, GW_FLAT = 0x4, GW_SPECULAR = 0x8, GW_Z_BUFFER = 0x100 };
// Colour slots.
enum ColorType { LINE_COLOR = 0, FILL_COLOR = 1 };
// Marker shapes.
enum MarkerType {
    POINT_MRKR = 0,
    HOLLOW_BOX_MRKR = 1,
    PLUS_SIGN_MRKR = 2,
    ASTERISK_MRKR = 3,
    X_MRKR = 4,
    BIG_BOX_MRKR = 5,
    CIRCLE_MRKR = 6,
    TRIANGLE_MRKR = 7,
    DIAMOND_MRKR = 8,
    SM_HOLLOW_BOX_MRKR = 9,
    SM_CIRCLE_MRKR = 10,
    SM_TRIANGLE_MRKR = 11,
    SM_DIAMOND_MRKR = 12,
    DOT_MRKR = 13,
    SM_DOT_MRKR = 14,
};

class GraphicsWindow {
public:
    virtual ~GraphicsWindow() = default;
    // The transform applied to points before projection (object to world).
    virtual void setTransform(const Matrix3& m) = 0;
    virtual Matrix3 getTransform() = 0;
    // The window pixel of a point (through the transform and the camera); answers clip flags,
    // 0 when the point is in front of the eye.
    virtual DWORD wTransPoint(const Point3* in, IPoint3* out) = 0;
    virtual HWND getHWnd() = 0;
    virtual DWORD getRndLimits() = 0;
    virtual void setRndLimits(DWORD limits) = 0;
    virtual void setColor(ColorType t, float r, float g, float b) = 0;
    void setColor(ColorType t, const Point3& c) { setColor(t, c.x, c.y, c.z); }
    // ct points; closed joins the last to the first; es (may be null) tells per segment whether
    // it is visible. rgb (may be null) gives per-point colours.
    virtual void polyline(int ct, Point3* xyz, Point3* rgb, int closed, int* es) = 0;
    virtual void marker(Point3* xyz, MarkerType type) = 0;
};

class ViewExp {
public:
    virtual ~ViewExp() = default;
    virtual GraphicsWindow* getGW() = 0;
    // The world ray through a window pixel.
    virtual void MapScreenToWorldRay(float sx, float sy, Ray& ray) = 0;
    // World-to-view transform (the camera looks down -z of view space).
    virtual void GetAffineTM(Matrix3& tm) = 0;
    // Horizontal field of view in radians.
    virtual float GetFOV() = 0;
    virtual HWND GetHWnd() = 0;
};

// The host's user-interface colours by number (colour 25: selected sub-objects' guides).
Point3 GetUIColor(int which);
