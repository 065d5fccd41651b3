// The editing runtime: the host's side of editing a modifier. It is the interface handed to the
// modifier while it is open (command-mode stack, viewports, redraw, angle snap, action manager,
// the modify panel's rollouts) and takes a user's input (mouse messages, keys, clicks and typed
// values on rollout controls), running the host's loop after each. Scripts, tests and the window
// all drive editing through this one class.
#pragma once
#include "host/Scene.h"
#include "sdk/CommandMode.h"
#include "sdk/Gdi.h"
#include "sdk/Interface.h"
#include "sdk/Viewport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvhost {

// A viewport's perspective camera and size. fov is horizontal, in degrees.
struct ViewportCamera {
    Point3 eye, target, up{0.0f, 0.0f, 1.0f};
    float fovDegrees = 45.0f;
    int width = 640, height = 480;
};

// One primitive the modifier's display drew into a viewport's graphics window, in world space.
struct DisplayItem {
    enum Kind { Polyline, Marker } kind = Polyline;
    std::vector<Point3> points;
    Point3 color;
    int markerType = 0;  // MarkerType, for markers
    bool closed = false;
};

// Keys held during a message (GetKeyState answers them while it is dispatched).
struct HeldKeys {
    bool shift = false, ctrl = false, alt = false;
};

// What became of a user's action on a rollout control.
enum class ControlResult {
    Done,
    Disabled,     // the control is disabled: nothing happened
    NoRollout,    // no open rollout with that dialog id
    NoControl,    // no control with that id (or no such tool-bar button)
    WrongKind,    // the control does not take that action (or the typed text is no number)
    NanValue,     // a spinner was given nan: nothing happened
    TooSmall,     // a float spinner was given a nonzero value no normal float holds: nothing happened
};

// Why a spinner or its edit refused a value (NanValue, TooSmall, or WrongKind for text that is no
// number), to follow the control's name: `takes a finite number, not "nan"`.
std::string RefusedValueText(ControlResult result, const std::string& given);

// A control of an open rollout as the user sees it.
struct ControlView {
    int id = -1;
    std::string kind;  // "radio", "checkbox", "pushbutton", "custbutton", "custedit", "spinner", "toolbar", "text"
    std::string caption;
    bool enabled = true;
    std::optional<bool> checked;  // radio buttons, check boxes, check buttons
    std::optional<float> value;   // spinners and the edits linked to them
    std::optional<std::string> text;  // edits and texts
    std::optional<float> min, max;    // spinner limits
    struct Button {
        int id;
        bool checked, enabled;
        int outImage, inImage;
    };
    std::vector<Button> buttons;  // tool-bar buttons in bar order
    HIMAGELIST images = nullptr;  // a tool bar's image list
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units, from the template
    DWORD style = 0;
};

struct RolloutView {
    int dialogId = 0;
    std::string title;
    bool collapsed = false;
    HWND wnd = nullptr;
    int cx = 0, cy = 0;  // dialog units
    std::vector<ControlView> controls;  // template order, static labels and group boxes included (id -1)
};

class EditingRuntime : public IObjParam {
public:
    // Installs itself as the core interface of the scene's plug-in; viewport 0 is set up to frame
    // the scene's mesh (SESSIONS.md's default camera).
    explicit EditingRuntime(Scene& scene);
    ~EditingRuntime() override;
    EditingRuntime(const EditingRuntime&) = delete;
    EditingRuntime& operator=(const EditingRuntime&) = delete;

    Scene& GetScene() { return scene_; }

    // Interface.
    TimeValue GetTime() override;
    IActionManager* GetActionManager() override;
    CommandMode* GetCommandMode() override;
    void PushCommandMode(CommandMode* mode) override;
    void PopCommandMode() override;
    void DeleteMode(CommandMode* mode) override;
    ViewExp* GetViewport(HWND wnd) override;
    void ReleaseViewport(ViewExp* vp) override;
    ViewExp* GetActiveViewport() override;
    void RedrawViews(TimeValue t, DWORD flags = REDRAW_NORMAL, ReferenceTarget* change = nullptr) override;
    float SnapAngle(float angle, BOOL fastSnap = TRUE, BOOL forceSnap = FALSE) override;
    void OpenParamMaps(ClassDesc2* cd, ReferenceMaker* obj, ULONG flags) override;
    void CloseParamMaps(ClassDesc2* cd, ReferenceMaker* obj, ULONG flags) override;

