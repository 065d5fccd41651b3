// The `snapshot` picture: a viewport as an SVG drawing, the mesh's faces far to near with a
// checker through their texture coordinates, their edges, then the display and the XOR overlay.
#pragma once
#include "host/editing/EditingRuntime.h"

#include <string>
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

// The SVG text of the picture.
std::string BuildSnapshotSvg(const SnapshotScene& scene);

}  // namespace kvhost
