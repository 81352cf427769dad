// The AI plug-in modules: shared libraries in the "Modules" folder beside the
// program, found by plain file name only (never in a content source), loaded
// only when they carry this game's interface version, and the data the last
// initialised module handed over.
#pragma once

#include "platform/win32/WinTypes.h"
#include "plugins/include/vux_ai.h"

#include <string>

// The three data words of the last VuxInit call.
struct AiModuleData {
    const VuxPlayRecord* plays = nullptr;
    const VuxPersonality* personalities = nullptr;
    const VuxOrderRecord* orders = nullptr;
};
extern AiModuleData CurrentAiData;

// "Modules/" beside the program.
std::string AiModuleFolder();
// The host path of a module by its file name; empty when the name is not a
// plain file name (folders, "..", drives) or no such file is there. A name
// ending in ".dll" also finds the same name ending in ".so".
std::string FindAiModule(const std::string& fileName);
// Loads the module at the path; null when it cannot be loaded or does not
// answer VuxAbiVersion with this game's version (it is unloaded again).
HMODULE LoadAiModule(const std::string& path);
// Calls the module's VuxInit with the table and keeps the data words it
// wrote; false when the module has no VuxInit.
bool InitAiModule(HMODULE module, VuxAiCallbackTable& table);
