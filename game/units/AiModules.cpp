/*
 * Finds, loads and starts AI modules. A file name becomes a path in the module folder, the path
 * becomes a library whose interface version matches, and its init function then receives the
 * callback table. The table has to be built before that last step, and the module's data arrays
 * are read back out of it.
 */
#include "game/units/AiModules.h"

#include "game/foundation/log/GameLog.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"

// Describes the module initialised last; each successful InitAiModule replaces it.
AiModuleData CurrentAiData;

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        const char c = text[text.size() - tail.size() + i];
        // Setting bit 0x20 folds the case of ASCII letters: 'D' (0x44) becomes 'd' (0x64).
        if ((c | 0x20) != (tail[i] | 0x20))
            return false;
    }
    return true;
}

std::string ExistingInRoot(const std::string& root, const std::string& name) {
    const auto path = plat::ResolveInRoot(root, name);
    return path && plat::FileExists(*path) ? *path : std::string();
}

} // namespace

std::string AiModuleFolder() {
    return plat::ProgramFolder().value_or("./") + "Modules/";
}

std::string FindAiModule(const std::string& fileName) {
    if (!plat::IsBareFileName(fileName))
        return {};
    const std::string root = AiModuleFolder();
    std::string found = ExistingInRoot(root, fileName);
    // Lets a name ending in .dll find a module built as .so: "Rules.DLL" is tried as given, then
    // as "Rules.so".
    if (found.empty() && EndsWithNoCase(fileName, ".dll"))
        found = ExistingInRoot(root, fileName.substr(0, fileName.size() - 4) + ".so");
    return found;
}

HMODULE LoadAiModule(const std::string& path) {
    if (path.empty())
        return nullptr;
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        return nullptr;
    const auto version =
        reinterpret_cast<VuxAbiVersionFunc>(GetProcAddress(module, "VuxAbiVersion"));
    // Checked before VuxInit is ever called, because both sides must agree on the table's layout.
    // A library without the version function is refused as well.
    if (version && version() == VUX_AI_ABI_VERSION)
        return module;
    Log("AI module %s does not carry interface version %d", path.c_str(), VUX_AI_ABI_VERSION);
    FreeLibrary(module);
    return nullptr;
}

bool InitAiModule(HMODULE module, VuxAiCallbackTable& table) {
    const auto init = reinterpret_cast<VuxInitFunc>(GetProcAddress(module, "VuxInit"));
    if (!init)
        return false;
    init(&table);
    // Copied after init, which is where the module can set these words. If VuxInit is not
    // exported, the earlier data stays in place.
    CurrentAiData = {table.plays, table.personalities, table.orders};
    return true;
}
