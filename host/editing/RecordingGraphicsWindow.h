// A viewport's graphics window: projects through its transform and the viewport's camera, and
// records every polyline and marker drawn (in world space, with the line colour) for reports,
// tests and pictures.
#pragma once
#include "host/editing/EditingRuntime.h"
#include "sdk/Viewport.h"

#include <vector>

namespace kvhost {

class RecordingGraphicsWindow : public GraphicsWindow {
public:
    RecordingGraphicsWindow(HWND wnd, const ViewportCamera* camera) : wnd_(wnd), camera_(camera) {}

    void setTransform(const Matrix3& m) override { tm_ = m; }
    Matrix3 getTransform() override { return tm_; }
    DWORD wTransPoint(const Point3* in, IPoint3* out) override;
    HWND getHWnd() override { return wnd_; }
    DWORD getRndLimits() override { return limits_; }
    void setRndLimits(DWORD limits) override { limits_ = limits; }
    void setColor(ColorType t, float r, float g, float b) override;
    void polyline(int ct, Point3* xyz, Point3* rgb, int closed, int* es) override;
    void marker(Point3* xyz, MarkerType type) override;

    // A redraw starts afresh: nothing recorded, the identity transform, the line colour white.
    void Reset();
    const std::vector<DisplayItem>& Items() const { return items_; }

private:
    HWND wnd_;
    const ViewportCamera* camera_;
    Matrix3 tm_;
    DWORD limits_ = GW_WIREFRAME | GW_Z_BUFFER;
    Point3 lineColor_{1.0f, 1.0f, 1.0f};
    std::vector<DisplayItem> items_;
};

}  // namespace kvhost
