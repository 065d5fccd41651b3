// The dotted rubber band of the chain drawing tools, drawn in XOR over a viewport window.
#pragma once
#include "sdk/Point3.h"
#include "sdk/WinTypes.h"

// Draws one dotted line from one screen point of the viewport window to another, inverting what
// lies under it: drawing the same line again erases it.
void DrawXORLine(HWND hwnd, IPoint2 from, IPoint2 to);
