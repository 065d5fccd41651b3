// Steps the chain tools' mouse procedures share: keys held, the face under the mouse, notify and
// redraw, and "Apply to next chains".
#pragma once
#include "sdk/Interface.h"
#include "sdk/Point3.h"
#include "sdk/Viewport.h"

class Kelvane;
struct ChainElement;

// Whether a key (VK_SHIFT, VK_CONTROL, VK_MENU) is held for the message being handled.
bool KeyHeld(int virtKey);
// The face of the modifier's cached mesh under the mouse, or -1; hit gets the point on it in
// object space when a face is hit.
int FaceUnderMouse(Kelvane* mod, ViewExp* vp, IPoint2 m, Point3& hit);
// The modifier tells its dependents that it changed, then the host redraws its viewports.
void NotifyAndRedraw(Kelvane* mod, IObjParam* ip);
void Redraw(IObjParam* ip);
// With "Apply to next chains" on, the element's transform and flags go on to the following chains.
void PropagateElement(Kelvane* mod, const ChainElement* e);
