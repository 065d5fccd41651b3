/*
 * Connects the GLFW window to the editing runtime that runner_ holds. Each Frame lays out the menu
 * bar, the Modify panel on the right and the status line, and gives every runtime camera the
 * viewport's size. It re-uploads the evaluated mesh after the runtime redraws, then draws the
 * mesh, ImGui with the display items, and the overlay. Middle-button drags and the wheel move the
 * active camera directly. Buttons and motion otherwise go through mouse_ to the runtime's active
 * viewport, and keys reach the runtime only while the viewport has focus.
 */
#include "window/EditWindow.h"

#include "host/FailureText.h"
#include "host/session/ScriptError.h"
#include "host/session/ScriptReader.h"
#include "sdk/CommandMode.h"
#include "sdk/Windows.h"
#include "window/DisplayDrawing.h"
#include "window/Screenshot.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cmath>
#include <fstream>

namespace kvwindow {

namespace {

// These pixels are reserved for the status line at the bottom of the framebuffer.
constexpr int kStatusHeight = 22;

// The main menu bar's height: a line of the font and the frame's padding.
int MenuHeight() {
    const ImGuiIO& io = ImGui::GetIO();
    // The height uses the first loaded font's size, or 13 before any is loaded: a 12-pixel font
    // with ImGui's default vertical frame padding of 3 gives 18.
    const float font = io.Fonts->Fonts.empty() ? 13.0f : io.Fonts->Fonts[0]->FontSize;
    return static_cast<int>(font + ImGui::GetStyle().FramePadding.y * 2);
}

kvhost::HeldKeys KeysOf(int mods) {
    return {(mods & GLFW_MOD_SHIFT) != 0, (mods & GLFW_MOD_CONTROL) != 0, (mods & GLFW_MOD_ALT) != 0};
}

// The keys themselves are read, since cursor-motion callbacks carry no modifier bits; either the
// left or the right key counts.
kvhost::HeldKeys KeysHeld(GLFWwindow* w) {
    const auto down = [&](int a, int b) {
        return glfwGetKey(w, a) == GLFW_PRESS || glfwGetKey(w, b) == GLFW_PRESS;
    };
    return {down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT), down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL),
            down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT)};
}

// The virtual key of a GLFW key that the action manager may know: digits, letters, the keypad's
// digits and Escape; 0 for any other key.
int VirtualKey(int key) {
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return '0' + (key - GLFW_KEY_0);
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return 'A' + (key - GLFW_KEY_A);
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return VK_NUMPAD0 + (key - GLFW_KEY_KP_0);
    if (key == GLFW_KEY_ESCAPE) return VK_ESCAPE;
    return 0;
}

const char* FileTitle(const std::string& command) {
    if (command == "load") return "Open mesh (OBJ)";
    if (command == "save") return "Save mesh (OBJ)";
    if (command == "scene") return "Load scene";
    return "Save scene";
}

}  // namespace

EditWindow::EditWindow(GLFWwindow* window, const EditOptions& options)
    : window_(window),
      runner_(options.script.empty() ? "kelvane edit" : options.script, options.pluginPath, warnings_, this),
      renderer_(std::make_unique<MeshRenderer>()),
      panel_(pictures_),
      mouse_([this](int msg, IPoint2 p, kvhost::HeldKeys keys) {
          // Each message from mouse_ goes to the runtime's active viewport, and is dropped while
          // there is no runtime.
          if (kvhost::EditingRuntime* rt = Runtime()) rt->Mouse(rt->ActiveViewport(), msg, p, keys);
      }) {
    Layout();
}

EditWindow::~EditWindow() { glfwSetCursor(window_, nullptr); }

void EditWindow::Layout() {
    glfwGetFramebufferSize(window_, &framebufferW_, &framebufferH_);
    panelW_ = ModifyPanel::Width(Runtime());
    // The viewport is the space the panel, menu bar and status line leave, at least 1 pixel each
    // way. A 1100 x 720 framebuffer with a 300-pixel panel and an 18-pixel menu gives {0, 18, 800,
    // 680}.
    viewport_ = {0, MenuHeight(), std::max(1, framebufferW_ - panelW_),
                 std::max(1, framebufferH_ - MenuHeight() - kStatusHeight)};
}

