// The window of `kelvane edit`: GLFW window and GL context, the scene held by a session runner,
// the viewport (mesh, display, overlay, tool cursor, camera navigation, mouse and keys to the
// runtime), the modify panel, the File menu and the status line.
#pragma once
#include "host/session/SessionRunner.h"
#include "window/CameraNav.h"
#include "window/EditCommand.h"
#include "window/MeshRenderer.h"
#include "window/ModifyPanel.h"
#include "window/Pictures.h"
#include "window/ViewportMouse.h"

#include <GLFW/glfw3.h>

#include <memory>
#include <sstream>
#include <string>

namespace kvwindow {

class EditWindow : public kvhost::SessionFrontEnd {
public:
    // The window must exist with its context current; ImGui is set up by the caller.
    EditWindow(GLFWwindow* window, const EditOptions& options);
    ~EditWindow() override;

    // Runs one line of the session language (a script's, or the File menu's); a failure's
    // message is shown in the status line and rethrown as the runner threw it.
    void Run(const kvhost::ScriptCommand& command);
    // Plays a script file line by line, drawing after each; answers the session's exit status.
    int PlayScript(const std::string& path, std::ostream& err);
    // Draws one frame; with a screenshot path, writes the picture before showing it.
    void Frame(const std::string& screenshot = {});
    void ShowMessage(const std::string& text, bool error);
    // The runner of the window's lines, with the files they have read.
    kvhost::SessionRunner& Runner() { return runner_; }

    // SessionFrontEnd: a `view` line keeps the window's own viewport size; mouse messages are
    // shown as they happen.
    void SetCamera(kvhost::EditingRuntime& rt, int viewport, const kvhost::ViewportCamera& camera) override;
    void Mouse(kvhost::EditingRuntime& rt, int viewport, int msg, IPoint2 point, kvhost::HeldKeys keys) override;

    // GLFW input.
    void OnMouseButton(int button, int action, int mods);
    void OnCursor(double x, double y);
    void OnScroll(double dy);
    void OnKey(int key, int action, int mods);

private:
    kvhost::EditingRuntime* Runtime() { return runner_.CurrentRuntime(); }
    void Layout();
    void SyncViewportSizes();
    void UploadMeshIfRedrawn();
    void DrawMenu();
    void DrawFilePopup();
    void DrawStatus();
    bool InViewport(double x, double y) const;
    IPoint2 ViewportPoint(double x, double y) const;
    void UpdateCursor();
    void FrameAllViews();

    GLFWwindow* window_;
    std::ostringstream warnings_;
    kvhost::SessionRunner runner_;
    std::unique_ptr<MeshRenderer> renderer_;
    Pictures pictures_;
    ModifyPanel panel_;
    ViewportMouse mouse_;
    PixelRect viewport_;
    int framebufferW_ = 0, framebufferH_ = 0;
    int panelW_ = 0;
    kvhost::EditingRuntime* uploadedFor_ = nullptr;
    int uploadedRedraw_ = -1;
    // Keys go to the runtime: the pointer went into the viewport, or was pressed there, last.
    bool viewportFocus_ = true;
    enum class Nav { None, Orbit, Pan, Zoom } nav_ = Nav::None;
    double navX_ = 0, navY_ = 0;
    std::string message_;
    bool messageIsError_ = false;
    size_t warningsShown_ = 0;
    // The File menu's path prompt: which command it runs and the path typed so far.
    std::string fileCommand_;
    char filePath_[1024] = {};
    bool openFilePopup_ = false;
    GLFWcursor* shownCursor_ = nullptr;
    bool inFrame_ = false;
};

}  // namespace kvwindow
