/*
 * Works out for the built-in scenarios whether the result they carry over from exists, and stores
 * the answers as numbered variables.
 */
#include "game/app/core/GameAppScenario.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/scenario/BuiltinScenarios.h"

#include <cstdio>

void UpdateCarryOverFlags(GameApp& app) {
    if (!app.variables)
        return;
    for (int i = 0; i < kBuiltinScenarioCount; ++i) {
        const std::string& name = BuiltinScenarios[static_cast<size_t>(i)];
        const IniMap ini = MergeScenarioIni(kScenariosFolder, name);
        std::string from;
        IniGetString(ini, "Init", "CarryOverFrom", "", from);
        // A scenario that names no predecessor needs no file and is enabled.
        const bool enabled = from.empty() || FileExists(CarryOverFolder + from + ".NSC");
        char variable[16];
        // Padded to two digits: index 3 gives "#carry03enable".
        std::snprintf(variable, sizeof variable, "#carry%02denable", i);
        app.variables->SetNumber(variable, enabled ? 1 : 0);
    }
}
