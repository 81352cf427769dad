// The units benchmarks' shared set-up: the demo rule tables, every unit type's
// decisions left to the game's own code, and a roster built from
// order-of-battle rows.
#pragma once

#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitTypes.h"
#include "tests/support/DemoRuleTables.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace benchunits {

inline int32_t LeaveItToTheGame(int32_t, VuxUnit*) {
    return 1;
}

// False, with the benchmark skipped, when the demo rule tables do not load.
inline bool LoadRules(benchmark::State& state) {
    static const bool loaded = LoadDemoRuleTables(VUX_CONTENT_DIR);
    if (!loaded)
        state.SkipWithError("demo rule tables not loaded");
    return loaded;
}

inline void LeaveDecisionsToTheGame() {
    for (auto& [name, type] : UnitRules.unitTypes->types)
        type->aiFunc = &LeaveItToTheGame;
}

// Empties the roster and fills it from the rows.
inline void BuildRoster(const std::vector<std::string>& rows) {
    TheUnitList.Clear();
    ScenarioRowSource = [rows] { return rows; };
    BuildScenarioUnits();
}

} // namespace benchunits
