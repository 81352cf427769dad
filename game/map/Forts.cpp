/*
 * Keeps the damage of firing lines and works out the cover they still give. Slot access goes
 * through LineInSlot, which checks brush, slot and index before touching FortLines, so its callers
 * only have to handle null.
 */
#include "game/map/Forts.h"

#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapCells.h"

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

} // namespace

MapBrush* FindFortByUnit(int32_t unitId) {
    // Refused before the search, so that a negative id cannot match a negative garrison entry.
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
        // The cap keeps the remaining share in FortLineCover from going below zero: 90 plus 20
        // with a maximum of 100 stores 100.
        line->damage = std::min(line->damage + amount, line->maxDamage);
    }
}

int32_t FortLineCover(int slot, const MapBrush& fort) {
    const FortLine* line = LineInSlot(fort, slot);
    // A zero maximum must leave here, as it is the divisor below.
    if (!line || line->maxDamage == 0) {
        return fort.cover;
    }
    // Damage 25 of 100 leaves 0.75, so a cover of 40 gives 30.
    const FixedPos left = FixedPos::FromInt(1) - FixedDiv(FixedPos::FromInt(line->damage),
                                                          FixedPos::FromInt(line->maxDamage));
    return static_cast<int32_t>(FixedPos::ToInt(FixedMul(FixedPos::FromInt(fort.cover), left)));
}

int32_t FortDamage(const MapBrush& fort) {
    int32_t total = 0;
    for (int slot = 0; slot < kFortActiveSlots; ++slot) {
        const FortLine* line = LineInSlot(fort, slot);
        if (!line) {
            // The sum ends at the first slot without a line; slots behind it are not read.
            break;
        }
        total += line->damage;
    }
    return total;
}
