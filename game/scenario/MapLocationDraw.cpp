/*
 * Draws sprites on the battlefield for map locations and for replay markers. Both paths skip what
 * lies outside the view quad and end in DrawOnGround. A location picks its sprite by holder army,
 * a marker by its kind, through names that are read from the defines when first needed and then
 * kept in the set.
 */
#include "game/scenario/MapLocationDraw.h"

#include "game/app/shared/WorldFrame.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecals.h"
#include "game/map/SpriteViewFrame.h"
#include "game/units/UnitList.h"

namespace {

constexpr const char* kLocationSpriteFolder = "Graphics\\Misc\\";
constexpr const char* kMarkerKeys[3] = {"AnyMaj", "BlueMaj", "RedMaj"};

// The pose is two-dimensional and its y runs along the ground, hence it becomes z here; alpha 255
// is fully opaque.
void DrawOnGround(GfxSprite* sprite, const FixedPose& pose) {
    SpritePlacement at;
    at.x = pose.position.x;
    at.z = pose.position.y;
    at.alpha = 255;
    GfxSprite::DrawAt(sprite, SpriteViewFrame(pose, sprite, false), at);
}

// A name already filled is kept, so GetDefine is asked again just for names that are still empty.
void ReadMarkerNames(MapLocationSet& set) {
    for (size_t i = 0; i < set.markerSprites.size(); ++i) {
        if (set.markerSprites[i].empty())
            set.markerSprites[i] = GetDefine(kMarkerKeys[i], "Defines");
    }
}

} // namespace

GfxSprite* LocationSprite(const MapLocation& location) {
    if (location.holderArmy < 0 ||
        static_cast<size_t>(location.holderArmy) >= location.sprites.size())
        return nullptr;
    return location.sprites[static_cast<size_t>(location.holderArmy)];
}

void DrawMapLocations(MapLocationSet& set, int32_t ticks) {
    for (const auto& location : set.locations) {
        if (!location->active || !IsInViewQuad(TheMap, location->pose.position))
            continue;
        if (GfxSprite* sprite = LocationSprite(*location))
            DrawOnGround(sprite, location->pose);
        // Placed even when the location has no sprite for its holder.
        PlaceDecal(MapDecals, location->pose.position, ticks);
    }
}

void DrawObjectiveMarker(MapLocationSet& set, const ObjectiveMarker& marker) {
    if (marker.kind < 0 || marker.kind > 2)
        return;
    const FixedPose pose = FixedPose::FromValues(
        FixedPos::FromFloat(marker.x), FixedPos::FromFloat(marker.z),
        FixedPos::FromFloat(marker.facingX), FixedPos::FromFloat(marker.facingZ));
    if (!IsInViewQuad(TheMap, pose.position))
        return;
    // Has to run before the lookup, which takes the name by kind: kind 2 uses the one read from
    // RedMaj.
    ReadMarkerNames(set);
    if (GfxSprite* sprite = FindSprite(kLocationSpriteFolder,
                                       set.markerSprites[static_cast<size_t>(marker.kind)], false))
        DrawOnGround(sprite, pose);
}