void EditWindow::SyncViewportSizes() {
    kvhost::EditingRuntime* rt = Runtime();
    if (!rt) return;
    for (int i = 0; i < rt->ViewportCount(); ++i) {
        kvhost::ViewportCamera cam = rt->Camera(i);
        // Only cameras whose size differs are set, but RunLoop runs on every call.
        if (cam.width == viewport_.w && cam.height == viewport_.h) continue;
        cam.width = viewport_.w;
        cam.height = viewport_.h;
        rt->SetCamera(i, cam);
    }
    rt->RunLoop();
}

void EditWindow::SetCamera(kvhost::EditingRuntime& rt, int viewport, const kvhost::ViewportCamera& camera) {
    // The given camera's size is replaced by the viewport's, whatever it held.
    kvhost::ViewportCamera cam = camera;
    cam.width = viewport_.w;
    cam.height = viewport_.h;
    rt.SetCamera(viewport, cam);
}

void EditWindow::Mouse(kvhost::EditingRuntime& rt, int viewport, int msg, IPoint2 point, kvhost::HeldKeys keys) {
    rt.Mouse(viewport, msg, point, keys);
    // A frame follows each message so that its effect is drawn at once; when called inside a
    // frame, Frame returns without drawing.
    Frame();
}

void EditWindow::ShowMessage(const std::string& text, bool error) {
    message_ = text;
    messageIsError_ = error;
}

void EditWindow::Run(const kvhost::ScriptCommand& command) {
    // Sizes are synced before the command, so it sees cameras with the window's size, and after
    // it, so a camera it set gets the viewport's size back.
    SyncViewportSizes();
    try {
        runner_.Run(command);
    } catch (const kvhost::ScriptError& e) {
        // Only a ScriptError is shown here before it goes on up; other exceptions pass through
        // unshown.
        ShowMessage(e.what(), true);
        throw;
    }
    // A warning the line gave (a disabled control) is its last message.
    const std::string all = warnings_.str();
    // warningsShown_ marks how much of the stream is already shown, and of the new text only its
    // last line is shown: "a\nb\n" loses its newline and shows "b".
    if (all.size() > warningsShown_) {
        std::string fresh = all.substr(warningsShown_);
        warningsShown_ = all.size();
        while (!fresh.empty() && fresh.back() == '\n') fresh.pop_back();
        ShowMessage(fresh.substr(fresh.rfind('\n') == std::string::npos ? 0 : fresh.rfind('\n') + 1), false);
    }
    SyncViewportSizes();
}

int EditWindow::PlayScript(const std::string& path, std::ostream& err) {
    std::string why;
    const std::unique_ptr<kvhost::ScriptLines> in = kvhost::ScriptLines::Open(path, &why);
    if (!in) {
        err << path << ": " << why << "\n";
        ShowMessage(path + ": " + why, true);
        return 1;
    }
    // The open script is recorded among the inputs, so a screenshot naming it is refused later.
    runner_.Inputs().AddOpen(in->Descriptor(), path, "the script");
    std::string line;
    std::int64_t number = 0;
    size_t warned = warnings_.str().size();
    try {
        while (in->Next(line, number)) {
            const auto command = kvhost::ReadScriptLine(line, number);
            if (!command) continue;
            try {
                Run(*command);
            } catch (const kvhost::ScriptError&) {
                // The failing line's warnings reach err before its error line does.
                err << warnings_.str().substr(warned);
                throw;
            }
            err << warnings_.str().substr(warned);
            warned = warnings_.str().size();
            // A frame and an event poll after each line keep the window drawn and answering while
            // the script plays.
            Frame();
            glfwPollEvents();
        }
    } catch (const kvhost::ScriptError& e) {
        // A line number above 0 gives "path:12: message"; otherwise the text is "path: message".
        const std::string where = path + ":" + (e.line > 0 ? std::to_string(e.line) + ":" : std::string());
        err << where << " " << e.what() << "\n";
        ShowMessage(where + " " + e.what(), true);
        return e.ExitStatus();
    }
    return 0;
}

