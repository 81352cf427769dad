/*
 * Moves the battlefield's share of a saved game: the map locations with their messages, the forts
 * and the daylight state. Forts build on what is already in memory: the map's brushes, FortLines
 * and the units in TheUnitList must be in place before a load, because the file holds only the
 * forts' changing state and not the forts themselves. Messages carry their generated text along,
 * which a load puts back into the text table. Bad brush indexes, grid widths or daylight values
 * mark the archive failed, and the later steps then stop.
 */
#include "game/scenario/save/WorldSections.h"

#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/text/MessageTextTable.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/scenario/save/SaveFields.h"
#include "game/units/UnitList.h"

using namespace SaveFields;

namespace {

constexpr const char* kMiscSpriteFolder = "Graphics\\Misc\\";
// 22 ints, two bytes, two names, a pose and a fixed value.
constexpr uint32_t kLocationBytes = 22 * 4 + 2 + 2 * kNameSize + 32 + 8;
// An entry's text length and its flag.
constexpr uint32_t kMessageBytes = 8;
constexpr int32_t kMaxGridWidth = 4096;
// Brush index, side and men.
constexpr uint32_t kFortBytes = 12;
constexpr int32_t kLineDamageVersion = 5;
constexpr int32_t kMaxSkySteps = 180;

void LocationState(SaveArchive& archive, MapLocation& location) {
    archive.Int(location.holderCommander, 0);
    archive.Int(location.holderArmy, 0);
    Flag(archive, location.completed);
    Flag(archive, location.active);
    archive.Int(location.holdStart, 0);
    archive.Int(location.runnerUpArmy, 0);
    archive.Int(location.holderMen, 0);
    archive.Int(location.runnerUpMen, 0);
    archive.Int(location.holdTime, 0);
}

// The 22 ints of kLocationBytes are the seven of LocationState, the twelve here, the two floats at
// 4 bytes each and the sprite count. A field added to either function changes that sum.
void LocationDefinition(SaveArchive& archive, MapLocation& location) {
    Name(archive, location.name);
    Name(archive, location.id);
    // The order of this list is the file order.
    for (int32_t* value :
         {&location.index, &location.minor, &location.kind, &location.fatigueBonus,
          &location.moraleBonus, &location.ammoBonus, &location.army, &location.radius})
        archive.Int(*value, 0);
    Pose(archive, location.pose);
    Float(archive, location.points);
    Fixed(archive, location.radiusSq);
    archive.Int(location.begin, 0);
    archive.Int(location.end, 0);
    archive.Int(location.interval, 0);
    Float(archive, location.occupationFactor);
    archive.Int(location.menNeeded, 0);
}

void LocationSprites(SaveArchive& archive, MapLocation& location) {
    auto count = static_cast<int32_t>(location.sprites.size());
    if (archive.storing) {
        archive.Int(count, 0);
        // A null sprite is stored as an empty name, and a load pushes one entry per name, so the
        // list keeps its length and order.
        for (GfxSprite* sprite : location.sprites) {
            std::string name = sprite ? sprite->key : std::string();
            Name(archive, name);
        }
        return;
    }
    location.sprites.clear();
    if (!Count(archive, count, INT32_MAX, kNameSize))
        return;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        Name(archive, name);
        location.sprites.push_back(FindSprite(kMiscSpriteFolder, name, false));
    }
}

// The message key of an entry: its second ':'-separated field.
std::string MessageKey(const std::string& entry) {
    std::string line = entry;
    std::string key;
    CsvGetField(line, ':', key, 2);
    return key;
}

void MessageText(SaveArchive& archive, const std::string& entry, MessageTextTable& texts) {
    std::string key = MessageKey(entry);
    std::string text;
    // Storing writes 1 only when the table knows the key; loading starts from 0 and takes the
    // stored flag. The text follows only after a 1, so both directions branch on the same value.
    int32_t known = archive.storing && texts.Lookup(key, text) ? 1 : 0;
    archive.Int(known, 0);
    if (known != 1)
        return;
    archive.Text(text, 0);
    if (!archive.storing && !archive.Failed())
        texts.AddGenerated(key, text, true);
}

