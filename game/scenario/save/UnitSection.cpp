/*
 * Writes and reads the units of a battle, either within a full saved game or as a carry-over, with
 * SerializeUnits choosing the path from the archive's flags. A saved game goes in fixed steps:
 * list scalars, unit entries, links, casualty sprites, highlights. Loading depends on that order,
 * because the range checks need the finished roster and highlight events are checked against
 * TheUnitList. A carry-over load leaves the roster alone and hands its units to the caller's
 * vector. A failed load can leave the list partly filled, so the result must be checked.
 */
#include "game/scenario/save/UnitSection.h"

#include "game/app/shared/Highlights.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/MapDecor.h"
#include "game/scenario/save/SaveFields.h"
#include "game/units/CUnit.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"

using namespace SaveFields;

namespace {

// A key and a class name come before every unit record.
constexpr uint32_t kEntryBytes = 7 + kNameSize;
// Kind, unit id, time and four actors.
constexpr uint32_t kEventBytes = 1 + 2 + 4 + 4 * 2;
constexpr int32_t kBeatPhases = 4;
constexpr int32_t kMaxSides = 255;
constexpr int32_t kRecordStartCountdown = 1800;

// Replaces a value outside the range instead of moving it to the nearest limit: a beat phase of 7
// becomes 0, not 3.
void HoldInRange(int32_t& value, int32_t low, int32_t high, int32_t fallback) {
    if (value < low || value > high)
        value = fallback;
}

void ListScalars(SaveArchive& archive, UnitList& list) {
    archive.Int(list.currentUnitId, 0);
    archive.Int(list.sightCursor, 0);
    Reserved(archive, 8);
    archive.Int(list.objectiveCountdown, 0);
    archive.Int(list.beatCountdown, 0);
    archive.Int(list.beatPhase, 0);
    archive.Int(list.sideCount, 0);
}

// Loading: ids stored for units that the file does not hold read as none.
void CheckScalars(UnitList& list) {
    // An empty roster gives last = -1, a range that nothing fits, so both ids become -1.
    const auto last = static_cast<int32_t>(list.roster.size()) - 1;
    HoldInRange(list.currentUnitId, 0, last, -1);
    HoldInRange(list.sightCursor, 0, last, -1);
    HoldInRange(list.beatPhase, 0, kBeatPhases - 1, 0);
    HoldInRange(list.sideCount, 0, kMaxSides, 0);
}

void StoreEntries(SaveArchive& archive, UnitList& list) {
    auto count = static_cast<int32_t>(list.roster.size());
    archive.Int(count, 0);
    // Key, class name, record: LoadEntry reads the first two and its callers the third, in this
    // order.
    for (CUnit* unit : list.roster) {
        archive.Key(unit->m_key);
        std::string className = unit->m_classType ? unit->m_classType->name : std::string();
        Name(archive, className);
        unit->Serialize(archive);
    }
}

// One stored unit as an object of its class with its record read; null
// (logged, the archive failed) for a class the registry does not hold.
std::unique_ptr<CUnit> LoadEntry(SaveArchive& archive, bool withSprites) {
    // Reads the key and the class name only. The caller must call Serialize on the new object
    // next, since the archive then stands at the start of its record.
    OobKey key;
    archive.Key(key);
    std::string className;
    Name(archive, className);
    // Stops before CreateUnit, so that a half-read name is not reported as an invalid class.
    if (archive.Failed())
        return nullptr;
    std::unique_ptr<CUnit> unit = CreateUnit(className, key, !withSprites);
    if (!unit) {
        Log("Error Loading Saved Game.... Invalid Class: %s", className.c_str());
        archive.MarkFailed();
        return nullptr;
    }
    unit->m_key = key;
    return unit;
}

bool LoadEntries(SaveArchive& archive, UnitList& list) {
    int32_t count = 0;
    if (!Count(archive, count, static_cast<int32_t>(kMaxUnits), kEntryBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CUnit> unit = LoadEntry(archive, true);
        if (!unit)
            return false;
        // Taken before the move, which hands the object to the list and empties the pointer.
        CUnit& loaded = *unit;
        list.AddUnit(std::move(unit));
        loaded.Serialize(archive);
        // A unit's id is its place in the roster, whatever the record said.
        loaded.m_id = static_cast<int16_t>(i);
        if (archive.Failed())
            return false;
    }
    return true;
}

void SerializeAllLinks(SaveArchive& archive, UnitList& list) {
    // A pass of its own after all the entries, so that a unit can link to one stored later in the
    // roster.
    for (CUnit* unit : list.roster) {
        if (archive.Failed())
            return;
        unit->SerializeLinks(archive, 1);
    }
}

void ListTopCommanders(UnitList& list) {
    // Reads m_superior, so a load calls this last, after the record and link passes.
    list.topCommanders.clear();
    for (CUnit* unit : list.roster) {
        if (unit->m_superior)
            continue;
        Log("Chain of Command: Top Commander %s", unit->Name());
        list.topCommanders.push_back(unit);
    }
}

bool StoreSavedGame(SaveArchive& archive, UnitList& list) {
    // Storing changes the live list here too, to the same zero that a load starts from.
    list.visibilitySq = FixedPos{};
    ListScalars(archive, list);
    StoreEntries(archive, list);
    SerializeAllLinks(archive, list);
    if (list.mapDecor) {
        list.mapDecor->SerializeCasualtySprites(archive);
    } else {
        // A load reads this block in any case, so a list without decorations must still store one.
        MapDecor empty;
        empty.SerializeCasualtySprites(archive);
    }
    HighlightLog none;
    SerializeHighlightLog(archive, list.highlightLog ? *list.highlightLog : none);
    return !archive.Failed();
}

bool LoadSavedGame(SaveArchive& archive, UnitList& list) {
    list.pendingPick.reset();
    // Dropped before DeleteAllUnits, so that it does not outlive the unit it points to.
    list.playerUnit = nullptr;
    list.visibilitySq = FixedPos{};
    // The tick's cursors that the file does not hold start as in a new
    // battle, so that every load of one file goes on alike.
    list.aiCursor = -1;
    list.recordCountdown = kRecordStartCountdown;
    list.DeleteAllUnits();
    list.unitIdsByName.clear();
    ListScalars(archive, list);
    if (!LoadEntries(archive, list))
        return false;
    // The ids can be checked only now, when the roster has its final size.
    CheckScalars(list);
    SerializeAllLinks(archive, list);
    // The global owns the log and the list holds a plain pointer to it, so both must be replaced
    // together.
    Highlights = std::make_unique<HighlightLog>();
    list.highlightLog = Highlights.get();
    list.mapDecor = std::make_unique<MapDecor>();
    list.mapDecor->Load(true);
    list.mapDecor->SerializeCasualtySprites(archive);
    SerializeHighlightLog(archive, *list.highlightLog);
    if (archive.Failed())
        return false;
    ListTopCommanders(list);
    return true;
}

bool SerializeCarryOver(SaveArchive& archive, UnitList& list,
                        std::vector<std::unique_ptr<CUnit>>& carried) {
    if (archive.storing) {
        StoreEntries(archive, list);
    } else {
        int32_t count = 0;
        if (!Count(archive, count, static_cast<int32_t>(kMaxUnits), kEntryBytes))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<CUnit> unit = LoadEntry(archive, false);
            if (!unit)
                return false;
            // Unlike LoadEntries, this neither adds the unit to the roster nor renumbers it. Units
            // read before a failure stay in `carried`.
            unit->Serialize(archive);
            carried.push_back(std::move(unit));
        }
    }
    if (!list.mapDecor)
        list.mapDecor = std::make_unique<MapDecor>();
    list.mapDecor->SerializeCasualtySprites(archive);
    return !archive.Failed();
}

} // namespace

