// Sprites of a unit class's sets left on the map (fallen officers, riders).
#include "game/foundation/log/GameLog.h"
#include "game/map/MapDecor.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"

namespace {

// States 0 to 8 index the sprite array directly; the two slots after them hold the default and the
// alternate sprite.
constexpr int32_t kStateSprites = 9;
constexpr size_t kDefaultSprite = 9;
constexpr size_t kAlternateSprite = 10;

GfxSprite* ChooseSprite(const UnitModel* set, int32_t state) {
    if (!set)
        return nullptr;
    if (state >= 0)
        return set->sprites[static_cast<size_t>(state)];
    // State -1 asks for the default sprite. A lower state takes the alternate, or the default
    // where the set has no alternate.
    if (state == -1 || !set->sprites[kAlternateSprite])
        return set->sprites[kDefaultSprite];
    return set->sprites[kAlternateSprite];
}

} // namespace

void PlaceUnitGlobalSprite(int32_t variant, const UnitClassType& record, const FixedVec2& position,
                           int32_t state, bool settle) {
    const UnitModel* set = record.flagBearerModel;
    // A negative variant keeps the flag bearer's model. One past the end falls back to set 0: with
    // three sets, variant 5 gives set 0.
    if (variant >= 0)
        set = record.spriteSets[variant < static_cast<int32_t>(record.spriteSets.size())
                                    ? static_cast<size_t>(variant)
                                    : 0];
    if (!set || state >= kStateSprites) {
        Log("Error UnitGlobal:%s Sprite Index:%d", record.name.c_str(), variant);
        return;
    }
    // The main model and its two sub-models use the same state; a missing sub-model leaves a null
    // entry.
    GfxSprite* const chosen[3] = {ChooseSprite(set, state), ChooseSprite(set->subModels[0], state),
                                  ChooseSprite(set->subModels[1], state)};
    if (TheUnitList.mapDecor)
        AddScatteredMapSprite(position, chosen, *TheUnitList.mapDecor, settle);
}
