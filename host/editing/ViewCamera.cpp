// Camera formulas of the viewports.
#include "host/editing/ViewCamera.h"

#include <cmath>

namespace kvhost {

namespace {

struct Basis {
    Point3 x, y, z;
};

// z points from the target toward the eye, so the camera looks down -z. x is up crossed with z. y
// = z x x is already unit length because z and x are unit and perpendicular.
Basis CameraBasis(const ViewportCamera& cam) {
    Basis b;
    b.z = Normalize(cam.eye - cam.target);
    b.x = Normalize(cam.up ^ b.z);
    b.y = b.z ^ b.x;
    return b;
}

// This is the focal length in pixels, taken from the horizontal field of view. Example: width 640
// and 90 degrees give 320 / tan(45) = 320.
double FocalLength(const ViewportCamera& cam) {
    const double fov = static_cast<double>(cam.fovDegrees) * M_PI / 180.0;
    return (cam.width / 2.0) / std::tan(fov / 2.0);
}

}  // namespace

bool CameraIsValid(const ViewportCamera& cam) {
    // The eye and target are compared exactly. An up vector parallel to the view direction gives a
    // zero cross product, which is refused by the length test.
    if (cam.eye == cam.target) return false;
    const Point3 z = Normalize(cam.eye - cam.target);
    return Normalize(cam.up ^ z).Length() > 0.0f;
}

Matrix3 WorldToView(const ViewportCamera& cam) {
    const Basis b = CameraBasis(cam);
    // The first three rows hold the basis transposed, so a world direction comes out in view axes.
    // The last row is minus the eye's dot product with each axis, which carries the eye to the
    // origin.
    return Matrix3(Point3(b.x.x, b.y.x, b.z.x), Point3(b.x.y, b.y.y, b.z.y), Point3(b.x.z, b.y.z, b.z.z),
                   Point3(-(cam.eye % b.x), -(cam.eye % b.y), -(cam.eye % b.z)));
}

std::optional<IPoint2> ProjectViewPoint(const ViewportCamera& cam, const Point3& v) {
    // Only points with negative view z, in front of the eye, project. Zero, positive and NaN z all
    // give none.
    if (!(v.z < 0.0f)) return std::nullopt;
    const double k = FocalLength(cam);
    // Screen y grows downward, so view y is subtracted. Example: width 640, height 480, k 320 and
    // view point (1, 0, -2) give x = 320 + 320*1/2 = 480 and y = 240.
    const double x = cam.width / 2.0 + k * v.x / -static_cast<double>(v.z);
    const double y = cam.height / 2.0 - k * v.y / -static_cast<double>(v.z);
    // Values beyond 2e9 would not fit in an int after truncation, so they give none rather than
    // overflow.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 2e9 || std::fabs(y) > 2e9) return std::nullopt;
    return IPoint2(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)));
}

Ray RayThroughPixel(const ViewportCamera& cam, float sx, float sy) {
    const Basis b = CameraBasis(cam);
    const double k = FocalLength(cam);
    // This reverses the projection. Pixel (480, 240) with k 320 gives vx 0.5 and vy 0, which is
    // view direction (0.5, 0, -1), the same ratio as the point (1, 0, -2) above.
    const double vx = (sx - cam.width / 2.0) / k;
    const double vy = (cam.height / 2.0 - sy) / k;
    // View direction (vx, vy, -1) in world axes.
    const double dx = b.x.x * vx + b.y.x * vy - b.z.x;
    const double dy = b.x.y * vx + b.y.y * vy - b.z.y;
    const double dz = b.x.z * vx + b.y.z * vy - b.z.z;
    // The direction always has the unit -z component, so its length is at least 1 and the division
    // is well defined.
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    Ray r;
    r.p = cam.eye;
    r.dir = Point3(dx / len, dy / len, dz / len);
    return r;
}

ViewportCamera FramingCamera(const Box3& box) {
    ViewportCamera cam;
    Point3 c(0.0f, 0.0f, 0.0f);
    double r = 1.0;
    if (!box.IsEmpty()) {
        c = box.Center();
        // An empty box frames the origin with radius 1, and a box of zero size also falls back to
        // radius 1.
        r = Length(box.Width()) / 2.0;
        if (!(r > 0.0)) r = 1.0;
    }
    // 22.5 degrees is half of the 45 degree field of view, so the bounding sphere plus 10% fits
    // across the width. For r = 1, d = 1.1 / 0.3827, which is about 2.874.
    const double d = 1.1 * r / std::sin(22.5 * M_PI / 180.0);
    // Each axis is offset by d/sqrt(3), so the eye lies at exactly distance d along (1, -1, 1).
    const double s = d / std::sqrt(3.0);
    cam.target = c;
    cam.eye = Point3(c.x + s, c.y - s, c.z + s);
    cam.up = Point3(0.0f, 0.0f, 1.0f);
    cam.fovDegrees = 45.0f;
    cam.width = 640;
    cam.height = 480;
    return cam;
}

}  // namespace kvhost