bool SerializeUnits(SaveArchive& archive, UnitList& list,
                    std::vector<std::unique_ptr<CUnit>>* carried) {
    if (archive.carryOver) {
        // Without a vector from the caller the units must still be read to reach the casualty
        // sprites behind them; they are destroyed on return.
        std::vector<std::unique_ptr<CUnit>> dropped;
        return SerializeCarryOver(archive, list, carried ? *carried : dropped);
    }
    return archive.storing ? StoreSavedGame(archive, list) : LoadSavedGame(archive, list);
}

void SerializeHighlightEvent(SaveArchive& archive, HighlightEvent& event) {
    // These fields make up the 15 bytes of kEventBytes, so a change here must be made there too.
    Byte(archive, event.kind);
    Int16(archive, event.unitId);
    archive.Int(event.time, 0);
    for (int16_t& actor : event.actors)
        Int16(archive, actor);
}

void SerializeHighlightLog(SaveArchive& archive, HighlightLog& log) {
    auto count = static_cast<int32_t>(log.events.size());
    if (archive.storing) {
        archive.Int(count, 0);
        for (HighlightEvent& event : log.events)
            SerializeHighlightEvent(archive, event);
        return;
    }
    log.events.clear();
    log.lines.clear();
    if (!Count(archive, count, INT32_MAX, kEventBytes))
        return;
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        HighlightEvent event;
        SerializeHighlightEvent(archive, event);
        // Tested after the whole event is read, so that a dropped one keeps the archive in step.
        // An unknown unitId drops the event, while an unknown actor only becomes -1.
        if (!TheUnitList.GetUnit(event.unitId))
            continue;
        for (int16_t& actor : event.actors)
            if (!TheUnitList.GetUnit(actor))
                actor = -1;
        log.events.push_back(event);
    }
}
