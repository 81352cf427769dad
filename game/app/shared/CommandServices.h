// What the command parser and the location phrases read of parts of the game
// that own the data: the battle's unit roster, the formation table, the
// scenario's map locations, the map's objectives and the application's debug
// lines. The defaults log what was asked and decline it; the game installs its
// own services once those parts exist, and tests install doubles.
#pragma once

#include "game/app/shared/UnitRoster.h"
#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>
#include <string>

class CommandServices {
public:
    virtual ~CommandServices() = default;
    // The battle's units; null while no battle runs.
    virtual const UnitRoster* Roster();
    virtual bool FormationTableLoaded();
    // The formation id of a name; -1 (and a log line) for an unknown or empty one.
    virtual int32_t FormationIdByName(const std::string& name);
    // The index of the scenario map location of that name (in the current
    // set by default); -1 when none.
    virtual int32_t FindMapLocation(const std::string& name);
    virtual int32_t ObjectiveCount();
    virtual FixedVec2 ObjectivePosition(int32_t index);
    // One line of the application's debug list (also written to the log).
    virtual void AddDebugLine(const std::string& line);
};

CommandServices& ActiveCommandServices();
// Makes `services` the active ones (null restores the defaults); returns the
// ones that were active.
CommandServices* InstallCommandServices(CommandServices* services);
