// Library entry, exports and the library's static objects. The class descriptor is defined
// before the block descriptor in this one file, so it is built first and destroyed last.
#include "shell/Library.h"

#include "resources/ResourceIds.h"
#include "sdk/Resources.h"
#include "shell/FrameParams.h"
#include "shell/KelvaneClassDesc.h"

#ifndef KELVANE_HOST_RELEASE
#define KELVANE_HOST_RELEASE 2009
#endif

#define KELVANE_EXPORT extern "C" __attribute__((visibility("default")))

HINSTANCE hInstance = nullptr;

namespace {

int controlsInit = 0;
char stringBuf[256];

KelvaneClassDesc kelvaneDesc;
ParamBlockDesc2 frameParamsDesc(FRAME_PARAMS, "FrameParams", 0, &kelvaneDesc,
                                P_AUTO_CONSTRUCT | P_AUTO_UI | P_MULTIMAP, 0, FrameParamsRollouts(),
                                FrameParamsDefs());

// The host SDK version constant of the release the library is built for.
constexpr unsigned long HostVersion(int release) {
    switch (release) {
    case 7: return 0x1B580D00;
    case 8: return 0x1F401100;
    case 9: return 0x23281500;
    case 2008: return 0x27101700;
    default: return 0x2AF81900;  // 2009
    }
}
static_assert(KELVANE_HOST_RELEASE == 7 || KELVANE_HOST_RELEASE == 8 || KELVANE_HOST_RELEASE == 9 ||
                  KELVANE_HOST_RELEASE == 2008 || KELVANE_HOST_RELEASE == 2009,
              "KELVANE_HOST_RELEASE must be one of 7, 8, 9, 2008, 2009");

}  // namespace

KelvaneClassDesc* GetKelvaneDesc() { return &kelvaneDesc; }
ParamBlockDesc2* GetFrameParamsDesc() { return &frameParamsDesc; }

const char* GetString(int id) {
    if (!hInstance) return nullptr;
    return LoadStringA(hInstance, static_cast<UINT>(id), stringBuf, sizeof stringBuf) > 0 ? stringBuf : nullptr;
}

KELVANE_EXPORT BOOL DllMain(HINSTANCE module, DWORD /*reason*/, LPVOID /*reserved*/) {
    hInstance = module;
    if (!controlsInit) {
        controlsInit = 1;
        InitCustomControls(hInstance);
        InitCommonControls();
    }
    return TRUE;
}

KELVANE_EXPORT const char* LibDescription() { return GetString(IDS_LIB_DESCRIPTION); }

KELVANE_EXPORT int LibNumberClasses() { return 1; }

KELVANE_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? &kelvaneDesc : nullptr; }

KELVANE_EXPORT unsigned long LibVersion() { return HostVersion(KELVANE_HOST_RELEASE); }
