// A core interface with two of the host's viewports for tests of the viewport tools: one looks
// straight down -z from (0, 0, 10) with a 90 degree field of view, so that the world point (X, Y, 0)
// falls on the pixel (100 + 10 X, 100 - 10 Y) of a 200 x 200 window; keys held for a scope.
#pragma once
#include "host/CoreInterface.h"
#include "host/editing/ViewportWindow.h"
#include "sdk/Windows.h"

#include <memory>
#include <string>

namespace kvtest {

class ViewTestHost : public kvhost::CoreInterface {
public:
    ViewTestHost() {
        for (auto& v : views) {
            v = std::make_unique<kvhost::ViewportWindow>();
            v->SetCamera(TopCamera());
        }
    }
    ~ViewTestHost() override { ReleaseAllKeys(); }

    static kvhost::ViewportCamera TopCamera(int width = 200, int height = 200) {
        kvhost::ViewportCamera cam;
        cam.eye = Point3(0.0f, 0.0f, 10.0f);
        cam.target = Point3(0.0f, 0.0f, 0.0f);
        cam.up = Point3(0.0f, 1.0f, 0.0f);
        cam.fovDegrees = 90.0f;
        cam.width = width;
        cam.height = height;
        return cam;
    }
    // The world point on z = 0 whose pixel is (px, py): half a pixel inside, so that truncation
    // cannot fall either way.
    static Point3 AtPixel(int px, int py) {
        return Point3((static_cast<float>(px) + 0.5f - 100.0f) / 10.0f, (99.5f - static_cast<float>(py)) / 10.0f, 0.0f);
    }

    ViewExp* GetViewport(HWND wnd) override {
        for (auto& v : views)
            if (wnd && v->Window() == wnd) return v.get();
        return nullptr;
    }
    ViewExp* GetActiveViewport() override { return views[active].get(); }
    void RedrawViews(TimeValue, DWORD = REDRAW_NORMAL, ReferenceTarget* = nullptr) override { ++redraws; }
    float SnapAngle(float angle, BOOL, BOOL) override { return snap ? snap(angle) : angle; }

    ViewExp* View(int i = 0) { return views[i].get(); }
    HWND Window(int i = 0) { return views[i]->Window(); }

    std::unique_ptr<kvhost::ViewportWindow> views[2];
    int active = 0;
    int redraws = 0;
    float (*snap)(float) = nullptr;
};

// Holds the named keys ("shift", "ctrl", "alt" in any combination, e.g. "alt+shift") while alive.
class HeldKeys {
public:
    explicit HeldKeys(const std::string& keys) {
        ReleaseAllKeys();
        if (keys.find("shift") != std::string::npos) SetKeyHeld(VK_SHIFT, true);
        if (keys.find("ctrl") != std::string::npos) SetKeyHeld(VK_CONTROL, true);
        if (keys.find("alt") != std::string::npos) SetKeyHeld(VK_MENU, true);
    }
    ~HeldKeys() { ReleaseAllKeys(); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
};

}  // namespace kvtest
