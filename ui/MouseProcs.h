// The mouse procedures of the fifteen viewport tools, by family: plain picks, Get UV, frame drags
// and chain drawing. Each answers the frame every tool shares; its own mouse work is its proc.
#pragma once
#include "chains/ChainList.h"
#include "sdk/CommandMode.h"
#include "sdk/Interface.h"
#include "ui/FrameDrag.h"

class Kelvane;

// What every tool's procedure holds: the modifier being edited and the host interface.
class ToolMouseProc : public MouseCallBack {
public:
    ToolMouseProc(Kelvane* m, IObjParam* i) : mod(m), ip(i) {}
    Kelvane* mod;
    IObjParam* ip;
};

// Plain pick tools.
class PickEdgeMouseProc : public ToolMouseProc {
public:
    using ToolMouseProc::ToolMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
};

class PickFaceMouseProc : public ToolMouseProc {
public:
    using ToolMouseProc::ToolMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
};

class GetUVMouseProc : public ToolMouseProc {
public:
    using ToolMouseProc::ToolMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
    int currentFace = -1;  // the face last clicked
    int forcedEdge = -1;   // the edge picked with Ctrl
};

// Tools that drag on a face's mapping frame; destroying one forgets its drag.
class FrameDragMouseProc : public ToolMouseProc {
public:
    using ToolMouseProc::ToolMouseProc;
    ~FrameDragMouseProc() override { drag.Clear(); }
    FrameDrag drag;
};

class MoveMouseProc : public FrameDragMouseProc {
public:
    using FrameDragMouseProc::FrameDragMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
    Point3 startOffset;  // "UOffset", "VOffset" at the drag's start
};

class RotateMouseProc : public FrameDragMouseProc {
public:
    using FrameDragMouseProc::FrameDragMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
    float startAngle = 0.0f;  // "Angle" in degrees at the drag's start
};

class ScaleMouseProc : public FrameDragMouseProc {
public:
    using FrameDragMouseProc::FrameDragMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
    float startWidth = 0.0f, startHeight = 0.0f, startKProp = 0.0f;
};

// The chain drag tools edit the first chain element on the dragged frame's face. Every move
// re-evaluates the modifier, so the element is re-found by that face before each use.
class ChainDragMouseProc : public FrameDragMouseProc {
public:
    using FrameDragMouseProc::FrameDragMouseProc;
    // The drag's element when it is still the first element on its face, else null.
    ChainElement* Element() const;
    // Arms the drag at the mouse point; true when it found an element.
    bool Arm(ViewExp* vp, IPoint2 m);
    int elementFace = -1;  // the face of the drag's element, -1 when none
};

class ChainMoveMouseProc : public ChainDragMouseProc {
public:
    using ChainDragMouseProc::ChainDragMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
    Point3 startOffset{0.0f, 0.0f, 0.0f};  // the element's offset at the drag's start
};

class ChainScaleMouseProc : public ChainDragMouseProc {
public:
    using ChainDragMouseProc::ChainDragMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
    Point3 startScale{1.0f, 1.0f, 1.0f};  // the element's scale at the drag's start
};

class ChainRotateMouseProc : public ChainDragMouseProc {
public:
    using ChainDragMouseProc::ChainDragMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
    float startAngle = 0.0f;  // the element's angle (radians) at the drag's start
};

class ChainFlipMouseProc : public FrameDragMouseProc {
public:
    using FrameDragMouseProc::FrameDragMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
};

class ChainPointMouseProc : public FrameDragMouseProc {
public:
    using FrameDragMouseProc::FrameDragMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
};

// Tools that pick faces one after another into a temporary chain, which owns its elements
// until they are stored.
class ChainDrawMouseProc : public ToolMouseProc {
public:
    using ToolMouseProc::ToolMouseProc;
    IPoint2 anchor{0, 0};     // the last accepted click: start of the rubber band
    IPoint2 lastMouse{0, 0};  // end of the rubber band now on screen
    Chain tempChain;
};

class ChainMouseProc : public ChainDrawMouseProc {
public:
    using ChainDrawMouseProc::ChainDrawMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
};

class ChainSelectMouseProc : public ChainDrawMouseProc {
public:
    using ChainDrawMouseProc::ChainDrawMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
};

class ChainCutMouseProc : public ChainDrawMouseProc {
public:
    using ChainDrawMouseProc::ChainDrawMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
};

class ChainJoinMouseProc : public ChainDrawMouseProc {
public:
    using ChainDrawMouseProc::ChainDrawMouseProc;
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;
};
