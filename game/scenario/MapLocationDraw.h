// Drawing the map locations on the battlefield and the objective markers of
// a played-back recording.
#pragma once

#include "game/battle/MapLocation.h"

struct ObjectiveMarker;

// The sprite drawn for the location: the entry of its holder army; null
// when that entry is missing or empty.
GfxSprite* LocationSprite(const MapLocation& location);
// Every active location in view: its holder's sprite at ground height, and
// the objective decal under it (`ticks` passed on to the decal).
void DrawMapLocations(MapLocationSet& set, int32_t ticks);
// One replay marker: kind 0 "AnyMaj", 1 "BlueMaj", 2 "RedMaj"; another kind
// is not drawn.
void DrawObjectiveMarker(MapLocationSet& set, const ObjectiveMarker& marker);
