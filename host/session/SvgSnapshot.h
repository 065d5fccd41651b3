// The `snapshot` picture: a viewport as an SVG drawing, the mesh's faces far to near with a
// checker through their texture coordinates, their edges, then the display and the XOR overlay.
#pragma once
#include "host/editing/EditingRuntime.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvhost {

struct SnapshotScene {
    ViewportCamera camera;
    const MNMesh* mesh = nullptr;  // the evaluated mesh, in object space
    Matrix3 nodeTM;                // object to world
    int channel = 1;               // the map channel whose coordinates carry the checker
    std::vector<DisplayItem> display;
    std::vector<XorSegment> overlay;
};

// Takes the text of a picture piece by piece, in order.
using SnapshotSink = std::function<void(std::string_view)>;

// Hands the SVG text of the picture to sink as it is produced, in pieces of about 64 KiB: beside
// the mesh, only the faces' far-to-near order is held (the faces are gone through twice, once for
// the checker's patterns and once for the drawing).
void WriteSnapshotSvg(const SnapshotScene& scene, const SnapshotSink& sink);

// The SVG text of the picture, whole.
std::string BuildSnapshotSvg(const SnapshotScene& scene);

}  // namespace kvhost
