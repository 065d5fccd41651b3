// Projection of world points into the active viewport for the edge hit test, and the update of a
// picked-component list under Alt and Ctrl that edge and face picking share.
#pragma once
#include "sdk/Point3.h"

#include <vector>

// Projects a world point into the host's active viewport with a perspective from its field of
// view. distance (the point's distance from the eye) is always written; false, with the screen
// point untouched, for a point on or behind the eye plane or one whose pixel does not fit an int.
// With clip, a pixel left of 0, above 0, right of the width or below the height also gives false.
bool WorldToScreen(const Point3& world, IPoint2& screen, float& distance, bool clip);

// Alt held: removes index from the list when present. Else Ctrl: removes it when present, appends
// it otherwise. Neither: the list becomes this one index.
void UpdatePickList(std::vector<int>& list, int index);
