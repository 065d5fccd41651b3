/*
 * Turns viewport button events into runtime mouse messages through a small state machine. Every
 * message goes through Send, which records its point in last_; moves to that same point are then
 * dropped, and a release adds a final move only if the point changed. A left press first sends a
 * free move to its point. A second press close enough becomes a double click, and its hold and
 * release send nothing more.
 */
#include "window/ViewportMouse.h"

#include "sdk/CommandMode.h"

#include <cstdlib>

namespace kvwindow {

namespace {
constexpr double kDoubleClickSeconds = 0.5;
constexpr int kDoubleClickPixels = 4;
}  // namespace

void ViewportMouse::Send(int msg, IPoint2 p, kvhost::HeldKeys keys) {
    last_ = p;
    sink_(msg, p, keys);
}

void ViewportMouse::Move(IPoint2 point, kvhost::HeldKeys keys) {
    if (!down_) return Send(MOUSE_FREEMOVE, point, keys);
    // After the second press of a double click the button is held but nothing is dragged.
    if (doubleDown_ || point == last_) return;
    Send(MOUSE_MOVE, point, keys);
}

void ViewportMouse::LeftPress(IPoint2 point, double seconds, kvhost::HeldKeys keys) {
    if (down_) return;
    // For example, a press at (10,10) at 1.0 s followed by one at (13,12) at 1.4 s is a double
    // click; a second press at (15,10) is not.
    const bool isDouble = havePress_ && seconds - pressTime_ <= kDoubleClickSeconds &&
                          std::abs(point.x - pressAt_.x) <= kDoubleClickPixels &&
                          std::abs(point.y - pressAt_.y) <= kDoubleClickPixels;
    down_ = true;
    doubleDown_ = isDouble;
    // After a double click havePress_ is false, so a third press starts a new click instead of
    // doubling again.
    havePress_ = !isDouble;
    pressAt_ = point;
    pressTime_ = seconds;
    Send(MOUSE_FREEMOVE, point, keys);
    if (isDouble) Send(MOUSE_DBLCLICK, point, keys);
}

void ViewportMouse::LeftRelease(IPoint2 point, kvhost::HeldKeys keys) {
    if (!down_) return;
    down_ = false;
    if (doubleDown_) {
        doubleDown_ = false;
        return;
    }
    // A release sends a move to its point when that point differs from the last one sent, then
    // MOUSE_POINT.
    if (!(point == last_)) Send(MOUSE_MOVE, point, keys);
    Send(MOUSE_POINT, point, keys);
}

void ViewportMouse::RightPress(IPoint2 point, kvhost::HeldKeys keys) {
    if (down_) return;
    // A right press cancels any pending double click.
    havePress_ = false;
    Send(MOUSE_FREEMOVE, point, keys);
    Send(MOUSE_PROPCLICK, point, keys);
}

bool ViewportMouse::Escape(kvhost::HeldKeys keys) {
    if (!down_) return false;
    down_ = false;
    havePress_ = false;
    // MOUSE_ABORT is sent only for an ordinary held press; the hold after a double click started
    // no drag.
    if (!doubleDown_) Send(MOUSE_ABORT, last_, keys);
    doubleDown_ = false;
    return true;
}

}  // namespace kvwindow
