/*
 * Turns the AI module's personality records into distances in world units and lists of standing
 * orders, then picks an order for a headquarters in its situation. Loading makes one entry per
 * record, and the entry reads its remaining values through the record pointer later, so the
 * records must outlive the table. Picking walks the orders in record order and tests range,
 * chance, morale and the charge rule before the limit on enemies in sight.
 */
#include "game/units/Personalities.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/Arsenal.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/AiDataWalk.h"
#include "game/units/AiModules.h"
#include "game/units/CUnit.h"

namespace {

constexpr int32_t kChargeCode = 10;
constexpr int kChanceRandTag = 71;
constexpr int kValuesPerOrder = 3;
// The fourth standing order carries a chance after its three values.
constexpr int kChanceOrder = 3;
// Order 3 starts at 35 + 3 * 3 = 44 and fills 44 to 46, which puts its chance at 47 and moves the
// next order to 48.
constexpr int kChanceValue = 47;

FixedPos YardsToWorld(int32_t yards) {
    return FixedMul(FixedPos::FromInt(yards), UnitsPerYard);
}

// The value group of standing order n: 35, 38, 41, 44, then 48.
int OrderValueIndex(int n) {
    return kPersonalityFirstStandingOrder + n * kValuesPerOrder + (n > kChanceOrder ? 1 : 0);
}

// False (logged) for a code outside the vocabulary or a band outside 0-4.
bool StandingOrderValid(const Personality& p, int32_t code, int32_t band) {
    if (code >= 0 && code < CommandCount && band >= 0 && band <= kWidestRangeBand)
        return true;
    Log("Personality %d: standing order code %d band %d not used", p.Value(kPersonalityId), code,
        band);
    return false;
}

void BuildStandingOrders(Personality& p) {
    for (int n = 0; n < kStandingOrders; ++n) {
        const int at = OrderValueIndex(n);
        const int32_t code = p.Value(at);
        // A code of -1 ends the list quietly and an invalid order ends it with a log line; either
        // way the later orders are not read.
        if (code == -1 || !StandingOrderValid(p, code, p.Value(at + 1)))
            return;
        GameCommand order{};
        order.code = code;
        order.aux1 = p.Value(at + 1);
        order.aux2 = p.Value(at + 2);
        if (n == kChanceOrder)
            order.aux3 = p.Value(kChanceValue);
        p.standingOrders.push_back(order);
    }
}

std::unique_ptr<Personality> MakePersonality(const VuxPersonality* record) {
    auto p = std::make_unique<Personality>();
    // Set before anything else, because Value reads through this pointer.
    p->record = record;
    p->firstDistance = YardsToWorld(p->Value(kPersonalityFirstYards));
    p->firstDistanceSq = FixedMul(p->firstDistance, p->firstDistance);
    p->secondDistance = YardsToWorld(p->Value(kPersonalitySecondYards));
    p->secondDistanceSq = FixedMul(p->secondDistance, p->secondDistance);
    BuildStandingOrders(*p);
    return p;
}

bool OrderConditionsHold(const GameCommand& order, FixedPos distanceYards, FixedPos rangeYards,
                         CUnit& hq) {
    // An order applies only beyond its range; a distance equal to the range fails.
    if (distanceYards <= rangeYards)
        return false;
    // A chance of 30 fails on a roll of 31 or more, and a chance of 0 or less skips the roll.
    // Moving this test changes how many random numbers are drawn.
    if (order.aux3 > 0 && LoggedRand(1, 100, kChanceRandTag) > order.aux3)
        return false;
    // A minimum of 0 or less means morale is not asked for.
    if (order.aux2 > 0 && hq.AttributeLevel(kAttrMorale) < order.aux2)
        return false;
    return order.code != kChargeCode || hq.CanEngageUnit(nullptr, 0);
}

} // namespace

void LoadPersonalities(PersonalityTable& table) {
    App.ShowLoadingText("#{IDS_Loading_Personalities}", 0);
    table.Clear();
    for (const VuxPersonality* record : WalkPersonalities(CurrentAiData.personalities))
        table.entries.push_back(MakePersonality(record));
}

const Personality* PersonalityTable::Find(int32_t id) const {
    for (const auto& entry : entries) {
        // Relies on the entries standing in ascending id order: with ids 1, 3 and 5, asking for 2
        // gives 3 and asking for 9 gives the last, 5.
        if (entry->Value(kPersonalityId) >= id)
            return entry.get();
    }
    return entries.empty() ? nullptr : entries.back().get();
}

bool Personality::PickStandingOrder(FixedPos distanceYards, int weapon, GameCommand& out,
                                    CUnit& hq) const {
    for (const GameCommand& order : standingOrders) {
        const FixedPos range = App.arsenal->WeaponRangeYards(weapon, order.aux1);
        if (!OrderConditionsHold(order, distanceYards, range, hq))
            continue;
        const auto enemies = static_cast<int64_t>(hq.m_enemiesSeen.entries.size());
        // Too many enemies ends the search instead of moving on to the next order. Orders with the
        // widest band are exempt from the limit.
        if (order.aux1 != kWidestRangeBand && enemies > Value(kPersonalityMostEnemies))
            return false;
        out = order;
        // The test above used yards, while the order carries its range in world units.
        out.amount = FixedMul(range, UnitsPerYard);
        return true;
    }
    return false;
}

FixedPos PersonalityArtyRange(int weapon, bool flag, const Personality* personality) {
    if (!personality)
        return {};
    const FixedPos range = App.arsenal->WeaponRange(weapon, kWidestRangeBand);
    const int32_t tenths =
        personality->Value(flag ? kPersonalityArtyFactorSet : kPersonalityArtyFactorClear);
    // Multiplying before dividing keeps the fraction: a value of 15 gives one and a half times the
    // range.
    return FixedPos::DivInt(FixedPos::MulInt(range, tenths), 10);
}
