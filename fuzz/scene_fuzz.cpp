// Fuzzes the scene file reader: parsing arbitrary bytes against the modifier's block, and applying
// what it accepts to a modifier. A refusal must be a HostError; an accepted file must come back
// byte for byte when the scene is built again.
#include "engine/Kelvane.h"
#include "host/HostError.h"
#include "host/SceneFile.h"
#include "sdk/Resources.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" BOOL DllMain(HINSTANCE, DWORD, LPVOID);
extern "C" const ModuleResources* LibResources();

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DllMain(RegisterModuleResources(LibResources()), DLL_PROCESS_ATTACH, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Kelvane* k = new Kelvane();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const kvhost::SceneContents scene = kvhost::ParseSceneFile("fuzz.kvs", bytes, *k->pblock->GetDesc());
        kvhost::ApplyScene("fuzz.kvs", scene, *k->pblock, 0, *k);
        // Rebuilt, the scene holds every value and the same chunk; reading that back must work.
        const std::string rebuilt = kvhost::BuildSceneFile("fuzz.kvs", *k->pblock, 0, *k);
        Kelvane* other = new Kelvane();
        kvhost::ApplyScene("fuzz.kvs", kvhost::ParseSceneFile("fuzz.kvs", rebuilt, *other->pblock->GetDesc()),
                           *other->pblock, 0, *other);
        if (kvhost::BuildSceneFile("fuzz.kvs", *other->pblock, 0, *other) != rebuilt) std::abort();
        other->DeleteAllRefs();
        other->DeleteThis();
    } catch (const kvhost::HostError&) {
    }
    k->DeleteAllRefs();
    k->DeleteThis();
    return 0;
}
