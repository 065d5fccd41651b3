// The drag record of the tools that drag on a face's mapping frame: what lay under the cursor at
// the last free move and the screen directions of the frame's axes.
#pragma once
#include "sdk/Point3.h"

class Kelvane;
struct FaceFrame;
struct ChainElement;

struct FrameDrag {
    bool active = false;
    Point3 originWorld{0.0f, 0.0f, 0.0f};
    Point3 otherWorld{0.0f, 0.0f, 0.0f};
    Point3 centroidWorld{0.0f, 0.0f, 0.0f};
    IPoint2 startMouse{0, 0};
    Point3 hitLocal{0.0f, 0.0f, 0.0f};
    Kelvane* mod = nullptr;
    FaceFrame* frame = nullptr;
    ChainElement* element = nullptr;
    Point3 screenAxisX{0.0f, 0.0f, 0.0f};
    Point3 screenAxisY{0.0f, 0.0f, 0.0f};

    // Forgets the drag: inactive, and no modifier, frame or element; the other fields stay.
    void Clear() {
        active = false;
        mod = nullptr;
        frame = nullptr;
        element = nullptr;
    }
};
