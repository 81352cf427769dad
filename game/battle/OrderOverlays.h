// The units on the 2D map widgets (the battle bar's small map and the
// command map): an icon per unit, the current unit's destination, assigned
// area and objective box, the player's own unit on top, the current
// location, the way points, and the tooltip of the icon under the mouse.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/map/GfxSprite.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

class MapIconSink;
class UnitList;

// What one widget asks to be drawn.
struct OrderOverlayRequest {
    GfxSprite* icons = nullptr;
    bool showDestinations = false;
    float depth = 0.0f;
    SpriteRect widget;
    // The mouse in the widget's screen coordinates.
    POINT mouse{};
    // Optional way points to mark.
    const std::vector<FixedVec2>* waypoints = nullptr;
};

// Draws the overlays of the battle into the sink; the icon under the mouse
// (the last drawn there) gives the translated tooltip and its rectangle,
// both left untouched when there is none.
void DrawOrderOverlaysTo(UnitList& list, const OrderOverlayRequest& request, std::string& tooltip,
                         SpriteRect& tooltipRect, MapIconSink& sink);
