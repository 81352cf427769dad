/*
 * Turns the difficulty option into the command level whose orders go by courier, and gives the
 * squared distance that goes with it. CourierLevelFor is the entry for a single command: it
 * filters out the wheels before it asks CourierLevel.
 */
#include "game/battle/CourierLevel.h"

#include "game/app/shared/Options.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/UnitOrderCodes.h"

#include <algorithm>
#include <array>

namespace {

// Courier level of difficulties 0 to 6; 7 takes the custom option.
constexpr std::array<int32_t, 7> kCourierLevel = {-1, -1, -1, 1, 2, 3, 4};
constexpr int32_t kCourierYards = 50;
constexpr std::array<int32_t, 7> kWheelCodes = {
    order::kWheelLeft,    order::kWheelRight,    order::kWheelDir,     order::kWheelLeftFwd,
    order::kWheelLeftBck, order::kWheelRightFwd, order::kWheelRightBck};

} // namespace

int32_t CourierLevel() {
    const int32_t difficulty = OptionValue("difficulty");
    if (difficulty == kCustomDifficulty)
        return OptionValue("courierlvl");
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= kCourierLevel.size())
        return -1;
    // Difficulties 0 to 2 give -1, so no courier is used; difficulty 3 gives 1 and 6 gives 4.
    return kCourierLevel[static_cast<size_t>(difficulty)];
}

bool IsWheelCommand(int32_t code) {
    return std::find(kWheelCodes.begin(), kWheelCodes.end(), code) != kWheelCodes.end();
}

int32_t CourierLevelFor(int32_t code) {
    // The wheel test comes first, so it overrides the custom level too.
    return IsWheelCommand(code) ? -1 : CourierLevel();
}

FixedPos CourierDistanceSq() {
    const FixedPos distance = YardsToUnits(kCourierYards);
    return FixedMul(distance, distance);
}
