// One viewport: its window (sized as the camera), camera, recording graphics window and the
// ViewExp handed to plug-ins.
#pragma once
#include "host/editing/RecordingGraphicsWindow.h"

#include <memory>

namespace kvhost {

class ViewportWindow : public ViewExp {
public:
    ViewportWindow();
    ~ViewportWindow() override;
    ViewportWindow(const ViewportWindow&) = delete;
    ViewportWindow& operator=(const ViewportWindow&) = delete;

    void SetCamera(const ViewportCamera& cam);
    const ViewportCamera& Camera() const { return camera_; }
    HWND Window() const { return wnd_; }
    RecordingGraphicsWindow& Graphics() { return gw_; }
    const RecordingGraphicsWindow& Graphics() const { return gw_; }

    GraphicsWindow* getGW() override { return &gw_; }
    void MapScreenToWorldRay(float sx, float sy, Ray& ray) override;
    void GetAffineTM(Matrix3& tm) override;
    float GetFOV() override;
    HWND GetHWnd() override { return wnd_; }

private:
    ViewportCamera camera_;
    HWND wnd_;
    RecordingGraphicsWindow gw_;
};

}  // namespace kvhost
