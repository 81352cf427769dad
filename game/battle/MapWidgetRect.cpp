#include "game/battle/MapWidgetRect.h"

#include "game/units/FixedConvert.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

int32_t Saturate(double value) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::fmin(std::fmax(value, kLow), kHigh));
}

// The widget coordinate of the edge plus the coordinate's share of the
// extent scaled to the side, rounded to the nearest pixel (halves up).
int32_t Across(int32_t edge, FixedPos coordinate, int32_t extent, int64_t side) {
    const double share = FixedPos::ToDouble(coordinate) / extent * static_cast<double>(side);
    return Saturate(static_cast<double>(edge) + std::floor(share + 0.5));
}

int32_t Offset(int32_t base, int64_t delta) {
    return Saturate(static_cast<double>(int64_t{base} + delta));
}

} // namespace

bool MapPosToWidgetRect(SpriteRect& out, const SpriteRect& widget, FixedVec2 position,
                        const GfxSprite* icons) {
    const int32_t extent = GetMapExtent();
    if (extent <= 0)
        return false;
    const int32_t x = Across(widget.left, position.y, extent, int64_t{widget.right} - widget.left);
    const int32_t y = Across(widget.top, position.x, extent, int64_t{widget.bottom} - widget.top);
    out = {x, y, x, y};
    if (!icons)
        return true;
    out.left = Offset(x, -(icons->frameWidth / 2));
    out.top = Offset(y, -(icons->frameHeight / 2));
    out.right = Offset(out.left, icons->frameWidth);
    out.bottom = Offset(out.top, icons->frameHeight);
    return true;
}
