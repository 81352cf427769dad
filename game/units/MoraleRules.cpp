/*
 * Looks up event effects and surrender chances in constant tables, and works out the extra cost of
 * losses that follow closely on one another. That cost rests on two defines, which KeptPacing
 * reads at first need and holds in a static. A nonzero limit then stays in force until
 * ForgetKillPacing clears it.
 */
#include "game/units/MoraleRules.h"

#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/tables/RuleDefines.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<EventEffect, kBattleEventKinds> kEvents{{{10, 25},
                                                              {15, 50},
                                                              {20, 200},
                                                              {25, 425},
                                                              {1, 0},
                                                              {30, 75},
                                                              {35, 450},
                                                              {10, 40},
                                                              {20, 30},
                                                              {-3, -3},
                                                              {80, 0},
                                                              {0, -1}}};

// By Morale level 0-3, 4-5, 6-7, 8-9; Experience 0..9.
constexpr int kSurrenderRows[4][10] = {{100, 100, 75, 75, 75, 50, 50, 50, 50, 50},
                                       {75, 75, 50, 50, 50, 30, 30, 30, 30, 30},
                                       {50, 50, 30, 30, 30, 15, 15, 15, 15, 15},
                                       {25, 25, 20, 20, 20, 0, 0, 0, 0, 0}};

struct Pacing {
    int32_t maxNextTicks = 0;
    int32_t penalty = 0;
};

// A limit of 0 ticks doubles as the mark for "not read yet", so a define of 0 is fetched again on
// each call.
Pacing& KeptPacing() {
    static Pacing pacing;
    if (pacing.maxNextTicks == 0) {
        pacing.maxNextTicks = GetDefineInt("CMMaxNextKillTime", 0, "BattleDef") * 360;
        pacing.penalty = GetDefineInt("CMMaxKillTimePenalty", 0, "BattleDef");
    }
    return pacing;
}

} // namespace

EventEffect EventEffectOf(int kind) {
    return kind >= 0 && kind < kBattleEventKinds ? kEvents[static_cast<size_t>(kind)]
                                                 : EventEffect{};
}

int SurrenderChance(int moraleLevel, int experienceLevel) {
    const int morale = std::clamp(moraleLevel, 0, 9);
    const int experience = std::clamp(experienceLevel, 0, 9);
    // Morale 6 with experience 4 takes row 2, column 4: 30 percent.
    const int row = morale <= 3 ? 0 : morale <= 5 ? 1 : morale <= 7 ? 2 : 3;
    return kSurrenderRows[row][experience];
}

int32_t KillPacingLoss(int32_t interval, int state) {
    const Pacing& pacing = KeptPacing();
    // With a limit of 0 every positive interval leaves here too, so the division below never meets
    // a zero divisor.
    if (state == 7 || interval <= 0 || interval >= pacing.maxNextTicks)
        return 0;
    const FixedPos left = FixedPos::FromInt(pacing.maxNextTicks - interval);
    const FixedPos share = FixedDiv(left, FixedPos::FromInt(pacing.maxNextTicks));
    // The added half rounds to the nearest whole: with a limit of 3600 ticks, an interval of 1800
    // and a penalty of 3, the share is 0.5, and 1.5 + 0.5 gives 2.
    const FixedPos extra =
        FixedMul(share, FixedPos::FromInt(pacing.penalty)) + FixedPos::FromDouble(0.5);
    return static_cast<int32_t>(FixedPos::ToInt(extra));
}

void ForgetKillPacing() {
    KeptPacing() = Pacing{};
}
