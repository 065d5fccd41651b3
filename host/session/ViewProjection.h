// A viewport camera's projection in double precision for pictures: world points to window
// pixels by the host's camera formulas, without truncation, and their depth.
#pragma once
#include "host/editing/EditingRuntime.h"

#include <optional>

namespace kvhost {

struct ScreenPoint {
    double x = 0, y = 0;
    double depth = 0;  // distance in front of the eye along the view direction
};

class ViewProjection {
public:
    explicit ViewProjection(const ViewportCamera& camera);
    // The pixel of a world point, or none when it is not in front of the eye or its pixel is not
    // finite.
    std::optional<ScreenPoint> Project(const Point3& world) const;
    // The cosine between the viewing direction at p and a unit normal (positive: facing the eye).
    double Facing(const Point3& p, const Point3& normal) const;

private:
    double eye_[3], x_[3], y_[3], z_[3];
    double k_, w_, h_;
};

}  // namespace kvhost
