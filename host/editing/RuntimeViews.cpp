// The runtime's viewports as plug-ins and users reach them: windows, cameras, projection, what
// was drawn, redraw requests and angle snap.
#include "host/HostError.h"
#include "host/editing/RuntimeState.h"
#include "host/editing/ViewCamera.h"

#include <cmath>
#include <stdexcept>

namespace kvhost {

namespace {

// The valid range is fixed at 0 to 3, which matches the four entries of Impl::viewports.
void CheckViewport(int viewport) {
    if (viewport < 0 || viewport >= 4) throw std::out_of_range("no viewport " + std::to_string(viewport));
}

}  // namespace

// A null window never matches, so a null wnd always answers null.
ViewExp* EditingRuntime::GetViewport(HWND wnd) {
    for (auto& vp : impl_->viewports)
        if (wnd && vp->Window() == wnd) return vp.get();
    return nullptr;
}

// Nothing is released here because the viewports stay owned by Impl's unique_ptrs.
void EditingRuntime::ReleaseViewport(ViewExp*) {}

ViewExp* EditingRuntime::GetActiveViewport() { return impl_->viewports[impl_->active].get(); }

// Only a flag is set. The time, flags and target arguments are ignored.
void EditingRuntime::RedrawViews(TimeValue, DWORD, ReferenceTarget*) { impl_->redrawAsked = true; }

float EditingRuntime::SnapAngle(float angle, BOOL, BOOL) {
    if (!impl_->snapDegrees || !(*impl_->snapDegrees > 0.0f)) return angle;
    const double inc = *impl_->snapDegrees;
    const double deg = static_cast<double>(angle) * 180.0 / M_PI;
    // Single-precision noise is taken off first, so that a half stays a half; std::round then
    // takes halves away from zero.
    const double q = std::round(deg / inc * 1e4) / 1e4;
    return static_cast<float>(std::round(q) * inc * M_PI / 180.0);
}

void EditingRuntime::SetAngleSnap(std::optional<float> degrees) { impl_->snapDegrees = degrees; }

void EditingRuntime::SetCamera(int viewport, const ViewportCamera& camera) {
    CheckViewport(viewport);
    // The shape of the camera is checked before its size and field of view. Either failure throws
    // before the viewport changes.
    if (!CameraIsValid(camera))
        throw HostError(HostError::Usage, "the eye equals the target or the up vector is parallel to the view");
    if (camera.width <= 0 || camera.height <= 0 || !(camera.fovDegrees > 0.0f && camera.fovDegrees < 180.0f))
        throw HostError(HostError::Usage, "a viewport needs a positive size and a field of view between 0 and 180 degrees");
    impl_->viewports[viewport]->SetCamera(camera);
    // Setting a camera asks for a redraw. Changing the active viewport does not.
    impl_->redrawAsked = true;
}

const ViewportCamera& EditingRuntime::Camera(int viewport) const {
    CheckViewport(viewport);
    return impl_->viewports[viewport]->Camera();
}

int EditingRuntime::ViewportCount() const { return static_cast<int>(impl_->viewports.size()); }

void EditingRuntime::SetActiveViewport(int viewport) {
    CheckViewport(viewport);
    impl_->active = viewport;
}

int EditingRuntime::ActiveViewport() const { return impl_->active; }

HWND EditingRuntime::ViewportWindow(int viewport) const {
    CheckViewport(viewport);
    return impl_->viewports[viewport]->Window();
}

std::optional<IPoint2> EditingRuntime::ProjectPoint(int viewport, const Point3& world) const {
    const ViewportCamera& cam = Camera(viewport);
    // The viewport is checked inside Camera. The world point goes through WorldToView and is then
    // projected, so a point behind the eye gives none.
    return ProjectViewPoint(cam, world * WorldToView(cam));
}

const std::vector<DisplayItem>& EditingRuntime::Display(int viewport) const {
    CheckViewport(viewport);
    return impl_->viewports[viewport]->Graphics().Items();
}

// The overlay is looked up by the viewport's window handle, and ViewportWindow checks the index
// first.
std::vector<XorSegment> EditingRuntime::Overlay(int viewport) const { return GetXorOverlay(ViewportWindow(viewport)); }

// The watcher ignores changes while the scene evaluates, so an evaluation done for drawing is not
// taken as an edit. Quiet switches it back on at return or on an exception. impl_->watcher must be
// set, because it is dereferenced.
PolyObject* EditingRuntime::EvaluateForDrawing() {
    struct Quiet {
        ChangeWatcher& w;
        explicit Quiet(ChangeWatcher& watcher) : w(watcher) { w.Ignore(true); }
        ~Quiet() { w.Ignore(false); }
    } quiet(*impl_->watcher);
    return scene_.Evaluate();
}

}  // namespace kvhost
