#include "game/app/shared/CommandServices.h"

#include "game/battle/MapLocation.h"
#include "game/foundation/log/GameLog.h"

namespace {

CommandServices defaultServices;
CommandServices* activeServices = &defaultServices;

} // namespace

const UnitRoster* CommandServices::Roster() {
    Log("Commands: no unit list to read");
    return nullptr;
}

bool CommandServices::FormationTableLoaded() {
    Log("Commands: no formation table loaded");
    return false;
}

int32_t CommandServices::FormationIdByName(const std::string& name) {
    Log("Commands: no formation table to find %s in", name.c_str());
    return -1;
}

int32_t CommandServices::FindMapLocation(const std::string& name) {
    if (TheMapLocations)
        return ::FindMapLocation(name, *TheMapLocations);
    Log("Commands: no map locations to find %s in", name.c_str());
    return -1;
}

int32_t CommandServices::ObjectiveCount() {
    Log("Commands: no map objectives loaded");
    return 0;
}

FixedVec2 CommandServices::ObjectivePosition(int32_t index) {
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
    activeServices = services ? services : &defaultServices;
    return previous;
}