int32_t RowBytes(int32_t width) {
    return 2 * width;
}

void ReservedRows(SaveArchive& archive, int32_t width) {
    // The width is tested before RowBytes multiplies it. At the limit of 4096 there are 4096 rows
    // of 8192 bytes, 33,554,432 in all, and a width whose rows do not fit the archive is refused
    // as well.
    if (!archive.storing && (width < 0 || width > kMaxGridWidth ||
                             !CountFits(archive, int64_t{width} * RowBytes(width), 1))) {
        archive.MarkFailed();
        return;
    }
    // The rows are zeros when stored and are dropped when read, so they only hold their place in
    // the layout. A width of 3 takes three rows of 6 bytes.
    std::vector<uint8_t> row(static_cast<size_t>(RowBytes(width)));
    for (int32_t i = 0; i < width && !archive.Failed() && !row.empty(); ++i) {
        std::fill(row.begin(), row.end(), uint8_t{0});
        archive.Bytes(row.data(), static_cast<uint32_t>(row.size()), 0);
    }
}

// A garrison id that names no roster unit reads as none.
int32_t CheckedGarrison(int32_t id) {
    return TheUnitList.GetUnit(id) ? id : -1;
}

void FortLineSlots(SaveArchive& archive, MapBrush& fort) {
    for (int32_t index : fort.fortLines) {
        // A skipped index has no bytes in the file, so a load must find the same fortLines and
        // FortLines as the store did, or every later read would slip.
        if (index < 0 || static_cast<size_t>(index) >= FortLines.size())
            continue;
        FortLine& line = FortLines[static_cast<size_t>(index)];
        for (int32_t& slot : line.garrison) {
            archive.Int(slot, 0);
            // Checked on loading only, and against the current roster, so the units must be loaded
            // before the forts.
            if (!archive.storing)
                slot = CheckedGarrison(slot);
            archive.Int(line.damage, kLineDamageVersion);
        }
    }
}

void FortEntry(SaveArchive& archive, MapBrush& fort) {
    archive.Int(fort.holdingSide, 0);
    archive.Int(fort.garrisonMen, 0);
    FortLineSlots(archive, fort);
}

void StoreForts(SaveArchive& archive, BattleMap& map) {
    int32_t count = 0;
    // Uses the same test as the loop below; if the two differed, the count would not match the
    // entries written.
    for (const auto& brush : map.brushes)
        count += brush && brush->IsFort() ? 1 : 0;
    archive.Int(count, 0);
    for (size_t i = 0; i < map.brushes.size(); ++i) {
        MapBrush* brush = map.brushes[i].get();
        if (!brush || !brush->IsFort())
            continue;
        // The place in map.brushes identifies the fort: forts at places 2 and 5 are stored as 2
        // and 5, not as 0 and 1.
        auto index = static_cast<int32_t>(i);
        archive.Int(index, 0);
        FortEntry(archive, *brush);
    }
}

void LoadForts(SaveArchive& archive, BattleMap& map) {
    int32_t count = 0;
    if (!Count(archive, count, kBrushCount, kFortBytes))
        return;
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        int32_t index = -1;
        archive.Int(index, 0);
        MapBrush* brush = archive.Failed() ? nullptr : map.Brush(index);
        // The load cannot skip such an entry and go on, because the number of slots that follow
        // depends on the brush's own fort lines.
        if (!brush || !brush->IsFort()) {
            Log("Saved forts name brush %d, which is no fort", index);
            archive.MarkFailed();
            return;
        }
        FortEntry(archive, *brush);
    }
}

bool IsSkyMode(uint8_t mode) {
    // Exactly one of the four low bits may be set: 8 passes, while 0 and 3 are refused.
    return mode == 1 || mode == 2 || mode == 4 || mode == 8;
}

} // namespace

void SerializeMapLocation(SaveArchive& archive, MapLocation& location) {
    LocationState(archive, location);
    LocationDefinition(archive, location);
    LocationSprites(archive, location);
    // Runs last, when the fields and sprites of the location have been read.
    if (!archive.storing)
        CheckLocationRow(location);
}

