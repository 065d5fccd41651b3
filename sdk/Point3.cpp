#include "Point3.h"

Point3 Normalize(const Point3& p) {
    // Double precision keeps very large and very small vectors from overflowing or vanishing.
    const double len = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    if (!(len > 0.0) || !std::isfinite(len)) return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(p.x / len), static_cast<float>(p.y / len), static_cast<float>(p.z / len)};
}
