// Placing a map position on a 2D map widget: map x runs down the widget and
// map z across it.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/map/GfxSprite.h"

// The widget point of the position (a rectangle of no size), or with an
// icon sheet its frame centred there. A map extent of 0 gives the widget's
// top left corner.
void MapPosToWidgetRect(SpriteRect& out, const SpriteRect& widget, FixedVec2 position,
                        const GfxSprite* icons);
