// Axis-aligned bounding box of points.
#pragma once
#include "Point3.h"

#include <algorithm>
#include <limits>

class Box3 {
public:
    // Starts inverted, with min at the largest float and max at its negative, so IsEmpty holds and
    // the first added point becomes both corners.
    Point3 pmin{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Point3 pmax{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};

    void Init() { *this = Box3(); }
    bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
    // Grows per axis: adding (1,5,0) and then (3,2,0) gives pmin (1,2,0) and pmax (3,5,0).
    Box3& operator+=(const Point3& p) {
        for (int i = 0; i < 3; ++i) {
            pmin[i] = std::min(pmin[i], p[i]);
            pmax[i] = std::max(pmax[i], p[i]);
        }
        return *this;
    }
    Point3 Min() const { return pmin; }
    Point3 Max() const { return pmax; }
    Point3 Center() const { return (pmin + pmax) * 0.5f; }
    Point3 Width() const { return pmax - pmin; }
};
