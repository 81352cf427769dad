// Loading shared libraries by path (plug-ins, the lobby client library).
#pragma once

#include "platform/win32/WinTypes.h"

// Loads a library through the path resolver. A name ending in ".dll" that does
// not exist is tried again with ".so". Null on failure; the reason is logged.
HMODULE LoadLibraryA(const char* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
