#include "game/battle/MapWidgetRect.h"

#include "game/screens/UiUtilities.h"
#include "game/units/FixedConvert.h"

namespace {

// The share of the extent that the coordinate covers, scaled to the side.
int32_t Across(FixedPos coordinate, int32_t extent, int32_t side) {
    if (extent == 0)
        return 0;
    return RoundToNearest(FixedPos::ToFloat(coordinate) / static_cast<float>(extent) *
                          static_cast<float>(side));
}

} // namespace

void MapPosToWidgetRect(SpriteRect& out, const SpriteRect& widget, FixedVec2 position,
                        const GfxSprite* icons) {
    const int32_t extent = GetMapExtent();
    const int32_t x = widget.left + Across(position.y, extent, widget.right - widget.left);
    const int32_t y = widget.top + Across(position.x, extent, widget.bottom - widget.top);
    out = {x, y, x, y};
    if (!icons)
        return;
    out.left = x - icons->frameWidth / 2;
    out.top = y - icons->frameHeight / 2;
    out.right = out.left + icons->frameWidth;
    out.bottom = out.top + icons->frameHeight;
}