void SerializeMapLocations(SaveArchive& archive, MapLocationSet& set, MessageTextTable& texts) {
    OptionRow* difficulty = FindOption("difficulty");
    // Without the option a 0 is still stored, and a load reads the value and drops it, so the
    // layout does not depend on the option table.
    int32_t level = difficulty ? difficulty->value : 0;
    archive.Int(level, 0);
    if (!archive.storing && difficulty && !archive.Failed())
        difficulty->value = level;
    auto count = set.Count();
    if (archive.storing) {
        archive.Int(count, 0);
        for (auto& location : set.locations)
            SerializeMapLocation(archive, *location);
    } else {
        // Emptied before Count, so that a refused count leaves no locations from the previous
        // state.
        set.Clear();
        if (!Count(archive, count, INT32_MAX, kLocationBytes))
            return;
        for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
            set.locations.push_back(std::make_unique<MapLocation>());
            SerializeMapLocation(archive, *set.locations.back());
        }
    }
    SerializeLocationMessages(archive, set.receivedMessages, texts);
}

void SerializeLocationMessages(SaveArchive& archive, std::vector<std::string>& entries,
                               MessageTextTable& texts) {
    auto count = static_cast<int32_t>(entries.size());
    if (!archive.storing) {
        entries.clear();
        if (!Count(archive, count, INT32_MAX, kMessageBytes))
            return;
        // Sized here so that the loop below can serve both directions. After a failure the entries
        // not yet reached stay empty strings.
        entries.resize(static_cast<size_t>(count));
    } else {
        archive.Int(count, 0);
    }
    for (std::string& entry : entries) {
        if (archive.Failed())
            return;
        archive.Text(entry, 0);
        // Must follow the entry's own text, because the key is taken from it.
        MessageText(archive, entry, texts);
    }
}

void SerializeForts(SaveArchive& archive, BattleMap& map) {
    // A local copy: the stored width only tells how many reserved rows to pass over and does not
    // change GridWidth.
    int32_t width = GridWidth;
    archive.Int(width, 0);
    ReservedRows(archive, width);
    if (archive.Failed())
        return;
    if (archive.storing)
        StoreForts(archive, map);
    else
        LoadForts(archive, map);
}

void SerializeDaylight(SaveArchive& archive, BattleMap& map) {
    // All values go through locals, so a load that fails or is refused below leaves the map as it
    // was.
    uint8_t mode = map.skyMode;
    Byte(archive, mode);
    float fogNear = map.savedFogNear;
    float fogFar = map.savedFogFar;
    Float(archive, fogNear);
    Float(archive, fogFar);
    int32_t steps = map.skyStepCountdown;
    archive.Int(steps, 0);
    int32_t start = map.skyStart;
    int32_t end = map.skyEnd;
    archive.Int(start, 0);
    archive.Int(end, 0);
    // This order is the file order and must match the indexes used at the end, where settings[3]
    // is sunsetMinutes.
    int32_t settings[] = {map.nightFogNear,  map.nightFogFar,   map.nightFogColor,
                          map.sunsetMinutes, map.nightSkyAlpha, map.sunriseMinutes};
    for (int32_t& value : settings)
        archive.Int(value, 0);
    if (archive.storing || archive.Failed())
        return;
    // Only the mode and the step count are tested; 0 and 180 steps both pass, 181 does not.
    if (!IsSkyMode(mode) || steps < 0 || steps > kMaxSkySteps) {
        Log("Saved daylight state is damaged (mode %d, steps %d)", mode, steps);
        archive.MarkFailed();
        return;
    }
    map.skyMode = mode;
    map.savedFogNear = fogNear;
    map.savedFogFar = fogFar;
    map.skyStepCountdown = steps;
    map.skyStart = start;
    map.skyEnd = end;
    map.nightFogNear = settings[0];
    map.nightFogFar = settings[1];
    map.nightFogColor = settings[2];
    map.sunsetMinutes = settings[3];
    map.nightSkyAlpha = settings[4];
    map.sunriseMinutes = settings[5];
}
