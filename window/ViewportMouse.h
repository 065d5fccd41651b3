// A viewport's left and right mouse buttons turned into the runtime's mouse messages: free moves,
// drags, releases, double clicks (a second press within 500 ms and 4 pixels of the first), right
// clicks and Escape's abort. Knows nothing of the window system, so tests can drive it.
#pragma once
#include "host/editing/EditingRuntime.h"

#include <functional>

namespace kvwindow {

class ViewportMouse {
public:
    // Where each message goes: (msg, point, keys held).
    using Sink = std::function<void(int msg, IPoint2 point, kvhost::HeldKeys keys)>;
    explicit ViewportMouse(Sink sink) : sink_(std::move(sink)) {}

    // seconds: the event's time; point: viewport pixels.
    void Move(IPoint2 point, kvhost::HeldKeys keys);
    void LeftPress(IPoint2 point, double seconds, kvhost::HeldKeys keys);
    void LeftRelease(IPoint2 point, kvhost::HeldKeys keys);
    void RightPress(IPoint2 point, kvhost::HeldKeys keys);
    // Escape: aborts a drag and answers true; false when no button is held.
    bool Escape(kvhost::HeldKeys keys);
    bool ButtonDown() const { return down_; }

private:
    void Send(int msg, IPoint2 p, kvhost::HeldKeys keys);

    Sink sink_;
    bool down_ = false;
    bool doubleDown_ = false;  // the held press was the second of a double click
    IPoint2 last_;
    bool havePress_ = false;   // a completed single click that a second press may double
    IPoint2 pressAt_;
    double pressTime_ = 0.0;
};

}  // namespace kvwindow
