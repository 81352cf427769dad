// Replay playback: the unit list shows one recorded snapshot at a time and
// moves through them at the chosen speed instead of simulating.
#include "game/app/shared/Highlights.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/MapLocationDraw.h"
#include "game/scenario/Replay.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include "engine/core/QVEngine.h"
#include "engine/world/entities/QVGameEntity.h"

#include <algorithm>
#include <array>
#include <climits>
#include <set>

namespace {

// Length of one replay step in ticks. StepReplay reloads the countdown with it each time it moves
// to another snapshot.
constexpr int32_t kStepTicks = 360;
constexpr float kFlagEntitySetting = 50.0f;
constexpr const char* kSidePrefixes[] = {"blue", "red"};
constexpr const char* kFlagKinds[] = {"_infantry", "_artillery", "_cavalry",
                                      "_inf-fire", "_arty-fire", "_cav-fire",
                                      "_ammo",     "_courier",   "_officer"};
constexpr int kCavalryFireKind = 5;

// Callers widen to 64 bits before they add or subtract, so the sum cannot overflow. This brings
// the result back to the nearest 32-bit value.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A unit's id is its roster index, so the roster order must match the ids stored in the snapshots.
// A unit with no state in this snapshot is passed a null start location.
void ApplySnapshot(const UnitList& list, const ReplaySnapshot& snapshot) {
    CurrentGameTime = snapshot.gameTime;
    for (size_t id = 0; id < list.roster.size(); ++id) {
        const auto found = snapshot.states.find(static_cast<int32_t>(id));
        list.roster[id]->ApplyStartLocation(found == snapshot.states.end() ? nullptr
                                                                           : found->second.get());
    }
}

void CreateFlagEntities(UnitList& list) {
    for (int i = 0; i < kFlagEntityCount; ++i) {
        D3DXVECTOR3 origin{};
        Quorvane::QVGameEntity* entity =
            QV.gameEngine.AddInstanceByName(FlagEntityName(i), &origin);
        if (entity)
            entity->SetFloatVariable("flagscale", kFlagEntitySetting);
        list.flagEntities[static_cast<size_t>(i)] = entity;
    }
}

} // namespace

// Indices run in blue and red pairs: 10 / 2 and 11 / 2 are both kind 5, and the remainder picks
// the side. Given at least 12 flag entities, 10 is "blue_cav-fire" and 11 is "red_cav_fire".
std::string FlagEntityName(int index) {
    const int kind = std::clamp(index, 0, kFlagEntityCount - 1) / 2;
    const int side = index % 2;
    if (kind == kCavalryFireKind && side == 1)
        return std::string(kSidePrefixes[side]) + "_cav_fire";
    return std::string(kSidePrefixes[side]) + kFlagKinds[kind];
}

void UnitList::RebuildAfterLoad() {
    ResetForBattle();
    topCommanders.clear();
    highlightLog->Clear();
    if (!PrepareField() || snapshots.empty())
        return;
    CreateFlagEntities(*this);
    ApplySnapshot(*this, *snapshots.front());
    RelinkShownUnits();
    // The links now match the first snapshot, so StepReplay relinks only once another one is
    // shown.
    linkedSnapshot = 0;
    // Counts distinct army numbers among the units seen in the first snapshot, so an army not
    // shown there is left out of sideCount.
    std::set<uint8_t> armies;
    for (const CUnit* unit : roster)
        if (unit->m_seen)
            armies.insert(unit->m_key.levels[0]);
    sideCount = static_cast<int32_t>(armies.size());
    if (currentUnitId < 0 && !roster.empty())
        SelectUnit(*roster.front());
    CheckCurrentUnit();
}

void UnitList::StepReplay(int32_t ticks) {
    if (snapshots.empty())
        return;
    // One call moves by replayStep at most once. With 100 left and 150 ticks passed, the countdown
    // falls to -50 and restarts at 360, so the extra 50 are dropped.
    recordCountdown = Saturate(int64_t{recordCountdown} - ticks);
    if (recordCountdown <= 0) {
        recordCountdown = kStepTicks;
        replaySnapshot = Saturate(int64_t{replaySnapshot} + replayStep);
    }
    // Clamping on each call stops playback at the first or last snapshot. The early return for an
    // empty list keeps the upper bound from being -1.
    replaySnapshot = std::clamp(replaySnapshot, 0, static_cast<int32_t>(snapshots.size()) - 1);
    const ReplaySnapshot& shown = *snapshots[static_cast<size_t>(replaySnapshot)];
    ApplySnapshot(*this, shown);
    if (TheMapLocations)
        for (const auto& marker : shown.markers)
            DrawObjectiveMarker(*TheMapLocations, *marker);
    // Relinking reads m_seen, so it must follow ApplySnapshot. It is skipped while the same
    // snapshot stays on show.
    if (linkedSnapshot != replaySnapshot) {
        RelinkShownUnits();
        linkedSnapshot = replaySnapshot;
    }
}

// Every link of the last snapshot goes first, so that a unit not shown
// keeps none and a commander lists only shown units.
void UnitList::RelinkShownUnits() {
    for (CUnit* unit : roster) {
        unit->m_superior = nullptr;
        if (auto* hq = dynamic_cast<CUnitBrig*>(unit)) {
            hq->m_artillery.clear();
            hq->m_supportUnits.clear();
            hq->m_subordinates.clear();
        }
    }
    // Linking needs its own pass, because a commander later in the roster would otherwise have its
    // lists cleared after units had joined them.
    for (size_t i = 0; i < roster.size(); ++i)
        if (roster[i]->m_seen)
            LinkToSuperior(*roster[i], static_cast<int32_t>(i), true);
}