void EditWindow::UploadMeshIfRedrawn() {
    kvhost::EditingRuntime* rt = Runtime();
    if (!rt) {
        renderer_->Clear();
        uploadedFor_ = nullptr;
        return;
    }
    // Nothing is uploaded unless the runtime or its redraw count changed since the last upload.
    if (rt == uploadedFor_ && rt->RedrawCount() == uploadedRedraw_) return;
    uploadedFor_ = rt;
    // The marks are updated before evaluating, so a failed evaluation is not retried every frame,
    // only after the next redraw.
    uploadedRedraw_ = rt->RedrawCount();
    try {
        PolyObject* out = rt->EvaluateForDrawing();
        if (!out) return renderer_->Clear();
        // The mesh is drawn through the node's object transform at the runtime's time.
        const Matrix3 tm = rt->GetScene().Node()->GetObjectTM(rt->GetTime());
        renderer_->Upload(out->GetMesh(), tm, runner_.EvaluatedChannel());
    } catch (const std::exception& e) {
        renderer_->Clear();
        ShowMessage(std::string("the mesh cannot be drawn: ") + kvhost::FailureText(e), true);
    }
}

void EditWindow::FrameAllViews() {
    kvhost::EditingRuntime* rt = Runtime();
    // There is nothing to frame until a mesh with a positive radius is uploaded, and only the
    // active viewport's camera is changed.
    if (!rt || renderer_->Radius() <= 0.0f) return;
    kvhost::ViewportCamera cam = rt->Camera(rt->ActiveViewport());
    FrameAll(cam, renderer_->Centre(), renderer_->Radius());
    rt->SetCamera(rt->ActiveViewport(), cam);
    rt->RunLoop();
}

