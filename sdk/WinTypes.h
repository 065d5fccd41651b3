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
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HWND = HWND__*;
using HACCEL = HACCEL__*;
using HIMAGELIST = HIMAGELIST__*;
using HCURSOR = HCURSOR__*;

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
