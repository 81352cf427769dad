/*
 * Turns map points, keys, floats and progress bar texts into the plain values that drawing and
 * game code work with. The progress bar is the longest path: its text is cut into three parts,
 * each is read as a literal or through the variable store, and the resulting share of the width is
 * rounded and saturated into a rectangle edge. Reading a "#" part can make the store take the
 * variable in from the settings.
 */
#include "game/app/shared/UiUtilities.h"

#include "game/app/shared/VariableStore.h"
#include "game/foundation/tables/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined. NaN would pass through the clamp, so callers must exclude it.
int32_t Saturated(double value) {
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, low, high));
}

// A "#" part is a number variable (read with the settings fallback); any
// other part a decimal number.
int32_t BarNumber(const std::string& part, VariableStore& store) {
    if (!part.starts_with('#'))
        return DecimalToInt(part.c_str());
    int32_t number = 0;
    std::string text;
    store.GetText(part, text, &number);
    return number;
}

} // namespace

FixedPos SquaredMapDistance(FixedVec2 a, FixedVec2 b) {
    // The difference is turned into yards before it is squared, so the result is in square yards.
    return a == b ? FixedPos{} : FixedVec2::LengthSq(FixedVec2::ToYards(a - b));
}

bool OobKeyNotEqual(const OobKey& a, const OobKey& b) {
    return !OobKey::Equals(a, b);
}

int32_t RoundToNearest(float x) {
    if (std::isnan(x))
        return 0;
    const double value = x;
    const double low = std::floor(value);
    const double high = std::ceil(value);
    // A whole number has equal floor and ceiling, so the comparison is false and the number itself
    // comes back. Infinities also end at the upper branch and saturate.
    return Saturated(value - low < high - value ? low : high);
}

void ProgressBarRect(const std::string& text, VariableStore& store, const RECT& full, RECT& out) {
    const size_t first = text.find('-');
    // With fewer than two hyphens the missing parts become empty text instead of raising an error
    // from substr.
    const size_t second = first == std::string::npos ? first : text.find('-', first + 1);
    const std::string minimumText = text.substr(0, first);
    const std::string valueText =
        first == std::string::npos ? std::string() : text.substr(first + 1, second - first - 1);
    const std::string maximumText =
        second == std::string::npos ? std::string() : text.substr(second + 1);
    // 64-bit values keep the subtractions below from overflowing when the limits lie far apart.
    const int64_t minimum = BarNumber(minimumText, store);
    const int64_t maximum = BarNumber(maximumText, store);
    int64_t value = BarNumber(valueText, store);
    if (value > maximum)
        value = maximum;
    else if (value < minimum)
        value = minimum;
    out = full;
    // An empty range must leave here, since the width below is divided by the range.
    if (maximum == minimum) {
        out.right = full.left;
        return;
    }
    // For "0-25-100" and a rectangle from 10 to 210 this gives 200 / 100 * 25 = 50, so the right
    // edge lands at 60.
    const float width = static_cast<float>(int64_t{full.right} - full.left) /
                        static_cast<float>(maximum - minimum) * static_cast<float>(value - minimum);
    out.right = Saturated(static_cast<double>(full.left) + RoundToNearest(width));
}
