// The host's own camera navigation in a viewport: orbit, pan and zoom by mouse motion, and
// "frame all" around a bounding sphere. Pure functions on a camera; no tool ever sees them.
#pragma once
#include "host/editing/EditingRuntime.h"

namespace kvwindow {

// Turns the eye around the target: dx pixels about the world up axis, dy pixels about the
// camera's horizontal axis (kept short of the poles).
void Orbit(kvhost::ViewportCamera& cam, float dxPixels, float dyPixels);
// Moves eye and target together so that the point under the cursor follows it.
void Pan(kvhost::ViewportCamera& cam, float dxPixels, float dyPixels);
// Scales the eye's distance to the target by factor (below 1 moves closer).
void Zoom(kvhost::ViewportCamera& cam, float factor);
// Keeps the viewing direction and puts the sphere (centre, radius) in view with a tenth to spare,
// across the camera's narrower field (its width's or its height's).
void FrameAll(kvhost::ViewportCamera& cam, const Point3& centre, float radius);

}  // namespace kvwindow
