#include "Resources.h"

#include "Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct Registry {
    std::map<std::uintptr_t, const ModuleResources*> modules;
    std::map<std::uintptr_t, std::vector<ACCEL>> accels;
    std::uintptr_t next = 0x1000;
    int commonInits = 0;
    int customInits = 0;
};

Registry& Reg() {
    static Registry r;
    return r;
}

std::uintptr_t Key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

}  // namespace

HINSTANCE RegisterModuleResources(const ModuleResources* res) {
    Registry& r = Reg();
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
    if (!res || !buf || max <= 0) return 0;
    auto it = res->strings.find(id);
    if (it == res->strings.end()) {
        buf[0] = '\0';
        return 0;
    }
    const int n = static_cast<int>(std::min<size_t>(it->second.size(), static_cast<size_t>(max - 1)));
    std::memcpy(buf, it->second.data(), n);
    buf[n] = '\0';
    return n;
}

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name) {
    const ModuleResources* res = FindModuleResources(module);
    if (!res || !IS_INTRESOURCE(name)) return nullptr;
    auto it = res->accelerators.find(static_cast<int>(reinterpret_cast<std::uintptr_t>(name)));
    if (it == res->accelerators.end()) return nullptr;
    Registry& r = Reg();
    const std::uintptr_t id = r.next++;
    r.accels[id] = it->second;
    return reinterpret_cast<HACCEL>(id);
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int n) {
    const auto& a = Reg().accels;
    auto it = a.find(Key(table));
    if (it == a.end()) return 0;
    const int count = static_cast<int>(it->second.size());
    if (!out) return count;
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
std::map<std::uintptr_t, std::pair<int, int>>& ImageLists() {
    static std::map<std::uintptr_t, std::pair<int, int>> lists;
    return lists;
}
}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    const std::uintptr_t id = Reg().next++;
    ImageLists()[id] = {cx, cy};
    return reinterpret_cast<HIMAGELIST>(id);
}

BOOL ImageList_Destroy(HIMAGELIST list) { return ImageLists().erase(Key(list)) ? TRUE : FALSE; }
