// The host's UVW mapper. Only the planar type is provided: p' = p * tm, u0 = 0.5 + 0.5 p'.x,
// v0 = 0.5 + 0.5 p'.y, a flip mirrors (u0 -> 1 - u0), then u = u0 * utile, v = v0 * vtile, w = 0.
#pragma once
#include "Matrix3.h"

enum { MAP_PLANAR = 0 };

class UVWMapper {
public:
    int type = MAP_PLANAR;
    int cap = 0;
    float utile = 1.0f, vtile = 1.0f, wtile = 1.0f;
    int uflip = 0, vflip = 0, wflip = 0;
    Matrix3 tm;

    UVWMapper() = default;
    UVWMapper(int mapType, const Matrix3& transform, int capped = 0, float uTile = 1.0f, float vTile = 1.0f,
              float wTile = 1.0f, int uFlip = 0, int vFlip = 0, int wFlip = 0)
        : type(mapType), cap(capped), utile(uTile), vtile(vTile), wtile(wTile), uflip(uFlip), vflip(vFlip),
          wflip(wFlip), tm(transform) {}

    UVVert MapPoint(const Point3& p) const {
        const Point3 q = p * tm;
        float u = 0.5f + 0.5f * q.x;
        float v = 0.5f + 0.5f * q.y;
        if (uflip) u = 1.0f - u;
        if (vflip) v = 1.0f - v;
        return {u * utile, v * vtile, 0.0f};
    }
};
