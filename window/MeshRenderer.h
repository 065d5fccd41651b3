// The viewport's picture of the evaluated mesh in OpenGL 3.3: faces shaded and textured with a
// checker through a map channel (grey where a face has no coordinates), selected faces tinted, the
// edges on top; and the XOR overlay's segments drawn dotted, inverting what is under them.
#pragma once
#include "host/editing/EditingRuntime.h"
#include "window/GlFunctions.h"

#include <vector>

namespace kvwindow {

// A viewport's place in the window's framebuffer: top-left corner and size in pixels, y down.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class MeshRenderer {
public:
    MeshRenderer();
    ~MeshRenderer();
    MeshRenderer(const MeshRenderer&) = delete;
    MeshRenderer& operator=(const MeshRenderer&) = delete;

    // Takes the mesh's faces and edges (object space, through tm) with coordinates of channel.
    void Upload(const MNMesh& mesh, const Matrix3& tm, int channel);
    void Clear();
    // Bounding sphere of what was uploaded (radius 0 when empty).
    Point3 Centre() const { return centre_; }
    float Radius() const { return radius_; }

    // Draws the mesh through the camera into rect of a framebuffer framebufferHeight pixels tall.
    void Draw(const kvhost::ViewportCamera& cam, PixelRect rect, int framebufferHeight);
    // Draws the overlay's segments (viewport pixels) dotted with XOR.
    void DrawOverlay(const std::vector<XorSegment>& segments, PixelRect rect, int framebufferHeight);

private:
    GLuint faceProgram_ = 0, lineProgram_ = 0, overlayProgram_ = 0;
    GLuint faceVao_ = 0, faceVbo_ = 0, edgeVao_ = 0, edgeVbo_ = 0, overlayVao_ = 0, overlayVbo_ = 0;
    int faceVertices_ = 0, edgeVertices_ = 0;
    Point3 centre_;
    float radius_ = 0.0f;
};

}  // namespace kvwindow
