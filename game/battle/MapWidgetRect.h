// Placing a map position on a 2D map widget: map x runs down the widget and
// map z across it.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/map/GfxSprite.h"

// The widget point of the position (a rectangle of no size), or with an
// icon sheet its frame centred there; halves round up and every edge is held
// within the 32-bit range. False while the map has no extent: the rectangle
// is then the widget's top left point and nothing should be drawn there.
bool MapPosToWidgetRect(SpriteRect& out, const SpriteRect& widget, FixedVec2 position,
                        const GfxSprite* icons);
