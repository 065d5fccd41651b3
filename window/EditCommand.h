// `kelvane edit`: the interactive window around the editing runtime.
#pragma once
#include <ostream>
#include <string>

namespace kvwindow {

struct EditOptions {
    std::string mesh;        // opened at start when not empty
    std::string script;      // a session script played as window events after the window is up
    std::string screenshot;  // written after the script; the window then closes
    int width = 1100, height = 720;
    std::string pluginPath;  // empty: beside the executable
};

// Runs the window until the user closes it (or until the screenshot is written). Answers the exit
// status: the script's (0, 1 or 2), 1 for no display, a mesh that cannot be opened before a
// screenshot, or a screenshot that cannot be written, 2 for a screenshot naming a file the run
// reads (found before the window opens for the inputs given here). A run whose mesh or script
// fails writes no screenshot. Errors go to err as one line each.
int RunEditWindow(const EditOptions& options, std::ostream& err);

// "WxH" as a window size; false when malformed or outside 200 to 8192 pixels.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace kvwindow
