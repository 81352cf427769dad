/*
 * Loads shared libraries with dlopen under the Win32 names. LoadLibraryA has HostLibraryPath
 * choose the file, and the handle is dlopen's own, which the other two calls pass straight on.
 */
#include "platform/win32/Module.h"

#include "platform/win32/Files.h"
#include "platform/win32/Log.h"
#include "platform/win32/Path.h"

#include <dlfcn.h>
#include <string>

namespace {

std::string HostLibraryPath(const char* path) {
    std::string resolved = plat::ResolvePath(path);
    const std::string dll = ".dll";
    // The length check keeps the subtraction below from wrapping for short names.
    if (!plat::FileExists(resolved) && resolved.size() > dll.size()) {
        std::string stem = resolved.substr(0, resolved.size() - dll.size());
        std::string ext = resolved.substr(stem.size());
        // Setting bit 0x20 lowers the letters and leaves the dot as it is, so a missing
        // "Lobby.DLL" is looked up as "Lobby.so".
        for (char& c : ext)
            c = static_cast<char>(c | 0x20);
        if (ext == dll)
            return plat::ResolvePath(stem + ".so");
    }
    return resolved;
}

} // namespace

HMODULE LoadLibraryA(const char* path) {
    if (!path)
        return nullptr;
    const std::string host = HostLibraryPath(path);
    // A path without a folder would make the loader search the system paths.
    const std::string target = host.find('/') == std::string::npos ? "./" + host : host;
    // RTLD_NOW makes an unresolved symbol fail here and not at the first call into the library.
    void* handle = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        plat::Log(std::string("cannot load library ") + path + ": " + ::dlerror());
    return handle;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name)
        return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) { return module && ::dlclose(module) == 0 ? TRUE : FALSE; }
