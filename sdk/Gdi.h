// Pictures and drawing on windows: cursors and bitmaps from a module's resources, image lists of
// the common controls, and device contexts with pens for lines drawn over a viewport. Lines drawn
// with the XOR raster operation form an overlay on their window: drawing the same segment again
// erases it, and the host clears the overlay when it redraws the window.
#pragma once
#include "WinTypes.h"

#include <cstdint>
#include <vector>

// Cursors. A module's cursor by resource id, or the system arrow with a null module and IDC_ARROW.
LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
HCURSOR LoadCursor(HINSTANCE module, LPCSTR name);
// Shows the cursor and answers the one shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The resource id a cursor was loaded from: -1 for the arrow, 0 for none or a stale handle.
int CursorResourceId(HCURSOR cursor);

// Bitmaps, each a copy of a module's bitmap resource, freed by DeleteObject.
HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name);
BOOL DeleteObject(HGDIOBJ obj);
inline BOOL DeleteObject(HBITMAP bmp) { return DeleteObject(reinterpret_cast<HGDIOBJ>(bmp)); }
// Size of a bitmap; false for a stale handle.
bool GetBitmapSize(HBITMAP bmp, int* width, int* height);

// Image lists (ILC_* flags): images of one size; a strip of images with its mask is cut into
// images of the list's width.
enum : UINT { ILC_MASK = 0x1, ILC_COLOR24 = 0x18 };
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the images of a bitmap strip (and its one-bit mask, which may be null); answers the index
// of the first image added, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Live image lists, for tests and the host's drawing.
int ImageListsAlive();
// One image of a list as 0xAARRGGBB pixels, row by row from the top (alpha 0 where masked out);
// empty when the list or the index does not exist.
std::vector<std::uint32_t> ImageList_GetPixels(HIMAGELIST list, int index);

// Device contexts and pens.
enum : int { R2_XORPEN = 7, R2_COPYPEN = 13 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2 };
enum : int { WHITE_PEN = 6, BLACK_PEN = 7 };
HDC GetDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
int SetROP2(HDC dc, int rop);
int SetBkMode(HDC dc, int mode);
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ GetStockObject(int which);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// Draws from the current position to (x, y) with the selected pen; with R2_XORPEN the segment
// toggles in the window's overlay.
BOOL LineTo(HDC dc, int x, int y);

// The colour the host draws XOR lines over its viewports with.
COLORREF ComputeViewportXORDrawColor();

// The XOR segments now on a window, each {x0, y0, x1, y1}, and the host's clearing of them.
struct XorSegment {
    int x0, y0, x1, y1;
    COLORREF color;
    int style;
};
std::vector<XorSegment> GetXorOverlay(HWND wnd);
void ClearXorOverlay(HWND wnd);
