// The record every unit writes through the save archive: its names and key,
// its counters, flags and times, its figures, attributes, formation, flags,
// casualty sources and tile lists. Loading checks every count against its
// bound and the bytes left, and brings values outside their range back to a
// new unit's.
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/Arsenal.h"
#include "game/map/GfxSprite.h"
#include "game/scenario/save/SaveFields.h"
#include "game/scenario/save/UnitRecordParts.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"

#include <algorithm>

using namespace SaveFields;

namespace {

constexpr uint8_t kMaxStateCode = 12;
constexpr uint32_t kLegacyBlockBytes = 32;

// Fields 1 to 13: names, key, ids and flags. The man count and the legacy
// block count come back for the later fields.
void SerializeHead(SaveArchive& archive, CUnit& unit, int16_t& manCount, int32_t& legacy) {
    Name(archive, unit.m_name);
    Name(archive, unit.m_name2);
    archive.Key(unit.m_key);
    Int16(archive, unit.m_id);
    Int16(archive, manCount);
    if (!archive.storing && manCount < 0)
        archive.MarkFailed();
    archive.Int(unit.m_primaryId, 0);
    archive.Int(unit.m_ammo, 0);
    archive.Int(legacy, 0);
    if (!archive.storing && legacy < 0)
        archive.MarkFailed();
    archive.Int(unit.m_targetUnitId, 0);
    Byte(archive, unit.m_unitFlags);
    if (!archive.storing)
        unit.m_unitFlags &= static_cast<uint8_t>(~kUnitRecorded);
    UInt(archive, unit.m_flags);
    Int16(archive, unit.m_offshootId);
    Name(archive, unit.m_idName);
}

// Field 27: an arsenal index in old files, the weapon's name since version 7.
void SerializeWeapon(SaveArchive& archive, CUnit& unit) {
    const Arsenal& arsenal = *App.arsenal;
    if (archive.storing || archive.version >= 7) {
        const char* stored = archive.storing ? arsenal.WeaponName(unit.m_weapon) : nullptr;
        std::string name = stored ? stored : "";
        archive.Text(name, 0);
        if (!archive.storing && !archive.Failed())
            unit.m_weapon = name.empty() ? -1 : arsenal.FindWeapon(name);
        return;
    }
    archive.Int(unit.m_weapon, 0);
    if (unit.m_weapon >= arsenal.WeaponCount())
        unit.m_weapon = -1;
    unit.m_weapon = std::max(unit.m_weapon, -1);
}

// Fields 14 to 36: counters, strengths, state, weapon and the AI's values.
void SerializeCounters(SaveArchive& archive, CUnit& unit) {
    Fixed(archive, unit.m_haltRange);
    archive.Int(unit.m_moraleLevel, 0);
    archive.Int(unit.m_moraleLevelPrev, 0);
    archive.Int(unit.m_kills, 0);
    archive.Int(unit.m_losses, 0);
    archive.Int(unit.m_menNow, 0);
    archive.Int(unit.m_menTransferred, 0);
    archive.Int(unit.m_menStart, 0);
    archive.Int(unit.m_flagFrame, 0);
    archive.Int(unit.m_flag2Frame, 0);
    Byte(archive, unit.m_state);
    if (!archive.storing && unit.m_state > kMaxStateCode)
        unit.m_state = 0;
    archive.Int(unit.m_leaderBonus, 0);
    archive.Int(unit.m_supportBonus, 0);
    SerializeWeapon(archive, unit);
    archive.Int(unit.m_ammoStart, 0);
    archive.Int(unit.m_fortMen, 0);
    archive.Int(unit.m_reloadTicks, 0);
    Int16(archive, unit.m_figureSlots);
    SignedByte(archive, unit.m_pictFirst);
    SignedByte(archive, unit.m_pictLast);
    archive.Int(unit.m_aiCountdown, 0);
    Vec2(archive, unit.m_guardTarget);
    archive.Int(unit.m_aiValue, 0);
    // A unit always counts at least one man at the start.
    unit.m_menStart = std::max(unit.m_menStart, 1);
}

// Fields 37 to 67: flags, points, times and positions.
void SerializeStates(SaveArchive& archive, CUnit& unit) {
    for (bool* flag :
         {&unit.m_wasEngaged, &unit.m_engaged, &unit.m_outOfPlay, &unit.m_hidden, &unit.m_seen,
          &unit.m_seenByPlayer, &unit.m_takeCommand, &unit.m_hitFlag, &unit.m_humanControlled})
        Flag(archive, *flag);
    Float(archive, unit.m_points);
    archive.Int(unit.m_guardMode, 0);
    archive.Int(unit.m_aiInterval, 0);
    archive.Int(unit.m_blockedTicks, 0);
    archive.Int(unit.m_fleeCountdown, 0);
    archive.Int(unit.m_stateTime, 0);
    Reserved(archive, 4);
    archive.Int(unit.m_flagAnimTime, 0);
    archive.Int(unit.m_figureRefreshTicks, 0);
    Reserved(archive, 4);
    Reserved(archive, 4);
    Fixed(archive, unit.m_orderCover);
    archive.Int(unit.m_lastShockTime, 0);
    archive.Int(unit.m_lastFlankHitTime, 0);
    archive.Int(unit.m_lastHeightFireTime, 0);
    Reserved(archive, 8);
    Vec2(archive, unit.m_lastSeenPos);
    Reserved(archive, 16);
    Reserved(archive, 16);
    Pose(archive, unit.m_destination);
    Vec2(archive, unit.m_playerDestination);
    SerializeFootprint(archive, unit.m_extremes);
}

// Fields 69 and 70: the figures, rebuilt for the loaded count (the records
// past 200 all land in the last one), then the dropped legacy blocks.
void SerializeFigures(SaveArchive& archive, CUnit& unit, int16_t manCount, int32_t legacy) {
    const int32_t count = std::max<int32_t>(manCount, 0);
    if (!archive.storing) {
        if (!CountFits(archive, count, ManRecordBytes(archive)))
            return;
        const auto slots = std::clamp<int32_t>(count, kMinFigureSlots, kMaxFigureSlots);
        unit.m_men.assign(static_cast<size_t>(slots), ManRecord{});
        unit.m_figureSlots = static_cast<int16_t>(slots);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = archive.storing ? i : std::min(i, kMaxFigureSlots - 1);
        SerializeManRecord(archive, unit.m_men[static_cast<size_t>(slot)]);
    }
    if (archive.storing || !CountFits(archive, legacy, kLegacyBlockBytes))
        return;
    unit.m_figureCount = static_cast<int16_t>(std::min(count, kMaxFigureSlots));
    uint8_t scratch[kLegacyBlockBytes];
    for (int32_t i = 0; i < legacy; ++i)
        archive.Bytes(scratch, sizeof scratch, 0);
}

// Fields 72 and 73: the formation by id, and since version 20 by name.
void SerializeFormation(SaveArchive& archive, CUnit& unit) {
    const FormationTable& drills = *App.drills;
    int32_t id = unit.m_formation ? unit.m_formation->id : -1;
    std::string name = unit.m_formation ? unit.m_formation->name : "";
    archive.Int(id, 0);
    archive.Text(name, 20);
    if (archive.storing || archive.Failed())
        return;
    if (archive.version >= 20)
        id = drills.IdByName(name);
    unit.m_formation =
        id >= 0 && id < static_cast<int>(drills.formations.size()) ? drills.ById(id) : nullptr;
    if (!unit.m_formation)
        Log("BAD FORMATION ID: %d\n", id);
}

// Fields 74 to 76. A carried-over unit keeps the sprites it was made with.
void SerializeFlagSprites(SaveArchive& archive, CUnit& unit) {
    const std::pair<GfxSprite**, const char*> sprites[] = {
        {&unit.m_flagSprite, kSpriteFlagsFolder},
        {&unit.m_flag2Sprite, kSpriteFlagsFolder},
        {&unit.m_flagEffectSprite, kSpriteEffectsFolder}};
    for (const auto& [sprite, folder] : sprites) {
        std::string name = *sprite ? (*sprite)->key : "";
        Name(archive, name);
        if (!archive.storing && !archive.carryOver && !archive.Failed())
            *sprite = FindStoredSprite(folder, name, false);
    }
}

} // namespace

void CUnit::Serialize(SaveArchive& archive) {
    int16_t manCount = static_cast<int16_t>(
        std::min<size_t>(static_cast<size_t>(std::max<int16_t>(m_figureCount, 0)), m_men.size()));
    int32_t legacy = 0;
    SerializeHead(archive, *this, manCount, legacy);
    SerializeCounters(archive, *this);
    SerializeStates(archive, *this);
    SerializeWaypoints(archive, m_waypoints);
    SerializeFigures(archive, *this, manCount, legacy);
    SerializeAttributes(archive, m_attrLevel, m_attrValue);
    SerializeFormation(archive, *this);
    SerializeFlagSprites(archive, *this);
    SerializeCasualtySources(archive, m_attackers);
    SerializeBlock(archive, m_scriptEvent.data(), kScriptEventSlots, true);
    SerializeTiles(archive, m_tiles);
    SerializeTiles(archive, m_tilesPrev);
    if (!archive.storing) {
        m_loopSfxSlot.Clear();
        m_stateSfxSlot.Clear();
    }
}
