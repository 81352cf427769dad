/*
 * Answers what commands ask about units, formations, map places and objectives, reading the game's
 * globals at the time of each call. When a lookup has no table to read or an index is out of
 * range, it logs a line and returns null, false, -1 or a default position. Callers reach the
 * object through ActiveCommandServices, which gives the default one until another is installed.
 */
#include "game/app/shared/CommandServices.h"

#include "game/app/shared/GameApp.h"
#include "game/battle/BattleRoster.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitList.h"

namespace {

CommandServices defaultServices;
CommandServices* activeServices = &defaultServices;
const BattleRoster battleRoster(TheUnitList);

bool DrillsLoaded() {
    return App.drills && !App.drills->formations.empty();
}

} // namespace

const UnitRoster* CommandServices::Roster() {
    if (!TheUnitList.roster.empty())
        return &battleRoster;
    Log("Commands: no unit list to read");
    return nullptr;
}

bool CommandServices::FormationTableLoaded() {
    if (DrillsLoaded())
        return true;
    Log("Commands: no formation table loaded");
    return false;
}

int32_t CommandServices::FormationIdByName(const std::string& name) {
    if (DrillsLoaded())
        return App.drills->IdByName(name);
    Log("Commands: no formation table to find %s in", name.c_str());
    return -1;
}

int32_t CommandServices::FindMapLocation(const std::string& name) {
    // The leading :: picks the free function, which this member's own name would otherwise hide.
    if (TheMapLocations)
        return ::FindMapLocation(name, *TheMapLocations);
    Log("Commands: no map locations to find %s in", name.c_str());
    return -1;
}

int32_t CommandServices::ObjectiveCount() {
    return static_cast<int32_t>(MapObjectives.size());
}

FixedVec2 CommandServices::ObjectivePosition(int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < MapObjectives.size())
        return MapObjectives[static_cast<size_t>(index)].position;
    Log("Commands: no map objective %d", index);
    return {};
}

void CommandServices::AddDebugLine(const std::string& line) {
    Log("%s", line.c_str());
}

CommandServices& ActiveCommandServices() {
    return *activeServices;
}

CommandServices* InstallCommandServices(CommandServices* services) {
    CommandServices* previous = activeServices;
    // Null brings back the default, so activeServices is never null. The installed object is not
    // owned here, and passing the returned pointer back undoes the install.
    activeServices = services ? services : &defaultServices;
    return previous;
}
