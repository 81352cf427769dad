#include "game/app/shared/GameApp.h"
#include "game/battle/MapLocation.h"
#include "game/battle/MapLocationQueries.h"
#include "game/map/SpriteTables.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/AiModules.h"
#include "game/units/FormationTable.h"
#include "game/units/PlanCentre.h"
#include "game/units/StateTables.h"
#include "game/units/UnitRules.h"

namespace {

// Freed in the order the AI plug-ins rely on: the unit types, which release
// the plug-ins, go last.
void FreeRuleTables(GameApp& app) {
    app.mapLocations.reset();
    app.drills->Clear();
    UnitRules.battlePlans.Clear();
    app.stateTables->Clear();
    app.unitAttributes->Clear();
    UnitRules.personalities.Clear();
    UnitRules.orders.Clear();
    UnitRules.unitTypes.reset();
    CurrentAiData = {};
}

} // namespace

void GameApp::ReloadRuleTables(bool rebuild) {
    FreeRuleTables(*this);
    FreeGraphics();
    // A queued command may refer to the freed tables.
    commandQueue.RunCommandQueue(false, false, 0);
    if (!rebuild)
        return;
    LoadGraphics();
    mapLocations = std::make_unique<MapLocationSet>();
    LoadMapLocations(*mapLocations);
    LoadDrills(*drills);
    LoadUnitAttributes(*unitAttributes);
    LoadStateTables(*stateTables);
    // Unit types (binding the plug-ins), then personalities, orders and
    // plans, which the plug-ins hand over as they start.
    ReloadUnitRuleTables();
    PlanObjectiveCentre = [](FixedVec2& out) {
        const MapLocation* objective =
            TheMapLocations ? FirstOpenMajorObjective(*TheMapLocations) : nullptr;
        if (objective)
            out = objective->pose.position;
        return objective != nullptr;
    };
}
