// The recording graphics window of a viewport.
#include "host/editing/RecordingGraphicsWindow.h"

#include "host/editing/ViewCamera.h"

namespace kvhost {

namespace {
// The flag wTransPoint returns for a null input or a point that cannot be projected.
constexpr DWORD kClipBehind = 0x1;
}

DWORD RecordingGraphicsWindow::wTransPoint(const Point3* in, IPoint3* out) {
    if (!in) return kClipBehind;
    // Row-vector order: the window transform brings the point to world space, then the camera's
    // world-to-view matrix into view space.
    const Point3 v = (*in * tm_) * WorldToView(*camera_);
    const auto px = ProjectViewPoint(*camera_, v);
    // A point that cannot be projected is written as (0, 0, 0); depth is always 0.
    if (out) *out = px ? IPoint3(px->x, px->y, 0) : IPoint3(0, 0, 0);
    return px ? 0 : kClipBehind;
}

void RecordingGraphicsWindow::setColor(ColorType t, float r, float g, float b) {
    // Only the line colour is recorded; other colour types are ignored.
    if (t == LINE_COLOR) lineColor_ = Point3(r, g, b);
}

void RecordingGraphicsWindow::polyline(int ct, Point3* xyz, Point3*, int closed, int* es) {
    if (!xyz || ct <= 0) return;
    // Invisible segments split the line into the visible runs a person sees.
    const int segments = closed ? ct : ct - 1;
    auto visible = [&](int s) { return !es || es[s] != 0; };
    // Without edge flags, or with a single point, one item keeps every point and the closed flag;
    // split runs are recorded as open.
    if (!es || ct == 1) {
        DisplayItem item;
        item.kind = DisplayItem::Polyline;
        item.color = lineColor_;
        item.closed = closed != 0;
        for (int i = 0; i < ct; ++i) item.points.push_back(xyz[i] * tm_);
        items_.push_back(std::move(item));
        return;
    }
    DisplayItem run;
    auto flush = [&] {
        if (run.points.size() >= 2) items_.push_back(run);
        run.points.clear();
    };
    run.kind = DisplayItem::Polyline;
    run.color = lineColor_;
    // Example: ct = 4, open, es = {1, 0, 1} gives runs [p0, p1] and [p2, p3].
    for (int s = 0; s < segments; ++s) {
        if (!visible(s)) {
            flush();
            continue;
        }
        if (run.points.empty()) run.points.push_back(xyz[s] * tm_);
        run.points.push_back(xyz[(s + 1) % ct] * tm_);
    }
    flush();
}

void RecordingGraphicsWindow::marker(Point3* xyz, MarkerType type) {
    if (!xyz) return;
    DisplayItem item;
    item.kind = DisplayItem::Marker;
    item.color = lineColor_;
    item.markerType = static_cast<int>(type);
    // The marker is stored in world space, through the current transform.
    item.points.push_back(*xyz * tm_);
    items_.push_back(std::move(item));
}

void RecordingGraphicsWindow::Reset() {
    items_.clear();
    tm_ = Matrix3();
    // White matches the colour a new window starts with.
    lineColor_ = Point3(1.0f, 1.0f, 1.0f);
}

}  // namespace kvhost
