// The dotted rubber band of the chain drawing tools, drawn in XOR over a viewport window.
#include "ui/XorLine.h"

#include "sdk/Gdi.h"

void DrawXORLine(HWND hwnd, IPoint2 from, IPoint2 to) {
    // A line between one point and itself covers no pixel: inverting nothing leaves the screen as
    // it is.
    if (from.x == to.x && from.y == to.y) return;
    HDC dc = GetDC(hwnd);
    SetROP2(dc, R2_XORPEN);
    SetBkMode(dc, TRANSPARENT);
    HPEN pen = CreatePen(PS_DOT, 0, ComputeViewportXORDrawColor());
    SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    ReleaseDC(hwnd, dc);
}