void EditWindow::DrawMenu() {
    if (!ImGui::BeginMainMenuBar()) return;
    const auto ask = [&](const char* command, const std::string& initial) {
        fileCommand_ = command;
        std::snprintf(filePath_, sizeof filePath_, "%s", initial.c_str());
        openFilePopup_ = true;
    };
    if (ImGui::BeginMenu("File")) {
        const bool haveScene = Runtime() != nullptr;
        if (ImGui::MenuItem("Open mesh...")) ask("load", "");
        if (ImGui::MenuItem("Save mesh...", nullptr, false, haveScene)) ask("save", "");
        ImGui::Separator();
        if (ImGui::MenuItem("Load scene...", nullptr, false, haveScene)) ask("scene", "");
        if (ImGui::MenuItem("Save scene...", nullptr, false, haveScene)) ask("save-scene", "");
        ImGui::Separator();
        if (ImGui::MenuItem("Quit")) glfwSetWindowShouldClose(window_, GLFW_TRUE);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        if (ImGui::MenuItem("Frame all", "Home")) {
            try {
                FrameAllViews();
            } catch (const std::exception& e) {
                ShowMessage(kvhost::FailureText(e), true);
            }
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void EditWindow::DrawFilePopup() {
    // The menu only sets a flag; the popup is opened here, in the same ID scope as
    // BeginPopupModal, as ImGui needs.
    if (openFilePopup_) {
        ImGui::OpenPopup("file");
        openFilePopup_ = false;
    }
    if (!ImGui::BeginPopupModal("file", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::TextUnformatted(FileTitle(fileCommand_));
    ImGui::SetNextItemWidth(420);
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    const bool entered = ImGui::InputText("##path", filePath_, sizeof filePath_, ImGuiInputTextFlags_EnterReturnsTrue);
    const bool ok = ImGui::Button("OK") || entered;
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    // OK or Enter with an empty path does nothing, and the popup stays open.
    if (ok && filePath_[0] != '\0') {
        kvhost::ScriptCommand c;
        c.name = fileCommand_;
        c.path = filePath_;
        kvhost::EditingRuntime* rt = Runtime();
        // Opening a mesh or a scene leaves the modifier first, as the host does when the scene
        // changes under the panel; a scene file's modifier is opened again.
        const bool reopen = rt && rt->IsOpen() && c.name == "scene";
        try {
            if (rt && rt->IsOpen() && (c.name == "load" || c.name == "scene")) {
                rt->Close();
                rt->RunLoop();
            }
            Run(c);
            // Runtime() is asked again rather than reusing rt, so the open reaches whatever
            // runtime the command left.
            if (reopen && Runtime()) {
                Runtime()->Open();
                Runtime()->RunLoop();
            }
            ShowMessage(std::string(c.name == "load" ? "opened " : c.name == "scene" ? "loaded " : "wrote ") + c.path,
                        false);
        } catch (const std::exception& e) {
            ShowMessage(kvhost::FailureText(e), true);
        }
        // The popup closes whether the command succeeded or failed.
        ImGui::CloseCurrentPopup();
    } else if (cancel) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void EditWindow::DrawStatus() {
    ImGui::SetNextWindowPos(ImVec2(0, static_cast<float>(framebufferH_ - kStatusHeight)));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(framebufferW_), static_cast<float>(kStatusHeight)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 4));
    ImGui::Begin("status", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    std::string tool = "no scene";
    if (kvhost::EditingRuntime* rt = Runtime())
        tool = rt->CurrentTool() < 0 ? "no tool" : "tool " + std::to_string(rt->CurrentTool());
    ImGui::TextUnformatted(tool.c_str());
    ImGui::SameLine(0, 24);
    if (messageIsError_) ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.4f, 1.0f), "%s", message_.c_str());
    else ImGui::TextUnformatted(message_.c_str());
    ImGui::End();
    ImGui::PopStyleVar();
}

void EditWindow::Frame(const std::string& screenshot) {
    // A message sent while a frame is being built (a panel click) shows in the next one.
    if (inFrame_) return;
    // Busy clears inFrame_ on every exit, exceptions included, so a failed frame does not block
    // later ones.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(inFrame_);
    Layout();
    SyncViewportSizes();
    UploadMeshIfRedrawn();
    kvhost::EditingRuntime* rt = Runtime();

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    DrawMenu();
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(framebufferW_ - panelW_), static_cast<float>(MenuHeight())));
    ImGui::SetNextWindowSize(
        ImVec2(static_cast<float>(panelW_), static_cast<float>(framebufferH_ - MenuHeight() - kStatusHeight)));
    ImGui::Begin("Modify", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, 1));
    std::string panelMessage;
    panel_.Draw(rt, panelMessage);
    if (!panelMessage.empty()) ShowMessage(panelMessage, false);
    ImGui::PopStyleVar();
    ImGui::End();
    DrawStatus();
    rt = Runtime();
    if (rt) {
        const int vp = rt->ActiveViewport();
        // The display items go on ImGui's background draw list, under every ImGui window and
        // clipped to the viewport.
        DrawDisplayItems(*ImGui::GetBackgroundDrawList(), rt->Display(vp), rt->Camera(vp), viewport_);
    }
    DrawFilePopup();
    ImGui::Render();

    // The drawing order is clear, mesh, ImGui with the display items, then the runtime's overlay
    // on top.
    glViewport(0, 0, framebufferW_, framebufferH_);
    glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    rt = Runtime();
    if (rt) renderer_->Draw(rt->Camera(rt->ActiveViewport()), viewport_, framebufferH_);
    else renderer_->Draw(kvhost::ViewportCamera{Point3(0, -1, 0), Point3(), Point3(0, 0, 1)}, viewport_, framebufferH_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (rt) renderer_->DrawOverlay(rt->Overlay(rt->ActiveViewport()), viewport_, framebufferH_);
    if (!screenshot.empty())
        WriteFramebufferPng(screenshot, framebufferW_, framebufferH_, runner_.Inputs().Guard("--screenshot", screenshot));
    glfwSwapBuffers(window_);
    pictures_.EndFrame();
    UpdateCursor();
}

void EditWindow::UpdateCursor() {
    kvhost::EditingRuntime* rt = Runtime();
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);
    GLFWcursor* cursor = nullptr;
    // The tool's cursor shows over the viewport or while mouse_ holds a button, so a drag that
    // leaves the viewport keeps it; elsewhere the default cursor shows.
    if (rt && (InViewport(x, y) || mouse_.ButtonDown()))
        cursor = pictures_.Cursor(rt->GetScene().Module().Handle(), rt->CursorId());
    if (cursor != shownCursor_) {
        glfwSetCursor(window_, cursor);
        shownCursor_ = cursor;
    }
}

bool EditWindow::InViewport(double x, double y) const {
    return x >= viewport_.x && y >= viewport_.y && x < viewport_.x + viewport_.w && y < viewport_.y + viewport_.h;
}

IPoint2 EditWindow::ViewportPoint(double x, double y) const {
    // Floors the position, then moves the origin to the viewport's corner: (12.7, 40.2) with the
    // viewport at y 18 gives (12, 22).
    return {static_cast<int>(std::floor(x)) - viewport_.x, static_cast<int>(std::floor(y)) - viewport_.y};
}

