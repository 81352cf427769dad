/*
 * Converts a map position to widget pixels by scaling each coordinate against the map extent in
 * 128-bit integers, then narrows to 32 bits as the last step. Intermediate sums therefore neither
 * overflow nor lose precision.
 */
#include "game/battle/MapWidgetRect.h"

#include "game/foundation/fixed/FixedConvert.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

__extension__ using Wide = __int128;

int32_t Saturate(Wide value) {
    const Wide low = std::numeric_limits<int32_t>::min();
    const Wide high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, low, high));
}

// Division rounding toward minus infinity.
Wide FloorDiv(Wide a, Wide b) {
    // Built-in division truncates toward zero, so -7 / 2 gives -3 and the correction makes it -4.
    const Wide q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The edge plus the coordinate's share of the extent scaled to the side,
// rounded to the nearest pixel with halves up, computed exactly.
int32_t Across(int32_t edge, FixedPos coordinate, int32_t extent, int64_t side) {
    const Wide denominator = Wide{extent} << FixedPos::FractionBits;
    const Wide numerator = Wide{coordinate.raw} * side;
    // Adding half the denominator, with both parts doubled to stay whole, rounds to nearest.
    // Coordinate 25 of extent 1000 on a side of 100 is 2.5, so edge 10 gives 13.
    return Saturate(Wide{edge} + FloorDiv(2 * numerator + denominator, 2 * denominator));
}

} // namespace

bool MapPosToWidgetRect(SpriteRect& out, const SpriteRect& widget, FixedVec2 position,
                        const GfxSprite* icons) {
    const int32_t extent = GetMapExtent();
    if (extent <= 0) {
        out = {widget.left, widget.top, widget.left, widget.top};
        return false;
    }
    const int32_t x = Across(widget.left, position.y, extent, int64_t{widget.right} - widget.left);
    const int32_t y = Across(widget.top, position.x, extent, int64_t{widget.bottom} - widget.top);
    out = {x, y, x, y};
    if (!icons)
        return true;
    out.left = Saturate(Wide{x} - icons->frameWidth / 2);
    out.top = Saturate(Wide{y} - icons->frameHeight / 2);
    // Measured from the left edge, so an odd frame width keeps its full size.
    out.right = Saturate(Wide{out.left} + icons->frameWidth);
    out.bottom = Saturate(Wide{out.top} + icons->frameHeight);
    return true;
}
