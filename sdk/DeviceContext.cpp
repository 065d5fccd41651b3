// Device contexts of windows with a raster operation, a pen and a current position; lines drawn
// with the XOR operation toggle in their window's overlay.
#include "Gdi.h"

#include "GdiObjects.h"
#include "Windows.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// Starts with the copy pen, opaque background, the black stock pen and position (0, 0), as GetDC
// sets them.
struct Dc {
    HWND wnd = nullptr;
    int rop = R2_COPYPEN;
    int bkMode = OPAQUE;
    HGDIOBJ pen = nullptr;
    int x = 0, y = 0;
};

// Handles count up from 0x90000 and are never reused. Overlays are keyed by window and outlive
// ReleaseDC, so a segment drawn through one context is erased by drawing it through another on the
// same window.
struct Registry {
    std::uintptr_t next = 0x90000;
    std::map<std::uintptr_t, Dc> dcs;
    std::map<std::uintptr_t, std::vector<XorSegment>> overlays;
};

Registry& Reg() {
    static Registry r;
    return r;
}

std::uintptr_t Key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

Dc* Find(HDC dc) {
    auto& d = Reg().dcs;
    auto it = d.find(Key(dc));
    // A context of a closed window draws nothing.
    return it == d.end() || !IsWindow(it->second.wnd) ? nullptr : &it->second;
}

// Ignores direction: (0, 0)-(5, 5) matches (5, 5)-(0, 0).
bool SameSegment(const XorSegment& s, int x0, int y0, int x1, int y1) {
    return (s.x0 == x0 && s.y0 == y0 && s.x1 == x1 && s.y1 == y1) ||
           (s.x0 == x1 && s.y0 == y1 && s.x1 == x0 && s.y1 == y0);
}

}  // namespace

HDC GetDC(HWND wnd) {
    if (!IsWindow(wnd)) return nullptr;
    Registry& r = Reg();
    const std::uintptr_t id = r.next++;
    r.dcs[id] = Dc{wnd, R2_COPYPEN, OPAQUE, GetStockObject(BLACK_PEN), 0, 0};
    return reinterpret_cast<HDC>(id);
}

// The window argument is ignored. Answers 1 only when the handle was live.
int ReleaseDC(HWND, HDC dc) { return Reg().dcs.erase(Key(dc)) ? 1 : 0; }

int SetROP2(HDC dc, int rop) {
    Dc* d = Find(dc);
    if (!d) return 0;
    const int before = d->rop;
    d->rop = rop;
    return before;
}

int SetBkMode(HDC dc, int mode) {
    Dc* d = Find(dc);
    if (!d) return 0;
    const int before = d->bkMode;
    d->bkMode = mode;
    return before;
}

// Only pens can be selected. Any other object answers null and keeps the current pen.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    Dc* d = Find(dc);
    if (!d || !PenOfHandle(obj, nullptr, nullptr)) return nullptr;
    HGDIOBJ before = d->pen;
    d->pen = obj;
    return before;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    Dc* d = Find(dc);
    if (!d) return FALSE;
    if (previous) *previous = POINT{d->x, d->y};
    d->x = x;
    d->y = y;
    return TRUE;
}

// The segment's colour and style are taken from the pen when it is drawn. If the pen has been
// deleted, the defaults stay: solid, colour 0. With any other operation nothing is recorded, but
// the position still moves.
BOOL LineTo(HDC dc, int x, int y) {
    Dc* d = Find(dc);
    if (!d) return FALSE;
    if (d->rop == R2_XORPEN) {
        int style = PS_SOLID;
        COLORREF color = 0;
        PenOfHandle(d->pen, &style, &color);
        auto& segs = Reg().overlays[Key(d->wnd)];
        auto it = std::find_if(segs.begin(), segs.end(),
                               [&](const XorSegment& s) { return SameSegment(s, d->x, d->y, x, y); });
        // Drawing a segment that is on screen again erases it.
        if (it != segs.end()) segs.erase(it);
        else segs.push_back(XorSegment{d->x, d->y, x, y, color, style});
    }
    d->x = x;
    d->y = y;
    return TRUE;
}

// Answers a copy, so later drawing does not change it.
std::vector<XorSegment> GetXorOverlay(HWND wnd) {
    if (!IsWindow(wnd)) return {};
    const auto& o = Reg().overlays;
    auto it = o.find(Key(wnd));
    return it == o.end() ? std::vector<XorSegment>() : it->second;
}

// Works on a closed window's overlay too.
void ClearXorOverlay(HWND wnd) { Reg().overlays.erase(Key(wnd)); }
