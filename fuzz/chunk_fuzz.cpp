// Fuzzes Kelvane::Load over arbitrary bytes through MemoryLoad. Whatever Load keeps must survive
// a Save and a second Load unchanged.
#include "engine/Kelvane.h"
#include "sdk/Resources.h"
#include "sdk/SaveLoad.h"

#include <cstdint>
#include <cstdlib>

// Each input is loaded into one fresh modifier, and the bytes it saves are loaded into a second;
// the run aborts when a save fails, the second load is not IO_OK, or its save differs. Module
// resources are registered once, in LLVMFuzzerInitialize, before any input.
extern "C" BOOL DllMain(HINSTANCE, DWORD, LPVOID);
extern "C" const ModuleResources* LibResources();

namespace {

struct Mod {
    Mod() : k(new Kelvane()) {}
    ~Mod() {
        k->DeleteAllRefs();
        k->DeleteThis();
    }
    Kelvane* k;
};

std::string Saved(Kelvane& k) {
    MemorySave s;
    if (k.Save(&s) != IO_OK) std::abort();
    return s.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DllMain(RegisterModuleResources(LibResources()), DLL_PROCESS_ATTACH, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Mod first;
    MemoryLoad in(data, size);
    // The first Load's result is ignored: bytes it refuses are fine, as long as what it kept
    // saves.
    first.k->Load(&in);
    const std::string once = Saved(*first.k);
    Mod second;
    MemoryLoad again(once);
    if (second.k->Load(&again) != IO_OK || Saved(*second.k) != once) std::abort();
    return 0;
}
