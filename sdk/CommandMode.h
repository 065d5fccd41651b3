// Command modes: the host's tools. The current mode receives the viewport's mouse messages
// through its mouse callback; the host enters a mode when it becomes current and exits it when
// another replaces it or it is taken out.
#pragma once
#include "Interval.h"
#include "Point3.h"
#include "WinTypes.h"

class ReferenceTarget;
class IScene;

// Mouse messages a mouse callback receives.
enum : int {
    MOUSE_ABORT = 0,
    MOUSE_POINT = 1,
    MOUSE_MOVE = 2,
    MOUSE_DBLCLICK = 3,
    MOUSE_INIT = 4,
    MOUSE_UNINIT = 5,
    MOUSE_FREEMOVE = 6,
    MOUSE_KEYBOARD = 7,
    MOUSE_PROPCLICK = 8,
    MOUSE_SNAPCLICK = 9,
    MOUSE_IDLE = 10,
};

// Key flags that come with a mouse message (the tools read GetKeyState instead).
enum : int { MOUSE_SHIFT = 1 << 0, MOUSE_CTRL = 1 << 1, MOUSE_ALT = 1 << 2, MOUSE_LBUTTON = 1 << 3 };

// Command mode classes.
enum : int { VIEWPORT_COMMAND = 1, SELECT_COMMAND = 2, MOVE_COMMAND = 3, MODIFY_COMMAND = 10 };

class MouseCallBack {
public:
    virtual ~MouseCallBack() = default;
    // hwnd: the viewport window; point: the point number of the mode's sequence; flags: key
    // flags; m: the mouse in window pixels. Answers FALSE to end the mode's point sequence.
    virtual int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) {
        (void)hwnd, (void)msg, (void)point, (void)flags, (void)m;
        return TRUE;
    }
};

// What the host calls when a mode's foreground object changes.
class ChangeForegroundCallback {
public:
    virtual ~ChangeForegroundCallback() = default;
    virtual BOOL IsValid() = 0;
    virtual void Invalidate() = 0;
    virtual void Validate() = 0;
    virtual void callback(TimeValue t, IScene* scene) = 0;
};

// The foreground callback of an object being edited.
class ChangeFGObject : public ChangeForegroundCallback {
public:
    explicit ChangeFGObject(ReferenceTarget* o = nullptr) : obj_(o) {}
    void SetObj(ReferenceTarget* o) { obj_ = o; }
    ReferenceTarget* GetObj() const { return obj_; }
    BOOL IsValid() override { return valid_; }
    void Invalidate() override { valid_ = FALSE; }
    void Validate() override { valid_ = TRUE; }
    void callback(TimeValue, IScene*) override {}

private:
    ReferenceTarget* obj_ = nullptr;
    BOOL valid_ = TRUE;
};

class CommandMode {
public:
    virtual ~CommandMode() = default;
    virtual int Class() = 0;
    virtual int SuperClass() { return 0; }
    virtual int ID() = 0;
    // The callback of the mode; numPoints receives the number of points of its sequence.
    virtual MouseCallBack* MouseProc(int* numPoints) = 0;
    virtual ChangeForegroundCallback* ChangeFGProc() = 0;
    virtual BOOL ChangeFG(CommandMode* oldMode) = 0;
    virtual void EnterMode() = 0;
    virtual void ExitMode() = 0;
};
