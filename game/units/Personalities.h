// Personalities: the numbers an AI module hands over that shape how a
// headquarters carries out an order phase, turned into distances and
// ready-made standing orders.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "plugins/include/vux_ai.h"

#include <memory>
#include <vector>

class CUnit;

// Values of a personality record that the game reads.
enum PersonalityValue : int {
    kPersonalityId = 0,
    kPersonalityArtyFactorSet = 1,
    kPersonalityArtyFactorClear = 2,
    kPersonalitySecondYards = 6,
    kPersonalityFirstYards = 9,
    kPersonalityMostEnemies = 17,
    kPersonalityFirstStandingOrder = 35,
};
inline constexpr int kStandingOrders = 5;
inline constexpr int kWidestRangeBand = 4;

struct Personality {
    const VuxPersonality* record = nullptr;
    FixedPos firstDistance;
    FixedPos firstDistanceSq;
    FixedPos secondDistance;
    FixedPos secondDistanceSq;
    // Code, range band (aux1), minimum morale level (aux2), chance (aux3).
    std::vector<GameCommand> standingOrders;

    int32_t Value(int i) const { return record->values[i]; }
    // Takes the first standing order whose conditions hold at that distance
    // (yards) for the headquarters with the weapon, its amount set to the
    // range tested; false when none does or too many enemies are in sight.
    bool PickStandingOrder(FixedPos distanceYards, int weapon, GameCommand& out, CUnit& hq) const;
};

class PersonalityTable {
public:
    void Clear() { entries.clear(); }
    // The first entry whose id is at least the given one, else the last;
    // null for an empty table.
    const Personality* Find(int32_t id) const;

    std::vector<std::unique_ptr<Personality>> entries;
};

// Builds the table from the current AI personality array.
void LoadPersonalities(PersonalityTable& table);
// The weapon's widest range band in world units times value 1 (flag set) or
// value 2 (flag clear) tenths; 0 for an unknown weapon or no personality.
FixedPos PersonalityArtyRange(int weapon, bool flag, const Personality* personality);
