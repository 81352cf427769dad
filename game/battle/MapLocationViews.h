// What the screens show of the map locations: the battle screen's objective
// variables, the briefing's objective lines, the objective and message
// lists, the command map's icons and tip, and a headquarters' hold status.
// Reading the time left keeps the hold time at 0 while a hold start lies
// ahead; nothing else changes a location.
#pragma once

#include "game/battle/MapLocation.h"
#include "game/foundation/fixed/FixedVec.h"
#include "game/map/GfxSprite.h"

#include <functional>
#include <string>
#include <vector>

// "hh:mm:ss" of a tick count.
std::string FormatHoldTime(int32_t ticks);
// "obj1".."obj3" and "objdone1".."objdone3" from the first three locations.
void UpdateObjectiveVars(MapLocationSet& set);
// The briefing variables of one location and its priority; false for an
// index outside the set.
bool SetObjectiveVars(int32_t index, MapLocationSet& set, int32_t& priority);
// One item per location the current unit may see listed.
void FillObjectiveList(const MapLocationSet& set, std::vector<std::string>& list);
// The received (or sent) messages, newest first, handed to `markup`.
void FillLogMessageList(std::vector<std::string>& list, const MapLocationSet& set, bool received,
                        const std::function<void(std::vector<std::string>&)>& markup);
// The command-map frame of an open location's icon.
int32_t ObjectiveIconFrame(const MapLocation& location, int32_t framesPerRow);
// Draws the icon of every open location on the map widget; the one under
// the mouse gives the tip text and its rectangle.
void ObjectiveTipAt(GfxSprite* icons, std::string& tip, MapLocationSet& set, float depth,
                    const SpriteRect& area, SpriteRect& hovered, POINT mouse);
// The tip of one location ("IDS_OBJLINE" when it is a format for its
// values, else the name).
std::string ObjectiveTip(MapLocation& location);
// "name - hh:mm:ss left" of the first open location the unit holds; false
// (text emptied) when it holds none.
bool ObjectiveHoldStatus(std::string& text, MapLocationSet& set, int32_t unitId);
// The same with the distance from the position and the radius in yards.
bool ObjectiveHoldStatusRange(std::string& text, MapLocationSet& set, int32_t unitId,
                              FixedVec2 position);
