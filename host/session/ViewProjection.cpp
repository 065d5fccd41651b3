/*
 * Maps world points to window pixels with a pinhole camera built once from the viewport camera's
 * eye, target, up, size and field of view. The constructor derives an orthonormal frame: z points
 * from the target back to the eye, x is up crossed with z, and y is z crossed with x. It also
 * derives k, the pixel scale at unit depth. Project and Facing only read that frame.
 */
#include "host/session/ViewProjection.h"

#include <cmath>
#include <numbers>

namespace kvhost {

namespace {

void Set(double* d, const Point3& p) { d[0] = p.x, d[1] = p.y, d[2] = p.z; }
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
// A zero-length vector is left as it is, so an up vector parallel to the view direction leaves x,
// and then y, all zero.
void Unit(double* a) {
    const double l = std::sqrt(Dot(a, a));
    if (l > 0)
        for (int i = 0; i < 3; ++i) a[i] /= l;
}

}  // namespace

ViewProjection::ViewProjection(const ViewportCamera& c) {
    double target[3], up[3];
    Set(eye_, c.eye);
    Set(target, c.target);
    Set(up, c.up);
    for (int i = 0; i < 3; ++i) z_[i] = eye_[i] - target[i];
    Unit(z_);
    Cross(up, z_, x_);
    Unit(x_);
    Cross(z_, x_, y_);
    w_ = c.width;
    h_ = c.height;
    // The angle is half the field of view in radians, so with a 90° view 800 pixels wide tan is 1
    // and k is 400; a point 10 units ahead and 10 to the right then lands at 400 + 400·10/10 =
    // 800, the right edge.
    k_ = (w_ / 2) / std::tan(c.fovDegrees * std::numbers::pi / 360.0);
}

std::optional<ScreenPoint> ViewProjection::Project(const Point3& world) const {
    const double d[3] = {world.x - eye_[0], world.y - eye_[1], world.z - eye_[2]};
    const double vz = -Dot(d, z_);
    // Written as !(vz > 1e-6) so that a NaN depth is rejected too.
    if (!(vz > 1e-6) || !std::isfinite(vz)) return std::nullopt;
    // Pixel y is subtracted because window rows grow downward while the camera's y points up.
    const ScreenPoint p{w_ / 2 + k_ * Dot(d, x_) / vz, h_ / 2 - k_ * Dot(d, y_) / vz, vz};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

double ViewProjection::Facing(const Point3& p, const Point3& normal) const {
    double d[3] = {eye_[0] - p.x, eye_[1] - p.y, eye_[2] - p.z};
    Unit(d);
    const double n[3] = {normal.x, normal.y, normal.z};
    return Dot(d, n);
}

}  // namespace kvhost
