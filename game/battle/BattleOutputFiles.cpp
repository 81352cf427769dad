// The start-locations table and the casualty-sprite table: rows a scenario
// author pastes into a scenario folder.
#include "game/battle/BattleOutput.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Has no line end because WriteStartLocations adds the game time as a last heading and then the
// newline.
constexpr const char* kStartLocsHeader =
    "Name,Ammo,dir x,dir z,loc x,loc z,Formation,Head Count,Fatigue,Morale,";
constexpr const char* kCasFxHeader = "sprite,loc x,loc z,dir x,dir z,height\n";

std::string StartLocationRow(const CUnit& unit) {
    const FixedVec2 facing = unit.Facing();
    const FixedVec2 at = unit.Location();
    std::string row;
    // Names are stripped of commas, since one inside a name would shift the columns after it.
    FormatString(row, "%s,%d,%f,%f,%f,%f,%s,%d,%d,%d\n", WithoutCommas(unit.m_idName).c_str(),
                 unit.m_ammo, FixedPos::ToFloat(facing.x), FixedPos::ToFloat(facing.y),
                 FixedPos::ToFloat(at.x), FixedPos::ToFloat(at.y), FormationNameOf(unit).c_str(),
                 unit.m_menNow, unit.AttributeLevel(kAttrFatigue),
                 unit.AttributeLevel(kAttrMorale));
    return row;
}

// The decorations' rows, printed by them into a memory stream.
std::string CasualtyRows(const MapDecor& decor) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (!stream)
        return {};
    WriteCasFxRows(stream, decor);
    // Closing flushes the stream and settles the buffer and size, so both are read only
    // afterwards. The buffer then belongs to this function, which frees it once the rows are
    // copied.
    std::fclose(stream);
    std::string rows(buffer, size);
    std::free(buffer);
    return rows;
}

} // namespace

void UnitList::WriteStartLocations() const {
    // Must live until the rows are formatted: a locale with decimal commas would split each %f
    // value into two columns.
    const CNumberLocale numbers;
    std::string stamp;
    MakeDateTimeStamp(stamp);
    std::string text = std::string(kStartLocsHeader) + FormatGameTime(-1, true) + "\n";
    for (const CUnit* unit : roster) {
        if (unit)
            text += StartLocationRow(*unit);
    }
    // The stamp in the name gives saves at different times separate files, whereas casfx.csv below
    // is replaced on each save.
    WriteOutputText(UserDataFolder + "startlocs_" + stamp + ".csv", text);
}

void UnitList::WriteCasualtyEffects() const {
    const CNumberLocale numbers;
    std::string text = kCasFxHeader;
    // Without map decorations the file is still written, holding just its header.
    if (mapDecor)
        text += CasualtyRows(*mapDecor);
    WriteOutputText(UserDataFolder + "casfx.csv", text);
}
