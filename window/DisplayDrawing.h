// The modifier's display in the window: the polylines and markers the runtime's graphics window
// recorded at the last redraw, projected through the viewport's camera onto an ImGui draw list.
#pragma once
#include "host/editing/EditingRuntime.h"
#include "window/MeshRenderer.h"

#include <imgui.h>

#include <vector>

namespace kvwindow {

void DrawDisplayItems(ImDrawList& list, const std::vector<kvhost::DisplayItem>& items,
                      const kvhost::ViewportCamera& cam, PixelRect rect);

}  // namespace kvwindow
