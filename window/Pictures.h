// Pictures the window makes from the plug-in's resources: GL textures of tool-bar images (from
// the image lists' pixels and masks) and GLFW cursors from cursor resources with their hot spots.
#pragma once
#include "sdk/Resources.h"
#include "window/GlFunctions.h"

#include <GLFW/glfw3.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace kvwindow {

// The RGBA bytes of a two-colour cursor, rows from the top: transparent, black and white as its
// masks say, and black where it would invert the screen (a custom cursor cannot invert). All
// transparent when the masks are shorter than the picture.
std::vector<unsigned char> CursorRgba(const CursorResource& cursor);

class Pictures {
public:
    Pictures() = default;
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // A texture of one image of a list, made on first use; 0 when the list has no such image.
    // Textures not used between two calls of EndFrame are freed (their list may be gone).
    GLuint ImageTexture(HIMAGELIST list, int index, int* width, int* height);
    void EndFrame();

    // The cursor for a resource id of the module (null: the arrow).
    GLFWcursor* Cursor(HINSTANCE module, int resourceId);

private:
    struct Texture {
        GLuint id = 0;
        int w = 0, h = 0;
    };
    std::map<std::pair<HIMAGELIST, int>, Texture> textures_;
    std::set<std::pair<HIMAGELIST, int>> used_;
    std::map<std::pair<HINSTANCE, int>, GLFWcursor*> cursors_;
};

}  // namespace kvwindow
