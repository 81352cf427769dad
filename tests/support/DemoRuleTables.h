// The rule tables of the demo content, read in place from the source tree's
// content folder, for fuzz targets and benchmarks that need real tables but
// write no files. The game log goes nowhere and loading texts are not drawn.
#pragma once

#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/MapRuleTables.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitRules.h"

#include <string>

inline bool LoadDemoRuleTables(const std::string& contentFolder) {
    OpenGameLog("/dev/null");
    GameFolder = contentFolder + "/";
    ScanContentSources(true, false);
    App.quietLoading = true;
    for (OptionRow& row : OptionsTable)
        row.value = row.defaultValue;
    UnitsPerYard = FixedPos::FromInt(2);
    LoadDrills(*App.drills);
    LoadUnitAttributes(*App.unitAttributes);
    LoadStateTables(*App.stateTables);
    ReloadUnitRuleTables();
    LoadArtyTables();
    LoadArsenal();
    return UnitRules.unitTypes != nullptr;
}
