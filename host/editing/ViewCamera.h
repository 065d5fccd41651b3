// Perspective cameras of the viewports: the world-to-view transform of an eye, target and up, the
// pixel of a view-space point, the world ray through a pixel, and the default framing of a box.
#pragma once
#include "host/editing/EditingRuntime.h"
#include "sdk/Box3.h"
#include "sdk/Viewport.h"

#include <optional>

namespace kvhost {

// False when the eye equals the target or up is parallel to the viewing direction.
bool CameraIsValid(const ViewportCamera& cam);
// World to view: view z = normalize(eye - target), x = normalize(up x z), y = z x x, eye at the origin.
Matrix3 WorldToView(const ViewportCamera& cam);
// The window pixel of a view-space point, truncated toward zero; none when it is not in front of the eye.
std::optional<IPoint2> ProjectViewPoint(const ViewportCamera& cam, const Point3& view);
// The world ray through a (float) window pixel: the exact inverse of the projection.
Ray RayThroughPixel(const ViewportCamera& cam, float sx, float sy);
// 640 x 480, 45 degrees, looking at the box's centre c from c + d (1, -1, 1)/sqrt(3), up (0, 0, 1),
// d = 1.1 r / sin(22.5 degrees) with r the radius of the box's bounding sphere.
ViewportCamera FramingCamera(const Box3& box);

}  // namespace kvhost