    // The user opens the modifier in the panel (BeginEditParams) or leaves it (EndEditParams).
    void Open();
    void Close();
    bool IsOpen() const;
    // The user collapses the stack: NotifyPreCollapse, editing closed when open,
    // NotifyPostCollapse; the node keeps the evaluated mesh without the modifier. The old stack
    // (Scene::Mod, Scene::Block) lives on, detached, until the runtime is destroyed.
    void Collapse();
    bool Collapsed() const;
    // The user picks one of the host's own tools: a host command mode is pushed.
    void PushHostMode();

    // Command-mode stack, bottom first: "base", "host" or "plugin".
    std::vector<std::string> ModeStack() const;
    // The plug-in's current tool number, -1 when none (through the published interface).
    int CurrentTool() const;
    bool ActionTableActive() const;
    // Resource id of the cursor last set, -1 for the arrow (also before any).
    int CursorId() const;

    // Viewports 0 to 3.
    void SetCamera(int viewport, const ViewportCamera& camera);
    const ViewportCamera& Camera(int viewport) const;
    int ViewportCount() const;  // 4
    void SetActiveViewport(int viewport);
    int ActiveViewport() const;
    HWND ViewportWindow(int viewport) const;
    // The window pixel of a world point in a viewport (wTransPoint with the identity), or none
    // when it lies behind the eye.
    std::optional<IPoint2> ProjectPoint(int viewport, const Point3& world) const;
    // What the modifier's display drew at the viewport's last redraw, and the XOR overlay now on it.
    const std::vector<DisplayItem>& Display(int viewport) const;
    std::vector<XorSegment> Overlay(int viewport) const;
    // Angle snap in degrees, or none when off.
    void SetAngleSnap(std::optional<float> degrees);

    // Input. Each call dispatches one message with the keys held, then runs the host's loop.
    // A mouse message goes to the current command mode's mouse procedure in that viewport.
    void Mouse(int viewport, int msg, IPoint2 point, HeldKeys keys);
    // A key press: Escape while the button is held aborts the drag (the caller knows); other keys
    // go to the active action tables' accelerators. vk is a virtual-key code ('1', VK_NUMPAD0, ...).
    void Key(int vk, HeldKeys keys);

    // Rollout controls, as a person clicks or types them: the control changes, the parameter map
    // writes the block, then the rollout's dialog procedure receives WM_COMMAND.
    ControlResult ClickButton(int dialogId, int controlId, HeldKeys keys);
    ControlResult ClickCheck(int dialogId, int controlId, HeldKeys keys);
    // A spinner, or the edit linked to it, set to a value: clamped to the spinner's limits (an
    // infinity too); nan and values below the smallest normal float are refused by a float spinner.
    ControlResult SetSpinner(int dialogId, int controlId, double value, HeldKeys keys);
    // Text typed into an edit: a spinner's edit takes it as a number, as SetSpinner does.
    ControlResult TypeEdit(int dialogId, int controlId, const std::string& text, HeldKeys keys);
    ControlResult ClickToolButton(int dialogId, int toolbarId, int buttonId, HeldKeys keys);
    void SetCollapsed(int dialogId, bool collapsed);

    // The open rollouts in panel order (empty while closed).
    std::vector<RolloutView> Rollouts() const;

    // The host's loop: evaluates the node once and redraws every viewport when, since the last
    // redraw, a change notification reached the node, a parameter was written or a redraw was
    // asked. Every input call above ends with it.
    void RunLoop();
    int RedrawCount() const;
    // The node's evaluated poly object for the host's own drawing of the mesh, evaluated when out
    // of date as a redraw does: what the evaluation itself changes asks for no redraw. Null when
    // the node holds none.
    PolyObject* EvaluateForDrawing();

private:
    struct Impl;
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvhost
