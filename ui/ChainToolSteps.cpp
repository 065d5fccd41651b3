// Steps the chain tools' mouse procedures share.
#include "ui/ChainToolSteps.h"

#include "engine/Kelvane.h"
#include "sdk/Windows.h"

// GetKeyState sets the high bit of its SHORT result while the key is down, so a negative value
// means held.
bool KeyHeld(int virtKey) { return GetKeyState(virtKey) < 0; }

int FaceUnderMouse(Kelvane* mod, ViewExp* vp, IPoint2 m, Point3& hit) {
    // A missing modifier or viewport counts as no face hit, and hit is left untouched.
    if (!mod || !vp) return -1;
    return mod->HitTestFace(&mod->cachedMesh, vp, m, hit);
}

void NotifyAndRedraw(Kelvane* mod, IObjParam* ip) {
    mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    Redraw(ip);
}

void Redraw(IObjParam* ip) { ip->RedrawViews(ip->GetTime(), REDRAW_NORMAL); }

void PropagateElement(Kelvane* mod, const ChainElement* e) {
    // Nothing happens for a null element or when changeMap is off.
    if (e && mod->changeMap) mod->chains.PropagateTransform(e, 0);
}
