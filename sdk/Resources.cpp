// Module resources by handle: strings, accelerator tables, dialog templates, cursors and bitmaps,
// and the pixels of a bitmap resource.
#include "Resources.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Module and accelerator handles are both drawn from the single counter next, so a handle value
// never names both a module and a table.
struct Registry {
    std::map<std::uintptr_t, const ModuleResources*> modules;
    std::map<std::uintptr_t, std::vector<ACCEL>> accels;
    std::uintptr_t next = 0x1000;
    int commonInits = 0;
    int customInits = 0;
};

Registry& Reg() {
    // A function-local static is constructed on first use, so registration works even when called
    // during other static initialisation.
    static Registry r;
    return r;
}

std::uintptr_t Key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

}  // namespace

HINSTANCE RegisterModuleResources(const ModuleResources* res) {
    Registry& r = Reg();
    // Each call issues a new handle, even for a table that was already registered. Handles are not
    // reused after unregistering.
    const std::uintptr_t id = r.next++;
    r.modules[id] = res;
    return reinterpret_cast<HINSTANCE>(id);
}

void UnregisterModuleResources(HINSTANCE module) { Reg().modules.erase(Key(module)); }

const ModuleResources* FindModuleResources(HINSTANCE module) {
    const auto& m = Reg().modules;
    auto it = m.find(Key(module));
    return it == m.end() ? nullptr : it->second;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buf, int max) {
    const ModuleResources* res = FindModuleResources(module);
    // With no usable buffer nothing is written. A missing string id writes an empty string.
    if (!res || !buf || max <= 0) return 0;
    auto it = res->strings.find(id);
    if (it == res->strings.end()) {
        buf[0] = '\0';
        return 0;
    }
    // Truncates to fit the terminator: "Hello" with max 4 copies "Hel" and returns 3.
    const int n = static_cast<int>(std::min<size_t>(it->second.size(), static_cast<size_t>(max - 1)));
    std::memcpy(buf, it->second.data(), n);
    buf[n] = '\0';
    return n;
}

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name) {
    const ModuleResources* res = FindModuleResources(module);
    // Only integer resource ids are looked up; a named table gives null.
    if (!res || !IS_INTRESOURCE(name)) return nullptr;
    auto it = res->accelerators.find(static_cast<int>(reinterpret_cast<std::uintptr_t>(name)));
    if (it == res->accelerators.end()) return nullptr;
    Registry& r = Reg();
    // Each load stores a separate copy under a new handle, so two loads of one table need two
    // DestroyAcceleratorTable calls.
    const std::uintptr_t id = r.next++;
    r.accels[id] = it->second;
    return reinterpret_cast<HACCEL>(id);
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int n) {
    const auto& a = Reg().accels;
    auto it = a.find(Key(table));
    if (it == a.end()) return 0;
    const int count = static_cast<int>(it->second.size());
    // With a null out, n is ignored and the table size is returned.
    if (!out) return count;
    // Copies min(n, count): a table of 5 with n 3 copies and returns 3.
    const int k = std::min(n, count);
    for (int i = 0; i < k; ++i) out[i] = it->second[i];
    return k;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return Reg().accels.erase(Key(table)) ? TRUE : FALSE; }

void InitCommonControls() { ++Reg().commonInits; }
void InitCustomControls(HINSTANCE) { ++Reg().customInits; }
int CommonControlsInitCount() { return Reg().commonInits; }
int CustomControlsInitCount() { return Reg().customInits; }

namespace {
template <class T>
const T* Lookup(HINSTANCE module, const std::map<int, T> ModuleResources::*table, int id) {
    const ModuleResources* res = FindModuleResources(module);
    if (!res) return nullptr;
    auto it = (res->*table).find(id);
    return it == (res->*table).end() ? nullptr : &it->second;
}
}  // namespace

const DialogTemplate* FindDialogTemplate(HINSTANCE module, int id) { return Lookup(module, &ModuleResources::dialogs, id); }
const CursorResource* FindCursorResource(HINSTANCE module, int id) { return Lookup(module, &ModuleResources::cursors, id); }
const BitmapResource* FindBitmapResource(HINSTANCE module, int id) { return Lookup(module, &ModuleResources::bitmaps, id); }

DWORD BitmapPixel(const BitmapResource& bmp, int x, int y) {
    // Pixels outside the bitmap read as black.
    if (x < 0 || y < 0 || x >= bmp.width || y >= bmp.height) return 0;
    // Row-major index computed in size_t: width 10, x 3, y 2 gives 23.
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(bmp.width) + static_cast<size_t>(x);
    switch (bmp.bitsPerPixel) {
    case 1:
        // Any nonzero byte is white, and bits too short reads as black.
        return i < bmp.bits.size() && bmp.bits[i] ? 0x00FFFFFFu : 0u;
    case 8: {
        if (i >= bmp.bits.size()) return 0;
        const size_t k = bmp.bits[i];
        // The palette's top byte is masked off. An index past the palette gives black.
        return k < bmp.palette.size() ? (bmp.palette[k] & 0x00FFFFFFu) : 0u;
    }
    case 24: {
        if (3 * i + 2 >= bmp.bits.size()) return 0;
        const DWORD b = bmp.bits[3 * i], g = bmp.bits[3 * i + 1], r = bmp.bits[3 * i + 2];
        // Bytes 0x10, 0x20, 0x30 give 0x302010.
        return (r << 16) | (g << 8) | b;
    }
    default:
        // Other bit depths read as black.
        return 0;
    }
}
