// A viewport's window, camera and ViewExp.
#include "host/editing/ViewportWindow.h"

#include "host/editing/ViewCamera.h"
#include "sdk/Windows.h"

#include <cmath>

namespace kvhost {

// Members are built in declaration order: camera_, then wnd_, then gw_. So gw_ gets an existing
// window and camera address. SetCamera then sizes the window to the default camera.
ViewportWindow::ViewportWindow() : wnd_(CreateWindowHandle(nullptr, 0, "Viewport", "")), gw_(wnd_, &camera_) {
    SetCamera(camera_);
}

ViewportWindow::~ViewportWindow() { DestroyWindow(wnd_); }

// The window's right and bottom are set from the camera's size. This keeps window pixels and
// projected pixels at the same scale.
void ViewportWindow::SetCamera(const ViewportCamera& cam) {
    camera_ = cam;
    RECT r;
    r.right = cam.width;
    r.bottom = cam.height;
    SetWindowRect(wnd_, r);
}

void ViewportWindow::MapScreenToWorldRay(float sx, float sy, Ray& ray) { ray = RayThroughPixel(camera_, sx, sy); }

void ViewportWindow::GetAffineTM(Matrix3& tm) { tm = WorldToView(camera_); }

// The field of view is stored in degrees but returned in radians.
float ViewportWindow::GetFOV() { return static_cast<float>(camera_.fovDegrees * M_PI / 180.0); }

}  // namespace kvhost
