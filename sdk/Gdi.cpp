// Cursors (module resources and the arrow), bitmaps copied from module resources, and pens:
// each a handle in a registry, so a deleted or unknown handle finds nothing.
#include "Gdi.h"

#include "GdiObjects.h"
#include "Resources.h"

#include <cstdint>
#include <map>

namespace {

// CreatePen drops the width, so only style and colour are kept.
struct Pen {
    int style = PS_SOLID;
    COLORREF color = 0;
};

// One counter serves cursors, bitmaps and pens, so handles of different kinds never collide;
// DeleteObject relies on this when it tries the bitmap map first.
struct Registry {
    std::uintptr_t next = 0x50000;
    std::map<std::uintptr_t, int> cursors;  // handle -> resource id (-1 the arrow)
    std::map<std::pair<std::uintptr_t, int>, std::uintptr_t> loadedCursors;
    std::uintptr_t arrow = 0;
    std::uintptr_t current = 0;
    std::map<std::uintptr_t, BitmapResource> bitmaps;
    std::map<std::uintptr_t, Pen> pens;
    std::uintptr_t whitePen = 0, blackPen = 0;
};

// The first call creates the arrow, which becomes the current cursor, and the white and black
// stock pens, taking 0x50000, 0x50001 and 0x50002. Because arrow is then nonzero, this runs only
// once.
Registry& Reg() {
    static Registry r;
    if (!r.arrow) {
        r.arrow = r.next++;
        r.cursors[r.arrow] = -1;
        r.current = r.arrow;
        r.whitePen = r.next++;
        r.pens[r.whitePen] = Pen{PS_SOLID, RGB(255, 255, 255)};
        r.blackPen = r.next++;
        r.pens[r.blackPen] = Pen{PS_SOLID, RGB(0, 0, 0)};
    }
    return r;
}

std::uintptr_t Key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

// A string name gives -1, which no lookup accepts.
int ResourceNumber(LPCSTR name) {
    return IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<std::uintptr_t>(name)) : -1;
}

}  // namespace

// With a null module only IDC_ARROW is answered. Otherwise the name must be a number with a cursor
// resource in that module.
HCURSOR LoadCursor(HINSTANCE module, LPCSTR name) {
    Registry& r = Reg();
    const int id = ResourceNumber(name);
    if (!module) return id == ResourceNumber(IDC_ARROW) ? reinterpret_cast<HCURSOR>(r.arrow) : nullptr;
    if (id < 0 || !FindCursorResource(module, id)) return nullptr;
    // A module's cursor is loaded once; later loads answer the same handle.
    auto& slot = r.loadedCursors[{Key(module), id}];
    if (!slot) {
        slot = r.next++;
        r.cursors[slot] = id;
    }
    return reinterpret_cast<HCURSOR>(slot);
}

// A null cursor is accepted and makes the current cursor 0. An unknown handle leaves the current
// cursor as it is, yet the previous one is still answered.
HCURSOR SetCursor(HCURSOR cursor) {
    Registry& r = Reg();
    const std::uintptr_t before = r.current;
    if (!cursor || r.cursors.count(Key(cursor))) r.current = Key(cursor);
    return reinterpret_cast<HCURSOR>(before);
}

HCURSOR GetCursor() { return reinterpret_cast<HCURSOR>(Reg().current); }

int CursorResourceId(HCURSOR cursor) {
    const auto& c = Reg().cursors;
    auto it = c.find(Key(cursor));
    return it == c.end() ? 0 : it->second;
}

// Unlike cursors, each load makes a new copy with its own handle, so two loads of one resource are
// two bitmaps, each to be deleted.
HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) {
    const int id = ResourceNumber(name);
    const BitmapResource* res = id < 0 ? nullptr : FindBitmapResource(module, id);
    if (!res) return nullptr;
    Registry& r = Reg();
    const std::uintptr_t h = r.next++;
    r.bitmaps[h] = *res;
    return reinterpret_cast<HBITMAP>(h);
}

// Cursors are never removed here and answer FALSE, as do unknown handles.
BOOL DeleteObject(HGDIOBJ obj) {
    Registry& r = Reg();
    const std::uintptr_t k = Key(obj);
    if (r.bitmaps.erase(k)) return TRUE;
    // Stock pens are never deleted.
    if (k == r.whitePen || k == r.blackPen) return FALSE;
    return r.pens.erase(k) ? TRUE : FALSE;
}

bool GetBitmapSize(HBITMAP bmp, int* width, int* height) {
    const BitmapResource* b = BitmapOfHandle(bmp);
    if (!b) return false;
    if (width) *width = b->width;
    if (height) *height = b->height;
    return true;
}

const BitmapResource* BitmapOfHandle(HBITMAP bmp) {
    const auto& b = Reg().bitmaps;
    auto it = b.find(Key(bmp));
    return it == b.end() ? nullptr : &it->second;
}

HPEN CreatePen(int style, int, COLORREF color) {
    Registry& r = Reg();
    const std::uintptr_t h = r.next++;
    r.pens[h] = Pen{style, color};
    return reinterpret_cast<HPEN>(h);
}

// Any other stock object answers null.
HGDIOBJ GetStockObject(int which) {
    Registry& r = Reg();
    if (which == WHITE_PEN) return reinterpret_cast<HGDIOBJ>(r.whitePen);
    if (which == BLACK_PEN) return reinterpret_cast<HGDIOBJ>(r.blackPen);
    return nullptr;
}

bool PenOfHandle(HGDIOBJ pen, int* style, COLORREF* color) {
    const auto& p = Reg().pens;
    auto it = p.find(Key(pen));
    if (it == p.end()) return false;
    if (style) *style = it->second.style;
    if (color) *color = it->second.color;
    return true;
}

// Always white, whatever the viewport.
COLORREF ComputeViewportXORDrawColor() { return RGB(255, 255, 255); }
