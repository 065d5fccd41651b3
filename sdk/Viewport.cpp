#include "Viewport.h"

Point3 GetUIColor(int which) {
    // This host's colour for sub-object guides; every other slot is white.
    if (which == 25) return Point3(1.0f, 0.5f, 0.0f);
    return Point3(1.0f, 1.0f, 1.0f);
}
