// Module resources: what a loaded module carries as data (strings, accelerators, ...), registered
// by the loader under the module's handle, and the Win32 calls that read them back.
#pragma once
#include "WinTypes.h"

#include <map>
#include <string>
#include <vector>

struct ModuleResources {
    std::map<UINT, std::string> strings;               // string table by id
    std::map<int, std::vector<ACCEL>> accelerators;    // accelerator tables by resource id
};

// The export a module offers so that the loader can register its resources before DllMain.
using LibResourcesFn = const ModuleResources* (*)();
constexpr const char* LIB_RESOURCES_EXPORT = "LibResources";

// Registers a module's resources and issues its module handle.
HINSTANCE RegisterModuleResources(const ModuleResources* res);
void UnregisterModuleResources(HINSTANCE module);
const ModuleResources* FindModuleResources(HINSTANCE module);

// Copies string id into buf (at most max - 1 characters and a terminator); answers the number of
// characters copied, 0 when the module or the string is missing.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buf, int max);
// Accelerator table by resource id (MAKEINTRESOURCE); null when missing.
HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name);
// Copies up to n entries of a table into out (all when out is null: answers the count).
int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int n);
BOOL DestroyAcceleratorTable(HACCEL table);

// Control libraries. The calls are counted so that a caller can tell they ran once.
void InitCommonControls();
void InitCustomControls(HINSTANCE module);
int CommonControlsInitCount();
int CustomControlsInitCount();

// Image lists of the common controls (contents are kept by the editing layer).
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
