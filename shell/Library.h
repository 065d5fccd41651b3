// Module-wide state of the library entry: the module handle and the shared string loader.
#pragma once
#include "sdk/WinTypes.h"

// The library's own module handle; null until the first DllMain call.
extern HINSTANCE hInstance;

// Loads string id of the string table into one shared 256-character buffer and answers it; null
// without a module handle or for a missing string. Every call overwrites the buffer.
const char* GetString(int id);
