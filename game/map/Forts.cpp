#include "game/map/Forts.h"

#include "game/app/world/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapCells.h"
#include "game/units/CUnit.h"

#include <algorithm>

namespace {

// The firing line in a manned slot of a fort, or null.
FortLine* LineInSlot(const MapBrush& fort, int slot) {
    if (!fort.IsFort() || slot < 0 || slot >= kFortActiveSlots) {
        return nullptr;
    }
    const int32_t index = fort.fortLines[slot];
    if (index < 0 || index >= static_cast<int32_t>(FortLines.size())) {
        return nullptr;
    }
    return &FortLines[static_cast<size_t>(index)];
}

// r² whole cells as a squared-distance bound.
FixedPos SquaredCells(int64_t cells) {
    const int64_t limit = int64_t{1} << 17;
    const int64_t r = std::clamp<int64_t>(cells, 0, limit);
    return FixedPos::FromRaw((r * r) << FixedPos::FractionBits);
}

} // namespace

bool CanUseFort(const CUnit& unit, const MapBrush& brush) {
    if (unit.BranchType() == kBranchCourier) {
        return true;
    }
    if (!brush.IsFort()) {
        return false;
    }
    const int32_t side = unit.m_key.levels[0];
    if (brush.garrisonMen != 0 && brush.holdingSide != side) {
        return false;
    }
    if (unit.IsCommander()) {
        return true;
    }
    if (brush.holdingSide == side && brush.capacity < brush.garrisonMen) {
        return false;
    }
    return unit.BranchType() == kBranchInfantry;
}

void FindNearestFort(FixedPos radius, FixedVec2& out, const CUnit& unit) {
    out = FixedVec2{};
    if (GridWidth <= 0) {
        return;
    }
    const int64_t cells = FixedPos::ToInt(FixedDiv(radius, GridCellSize));
    CellXY cell;
    PosToCell(cell, unit.Location());
    if (!FindNearestRoadPoint(TheMap, cell, kPointFort, -1, SquaredCells(cells))) {
        return;
    }
    const MapBrush& fort = TerrainAtCell(cell);
    if (CanUseFort(unit, fort)) {
        out = {fort.fortX, fort.fortY};
    }
}

MapBrush* FindFortByUnit(int32_t unitId) {
    if (unitId < 0) {
        return nullptr;
    }
    for (const FortLine& line : FortLines) {
        if (std::find(std::begin(line.garrison), std::end(line.garrison), unitId) !=
            std::end(line.garrison)) {
            return TheMap.Brush(line.fortId);
        }
    }
    return nullptr;
}

void AddFortDamage(int32_t amount, int slot, MapBrush& fort) {
    if (FortLine* line = LineInSlot(fort, slot)) {
        line->damage = std::min(line->damage + amount, line->maxDamage);
    }
}

int32_t FortLineCover(int slot, const MapBrush& fort) {
    const FortLine* line = LineInSlot(fort, slot);
    if (!line || line->maxDamage == 0) {
        return fort.cover;
    }
    const FixedPos left = FixedPos::FromInt(1) - FixedDiv(FixedPos::FromInt(line->damage),
                                                          FixedPos::FromInt(line->maxDamage));
    return static_cast<int32_t>(FixedPos::ToInt(FixedMul(FixedPos::FromInt(fort.cover), left)));
}

int32_t FortDamage(const MapBrush& fort) {
    int32_t total = 0;
    for (int slot = 0; slot < kFortActiveSlots; ++slot) {
        const FortLine* line = LineInSlot(fort, slot);
        if (!line) {
            break;
        }
        total += line->damage;
    }
    return total;
}
