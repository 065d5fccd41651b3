#include "window/CameraNav.h"

#include <algorithm>
#include <cmath>

namespace kvwindow {

namespace {

constexpr float kRadiansPerPixel = 0.01f;

// Rotates v about the unit axis by angle (Rodrigues).
Point3 Rotate(const Point3& v, const Point3& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + (axis ^ v) * s + axis * ((axis % v) * (1.0f - c));
}

}  // namespace

void Orbit(kvhost::ViewportCamera& cam, float dxPixels, float dyPixels) {
    const Point3 up = Normalize(cam.up);
    Point3 offset = cam.eye - cam.target;
    offset = Rotate(offset, up, -dxPixels * kRadiansPerPixel);
    const Point3 right = Normalize(up ^ offset);
    const Point3 tilted = Rotate(offset, right, -dyPixels * kRadiansPerPixel);
    // Stay off the up axis: the camera's horizontal axis needs up and the view direction apart.
    const float cosUp = (Normalize(tilted) % up);
    if (std::fabs(cosUp) < 0.995f) offset = tilted;
    cam.eye = cam.target + offset;
}

void Pan(kvhost::ViewportCamera& cam, float dxPixels, float dyPixels) {
    const Point3 z = Normalize(cam.eye - cam.target);
    const Point3 x = Normalize(cam.up ^ z);
    const Point3 y = z ^ x;
    const float distance = (cam.eye - cam.target).Length();
    const float k = (cam.width / 2.0f) / std::tan(cam.fovDegrees * 3.14159265f / 360.0f);
    const float unitsPerPixel = distance / k;
    const Point3 move = x * (-dxPixels * unitsPerPixel) + y * (dyPixels * unitsPerPixel);
    cam.eye += move;
    cam.target += move;
}

void Zoom(kvhost::ViewportCamera& cam, float factor) {
    const Point3 offset = cam.eye - cam.target;
    const float length = offset.Length();
    const float next = std::clamp(length * factor, 1e-4f, 1e7f);
    if (length > 0.0f) cam.eye = cam.target + offset * (next / length);
}

void FrameAll(kvhost::ViewportCamera& cam, const Point3& centre, float radius) {
    Point3 dir = cam.eye - cam.target;
    if (dir.Length() == 0.0f) dir = Point3(1.0f, -1.0f, 1.0f);
    const float r = radius > 0.0f ? radius : 1.0f;
    // The narrower of the two half angles of the view, so that the sphere fits both ways.
    const float halfX = std::clamp(cam.fovDegrees, 1.0f, 179.0f) * 3.14159265f / 360.0f;
    const float aspect = cam.width > 0 && cam.height > 0 ? static_cast<float>(cam.height) / cam.width : 1.0f;
    const float half = std::min(halfX, std::atan(std::tan(halfX) * aspect));
    const float d = 1.1f * r / std::sin(half);
    cam.target = centre;
    cam.eye = centre + Normalize(dir) * d;
}

}  // namespace kvwindow