void EditWindow::OnMouseButton(int button, int action, int mods) {
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);
    const kvhost::HeldKeys keys = KeysOf(mods);
    // A left release reaches mouse_ wherever it happens, once mouse_ holds a press.
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_RELEASE && mouse_.ButtonDown()) {
        mouse_.LeftRelease(ViewportPoint(x, y), keys);
        return;
    }
    if (button == GLFW_MOUSE_BUTTON_MIDDLE && action == GLFW_RELEASE) {
        nav_ = Nav::None;
        return;
    }
    if (action != GLFW_PRESS) return;
    // Focus follows every press: a press over an ImGui window or outside the viewport takes keys
    // away from the viewport.
    const bool overViewport = InViewport(x, y) && !ImGui::GetIO().WantCaptureMouse;
    viewportFocus_ = overViewport;
    if (!overViewport || !Runtime()) return;
    if (button == GLFW_MOUSE_BUTTON_LEFT) mouse_.LeftPress(ViewportPoint(x, y), glfwGetTime(), keys);
    else if (button == GLFW_MOUSE_BUTTON_RIGHT) mouse_.RightPress(ViewportPoint(x, y), keys);
    else if (button == GLFW_MOUSE_BUTTON_MIDDLE && !mouse_.ButtonDown()) {
        // Shift pans, Ctrl zooms and otherwise the view orbits; the start point is kept for the
        // deltas.
        nav_ = keys.shift ? Nav::Pan : keys.ctrl ? Nav::Zoom : Nav::Orbit;
        navX_ = x;
        navY_ = y;
    }
}

void EditWindow::OnCursor(double x, double y) {
    kvhost::EditingRuntime* rt = Runtime();
    if (!rt) return;
    if (nav_ != Nav::None) {
        const float dx = static_cast<float>(x - navX_), dy = static_cast<float>(y - navY_);
        navX_ = x;
        navY_ = y;
        kvhost::ViewportCamera cam = rt->Camera(rt->ActiveViewport());
        if (nav_ == Nav::Orbit) Orbit(cam, dx, dy);
        else if (nav_ == Nav::Pan) Pan(cam, dx, dy);
        else Zoom(cam, std::exp(dy * 0.01f));
        rt->SetCamera(rt->ActiveViewport(), cam);
        rt->RunLoop();
        return;
    }
    const bool overViewport = InViewport(x, y) && !ImGui::GetIO().WantCaptureMouse;
    // The keyboard follows the pointer into the viewport, so that a key works there without a
    // click, which the running tool would take; a press elsewhere takes it away.
    if (overViewport) viewportFocus_ = true;
    // Moves go to mouse_ over the viewport, or anywhere while a button is held, with the keys read
    // at that moment.
    if (mouse_.ButtonDown() || overViewport) mouse_.Move(ViewportPoint(x, y), KeysHeld(window_));
}

void EditWindow::OnScroll(double dy) {
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);
    kvhost::EditingRuntime* rt = Runtime();
    if (!rt || !InViewport(x, y) || ImGui::GetIO().WantCaptureMouse) return;
    kvhost::ViewportCamera cam = rt->Camera(rt->ActiveViewport());
    // One notch up (dy = 1) scales the distance by 0.9, moving closer; one notch down scales it by
    // about 1.11.
    Zoom(cam, static_cast<float>(std::pow(0.9, dy)));
    rt->SetCamera(rt->ActiveViewport(), cam);
    rt->RunLoop();
}

void EditWindow::OnKey(int key, int action, int mods) {
    if (action != GLFW_PRESS) return;
    kvhost::EditingRuntime* rt = Runtime();
    if (!rt) return;
    const kvhost::HeldKeys keys = KeysOf(mods);
    // Escape is offered to mouse_ first, before the focus check.
    if (key == GLFW_KEY_ESCAPE && mouse_.Escape(keys)) return;
    if (!viewportFocus_ || ImGui::GetIO().WantCaptureKeyboard) return;
    // Home frames the active view, as the menu item does, but without the menu's error handling; a
    // failure goes to the callback guard instead.
    if (key == GLFW_KEY_HOME) return FrameAllViews();
    if (const int vk = VirtualKey(key)) rt->Key(vk, keys);
}

}  // namespace kvwindow
