/*
 * Runs the interactive editor. A screenshot run first checks its inputs against the output path.
 * The code then opens a GLFW window with an OpenGL 3.3 core context, sets up ImGui and hands the
 * window to an EditWindow, which GLFW callbacks reach through the window's user pointer while it
 * exists. After the optional mesh and script, the run either writes the screenshot and returns or
 * draws frames until the window is closed. A Session object undoes the set-up on every return
 * path.
 */
#include "window/EditCommand.h"

#include "host/FailureText.h"
#include "host/HostError.h"
#include "host/InputFiles.h"
#include "host/ObjFile.h"
#include "host/PluginModule.h"
#include "host/session/ScriptCommand.h"
#include "window/EditWindow.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace kvwindow {

namespace {

// Only the first GLFW error description is kept; it fills the parentheses of the failure messages
// below.
std::string glfwFailure;

void OnGlfwError(int, const char* description) {
    if (glfwFailure.empty()) glfwFailure = description ? description : "unknown error";
}

EditWindow* Of(GLFWwindow* w) { return static_cast<EditWindow*>(glfwGetWindowUserPointer(w)); }

// The window's input goes to the edit window; ImGui's back end chains to these callbacks. A
// failure inside one is shown in the window, never thrown through the window system.
template <typename F>
void Guarded(GLFWwindow* win, F&& f) {
    EditWindow* e = Of(win);
    // Events that arrive with no EditWindow attached are dropped: before the EditWindow is made,
    // or after it is detached.
    if (!e) return;
    try {
        f(*e);
    } catch (const std::exception& ex) {
        e->ShowMessage(kvhost::FailureText(ex), true);
    }
}

void InstallCallbacks(GLFWwindow* w) {
    // These are captureless lambdas, so each converts to the plain function pointer that GLFW
    // takes.
    glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int b, int a, int m) {
        Guarded(win, [&](EditWindow& e) { e.OnMouseButton(b, a, m); });
    });
    glfwSetCursorPosCallback(w, [](GLFWwindow* win, double x, double y) {
        Guarded(win, [&](EditWindow& e) { e.OnCursor(x, y); });
    });
    glfwSetScrollCallback(w, [](GLFWwindow* win, double, double dy) {
        Guarded(win, [&](EditWindow& e) { e.OnScroll(dy); });
    });
    glfwSetKeyCallback(w, [](GLFWwindow* win, int key, int, int action, int mods) {
        Guarded(win, [&](EditWindow& e) { e.OnKey(key, action, mods); });
    });
}

// Tears down what RunEditWindow set up, in reverse order, however it leaves.
struct Session {
    GLFWwindow* window = nullptr;
    bool imgui = false;
    ~Session() {
        // The ImGui back ends are shut down only when imgui was set, which happens once both are
        // initialised. The window is destroyed before glfwTerminate.
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplGlfw_Shutdown();
            ImGui::DestroyContext();
        }
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }
};

}  // namespace

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    // The text must be digits, one 'x', then digits: for "1100x720" the x is at 4, while "x720",
    // "1100x" and "11x0x7" fail. At most five digits a side keeps atoi within int.
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    if (x > 5 || text.size() - x - 1 > 5) return false;
    width = std::atoi(text.substr(0, x).c_str());
    height = std::atoi(text.substr(x + 1).c_str());
    // Both numbers are written before the range check, so on false they may hold values such as
    // 100 from "100x720".
    return width >= 200 && height >= 200 && width <= 8192 && height <= 8192;
}

