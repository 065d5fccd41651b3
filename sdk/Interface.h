// The host's core interface as plug-ins reach it through GetCOREInterface, and the interface
// handed to objects while they are open for editing. A host installs its own; until then a basic
// one answers: time 0, an action manager, no command modes, no viewports.
#pragma once
#include "Actions.h"
#include "Interval.h"

class CommandMode;
class ViewExp;
class ClassDesc2;
class ReferenceMaker;
class ReferenceTarget;

// RedrawViews flags.
enum : DWORD { REDRAW_BEGIN = 1, REDRAW_INTERACTIVE = 2, REDRAW_END = 4, REDRAW_NORMAL = 8 };

class Interface {
public:
    virtual ~Interface() = default;
    virtual TimeValue GetTime() = 0;
    virtual IActionManager* GetActionManager() = 0;

    // Command modes: the current one; pushing exits the current mode and enters the new one;
    // DeleteMode takes a mode out wherever it stands (exiting it when current); PopCommandMode
    // pops the top unless it is the host's base mode.
    virtual CommandMode* GetCommandMode() { return nullptr; }
    virtual void PushCommandMode(CommandMode*) {}
    virtual void PopCommandMode() {}
    virtual void DeleteMode(CommandMode*) {}

    // Viewports: the one of a window (given back with ReleaseViewport), the active one.
    virtual ViewExp* GetViewport(HWND) { return nullptr; }
    virtual void ReleaseViewport(ViewExp*) {}
    virtual ViewExp* GetActiveViewport() { return nullptr; }
    virtual void RedrawViews(TimeValue, DWORD = REDRAW_NORMAL, ReferenceTarget* = nullptr) {}
    // The angle (radians) snapped to the host's angle-snap increment when angle snap is on.
    virtual float SnapAngle(float angle, BOOL fastSnap = TRUE, BOOL forceSnap = FALSE) {
        (void)fastSnap, (void)forceSnap;
        return angle;
    }

    // The modify panel: opens the rollouts of every auto-UI block descriptor of cd for obj, and
    // closes them (ClassDesc2::BeginEditParams and EndEditParams come here).
    virtual void OpenParamMaps(ClassDesc2*, ReferenceMaker*, ULONG) {}
    virtual void CloseParamMaps(ClassDesc2*, ReferenceMaker*, ULONG) {}
};

// The interface handed to objects while they are open for editing.
class IObjParam : public Interface {};

Interface* GetCOREInterface();
// Installs the host's interface (null restores the basic one).
void SetCOREInterface(Interface* ip);
