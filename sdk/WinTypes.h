// The small Win32 subset that plug-ins and host share: basic integer types, handles and
// resource identifiers. Handles are opaque ids issued by registries in this library.
#pragma once
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using USHORT = std::uint16_t;
using ULONG = std::uint32_t;  // 32 bits, as on the host's platform
using UINT = unsigned int;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using SHORT = std::int16_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using COLORREF = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles: distinct opaque pointer types so they cannot be mixed up by accident.
struct HINSTANCE__;
struct HWND__;
struct HACCEL__;
struct HIMAGELIST__;
struct HCURSOR__;
struct HBITMAP__;
struct HDC__;
struct HGDIOBJ__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HWND = HWND__*;
using HACCEL = HACCEL__*;
using HIMAGELIST = HIMAGELIST__*;
using HCURSOR = HCURSOR__*;
using HBITMAP = HBITMAP__*;
using HDC = HDC__*;
using HGDIOBJ = HGDIOBJ__*;
using HPEN = HGDIOBJ;

// A resource named by number travels as a pointer whose value is the number.
inline LPCSTR MAKEINTRESOURCE(int id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

// Reasons for DllMain.
enum : DWORD { DLL_PROCESS_DETACH = 0, DLL_PROCESS_ATTACH = 1, DLL_THREAD_ATTACH = 2, DLL_THREAD_DETACH = 3 };

// Accelerator entries.
enum : BYTE { FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10, ACCEL_END = 0x80 };
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// Words packed into message parameters.
inline WORD LOWORD(WPARAM v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(WPARAM v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16); }
inline COLORREF RGB(BYTE r, BYTE g, BYTE b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
    LONG x = 0, y = 0;
};