int RunEditWindow(const EditOptions& options, std::ostream& err) {
    // A screenshot naming an input given here (the script, the mesh, its material libraries and
    // images) is refused before the window opens. The mesh is read for that now, and opened from
    // what was read.
    std::optional<kvhost::ObjDocument> mesh;
    if (!options.screenshot.empty()) {
        kvhost::InputFiles inputs;
        // The plugin module counts as an input too; an empty path means the default one.
        inputs.AddPlugin(options.pluginPath.empty() ? kvhost::PluginModule::DefaultPath() : options.pluginPath);
        inputs.Add(options.script, "the script");
        try {
            if (!options.mesh.empty()) {
                mesh = kvhost::ReadObj(options.mesh);
                inputs.AddMesh(*mesh, "the mesh");
            }
            inputs.CheckOutput("--screenshot", options.screenshot);
        } catch (const kvhost::HostError& e) {
            err << "kelvane edit: " << e.what() << "\n";
            return 2;
        } catch (const std::exception& e) {
            err << "kelvane edit: " << kvhost::FailureText(e) << "\n";
            return 1;
        }
    }
    glfwSetErrorCallback(OnGlfwError);
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either variable being non-empty is enough. The check runs before glfwInit, so a run without
    // a display reports the unset variable.
    if ((!display || !*display) && (!wayland || !*wayland)) {
        err << "kelvane edit: no display to open a window on (DISPLAY is not set)\n";
        return 1;
    }
    // Session is made before glfwInit, so glfwTerminate runs on every return from here on,
    // including a failed init.
    Session s;
    if (!glfwInit()) {
        err << "kelvane edit: no display to open a window on (" << glfwFailure << ")\n";
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_FALSE);
    s.window = glfwCreateWindow(options.width, options.height, "kelvane edit", nullptr, nullptr);
    if (!s.window) {
        err << "kelvane edit: cannot open an OpenGL 3.3 window (" << glfwFailure << ")\n";
        return 1;
    }
    glfwMakeContextCurrent(s.window);
    // A screenshot run, which draws a few frames and leaves, runs without vertical sync.
    glfwSwapInterval(options.screenshot.empty() ? 1 : 0);
    InstallCallbacks(s.window);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    // The panel's text near the dialogs' own font: about 6 pixels a character, 13 a line. ImGui's
    // built-in font stands in when DejaVu Sans is not installed.
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code noFont;
    if (!std::filesystem::is_regular_file(font, noFont) || !ImGui::GetIO().Fonts->AddFontFromFileTTF(font, 12.0f))
        ImGui::GetIO().Fonts->AddFontDefault();
    ImGui::StyleColorsDark();
    // Passing true makes the back end chain to the callbacks already set, which is why
    // InstallCallbacks runs first.
    ImGui_ImplGlfw_InitForOpenGL(s.window, true);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    s.imgui = true;

    int status = 0;
    {
        // The EditWindow lives in this block, so it is detached and destroyed before Session tears
        // ImGui and GLFW down.
        EditWindow edit(s.window, options);
        glfwSetWindowUserPointer(s.window, &edit);
        // This frame puts the layout and camera sizes in place before the first command runs.
        edit.Frame();
        if (!options.mesh.empty()) {
            kvhost::ScriptCommand load;
            load.name = "load";
            load.path = options.mesh;
            if (mesh) edit.Runner().TakeMesh(std::move(*mesh));
            try {
                edit.Run(load);
            } catch (const std::exception& e) {
                err << "kelvane edit: " << kvhost::FailureText(e) << "\n";
                status = 1;
            }
        }
        if (status == 0 && !options.script.empty()) {
            edit.Frame();
            status = edit.PlayScript(options.script, err);
        }
        if (!options.screenshot.empty()) {
            // A run that failed writes no picture, nor one over a file the script has read. Two
            // frames: the first lays the panel out, the second is the picture.
            if (status == 0) {
                try {
                    // The output is checked again after the script, since the script's own reads
                    // are now among the runner's inputs.
                    edit.Runner().Inputs().CheckOutput("--screenshot", options.screenshot);
                    edit.Frame();
                    edit.Frame(options.screenshot);
                } catch (const kvhost::HostError& e) {
                    err << "kelvane edit: " << e.what() << "\n";
                    status = e.kind == kvhost::HostError::Usage ? 2 : 1;
                } catch (const std::exception& e) {
                    err << "kelvane edit: " << kvhost::FailureText(e) << "\n";
                    status = 1;
                }
            }
        } else {
            while (!glfwWindowShouldClose(s.window)) {
                // The loop waits at most 0.1 s for events, so an idle window is still redrawn
                // about ten times a second.
                glfwWaitEventsTimeout(0.1);
                try {
                    edit.Frame();
                } catch (const std::exception& e) {
                    // A failed frame is shown in the status line, and the loop goes on.
                    edit.ShowMessage(kvhost::FailureText(e), true);
                }
            }
        }
        // The window is detached before the EditWindow is destroyed, so callbacks during teardown
        // find nothing and return.
        glfwSetWindowUserPointer(s.window, nullptr);
    }
    return status;
}

}  // namespace kvwindow
