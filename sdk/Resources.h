// Module resources: what a loaded module carries as data (strings, accelerators, ...), registered
// by the loader under the module's handle, and the Win32 calls that read them back.
#pragma once
#include "WinTypes.h"

#include <map>
#include <string>
#include <vector>

// One control of a dialog template: window class ("BUTTON", "STATIC" or a custom control's
// class), caption, style bits (sdk/Windows.h), position and size in dialog units.
struct DialogItemTemplate {
    int id = -1;
    std::string className;
    std::string caption;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

// A dialog template: size in dialog units, style, font, and its controls in template order.
struct DialogTemplate {
    int cx = 0, cy = 0;
    DWORD style = 0;
    std::string font;
    int pointSize = 0;
    std::vector<DialogItemTemplate> items;
};

// A two-colour cursor with a transparency mask, one byte a pixel, rows from the top: a pixel is
// transparent where andMask is 1 and xorMask 0, black where both are 0, white where andMask is 0
// and xorMask 1, and inverts the screen where both are 1.
struct CursorResource {
    int width = 32, height = 32;
    int hotX = 0, hotY = 0;
    std::vector<BYTE> andMask;
    std::vector<BYTE> xorMask;
};

// A bitmap as the resource stores it, rows from the top. bitsPerPixel 1: one byte a pixel, 0 or
// 1; 8: one palette index a pixel; 24: three bytes a pixel, blue, green, red.
struct BitmapResource {
    int width = 0, height = 0;
    int bitsPerPixel = 24;
    std::vector<DWORD> palette;  // 0x00RRGGBB entries, for 8 bits a pixel
    std::vector<BYTE> bits;
};
// The colour 0x00RRGGBB of a pixel (1-bit bitmaps give black for 0 and white for 1).
DWORD BitmapPixel(const BitmapResource& bmp, int x, int y);

struct ModuleResources {
    std::map<UINT, std::string> strings;               // string table by id
    std::map<int, std::vector<ACCEL>> accelerators;    // accelerator tables by resource id
    std::map<int, DialogTemplate> dialogs;             // dialog templates by resource id
    std::map<int, CursorResource> cursors;             // cursors by resource id
    std::map<int, BitmapResource> bitmaps;             // bitmaps by resource id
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

// A module's dialog template, cursor or bitmap by resource id; null when missing.
const DialogTemplate* FindDialogTemplate(HINSTANCE module, int id);
const CursorResource* FindCursorResource(HINSTANCE module, int id);
const BitmapResource* FindBitmapResource(HINSTANCE module, int id);

// Control libraries. The calls are counted so that a caller can tell they ran once.
void InitCommonControls();
void InitCustomControls(HINSTANCE module);
int CommonControlsInitCount();
int CustomControlsInitCount();

