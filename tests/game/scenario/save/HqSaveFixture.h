// The headquarters of every class above the arms fixture's brigades, a
// courier unit, and small rule tables (one order, one personality, plays of
// value 10, 30 and 50, one battle plan) for the look-ups of loaded records;
// headquarters fields filled from the seeded generator and compared one by
// one.
#pragma once

#include "game/units/BattlePlans.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/OrderTable.h"
#include "game/units/Personalities.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitRules.h"
#include "tests/game/scenario/save/SaveFixture.h"

#include <memory>
#include <utility>

namespace unittest {

class HqSaveFixture : public SaveFixture {
protected:
    // The units are made while the usual rule tables are still in place. Swapping with the empty
    // saved members then leaves each table empty, so look-ups during a test see just the entries
    // added here. The casts are unchecked, so each class name passed to Make must produce the type
    // it is cast to.
    void SetUp() override {
        SaveFixture::SetUp();
        division = static_cast<CUnitDiv*>(Make("1,1,1,1,0,0", "DIVISIONHQ", "DHQ", 10, 1500, 1500));
        corps = static_cast<CUnitCorp*>(Make("1,1,1,0,0,0", "CORPSHQ", "KHQ", 10, 1500, 1400));
        army = static_cast<CUnitArmy*>(Make("1,1,0,0,0,0", "ARMYHQ", "RHQ", 10, 1500, 1300));
        side = static_cast<CUnitSide*>(Make("1,0,0,0,0,0", "SIDEHQ", "SHQ", 10, 1500, 1200));
        courier = static_cast<CSoldCour*>(Make("1,1,1,1,1,8", "COURIER", "COUR", 4, 1000, 1700));
        std::swap(savedOrders, UnitRules.orders.orders);
        std::swap(savedPersonalities, UnitRules.personalities.entries);
        std::swap(savedPlays, UnitRules.battlePlans.aiValues);
        std::swap(savedPlans, UnitRules.battlePlans.plans);
        auto order = std::make_unique<OrderDef>();
        order->name = "ADVANCE";
        advance = order.get();
        UnitRules.orders.orders["ADVANCE"] = std::move(order);
        // A saved personality is found again by this id, so it must be set before a test stores a
        // unit.
        personalityRecord.values[kPersonalityId] = 7;
        auto personality = std::make_unique<Personality>();
        personality->record = &personalityRecord;
        bold = personality.get();
        UnitRules.personalities.entries.push_back(std::move(personality));
        for (int i = 0; i < 3; ++i) {
            // Gives 10, 30 and 50. The gaps let a test store a value that lies between two plays.
            plays[i].value = 10 + 20 * i;
            UnitRules.battlePlans.aiValues.push_back(&plays[i]);
        }
        auto plan = std::make_unique<BattlePlan>();
        plan->value = 20;
        plan->corpsCount = 2;
        plan20 = plan.get();
        UnitRules.battlePlans.plans.push_back(std::move(plan));
    }
    // The usual tables go back before the base fixture cleans up. The entries made in SetUp move
    // into the saved members and are freed with the fixture.
    void TearDown() override {
        std::swap(savedOrders, UnitRules.orders.orders);
        std::swap(savedPersonalities, UnitRules.personalities.entries);
        std::swap(savedPlays, UnitRules.battlePlans.aiValues);
        std::swap(savedPlans, UnitRules.battlePlans.plans);
        SaveFixture::TearDown();
    }

    // A new unit of the same class, made as the unit section makes it.
    template <class T> static std::unique_ptr<T> Fresh(const T& like) {
        // Ownership passes from the base pointer to one of the wanted type. The cast holds because
        // the class name comes from the unit passed in.
        return std::unique_ptr<T>(
            static_cast<T*>(CreateUnit(like.m_classType->name, like.m_key, true).release()));
    }
    // Both ends are included.
    int Next(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // The number is widened to 64 bits before the shift, so it reaches 2^38 in either direction
    // without overflow. Values that large would show if a field were saved in just 32 bits.
    FixedPos NextFixed() { return FixedPos::FromRaw(int64_t{Next(-1 << 30, 1 << 30)} << 8); }
    // Braces evaluate from left to right, so the two draws keep their order. With plain call
    // arguments that order would be open.
    FixedVec2 NextVec() { return FixedVec2{NextFixed(), NextFixed()}; }

    // Every headquarters field of the record, and the division's and above
    // when the unit has them.
    void FillHq(CUnitBrig& hq) {
        Fill(hq);
        for (int32_t& value : hq.m_aiMemory)
            value = Next(-99999, 99999);
        for (int32_t* value : {&hq.m_headCount, &hq.m_rallyCountdown, &hq.m_tacticsCountdown,
                               &hq.m_orderPhase, &hq.m_sightedEnemyTime, &hq.m_nextReviewTime,
                               &hq.m_aiValueA, &hq.m_taskKind, &hq.m_taskIndex})
            *value = Next(-99999, 99999);
        hq.m_commandRadiusSq = NextFixed();
        hq.m_orderPose = FixedPose{NextVec(), NextVec()};
        hq.m_safePlace = NextVec();
        hq.m_sightedEnemyDist = NextFixed();
        hq.m_rejoining = static_cast<uint8_t>(Next(0, 255));
        hq.m_taskAreaSet = static_cast<uint8_t>(Next(0, 255));
        // These point to the objects in the rule tables, because a load sets the pointer by
        // look-up and ExpectSameHq compares addresses.
        hq.m_order = advance;
        hq.m_orderPersonality = bold;
        hq.m_taskPoint = NextVec();
        for (FixedPos& edge : hq.m_taskArea)
            edge = NextFixed();
        const std::string label = "Hill " + std::to_string(Next(0, 99999));
        // No terminator is copied, so the array must already hold zeros behind the label, whose
        // longest form, Hill 99999, has ten characters.
        std::copy(label.begin(), label.end(), hq.m_taskLabel);
        if (auto* div = dynamic_cast<CUnitDiv*>(&hq))
            FillDivision(*div);
    }
    // Each cast tests for the next higher class, so a corps gets the division fields as well as
    // its own, and an army gets those of both.
    void FillDivision(CUnitDiv& div) {
        div.m_divValue = Next(-999, 999);
        div.m_lastArtyFilterTime = Next(0, 999999);
        // HqRecordsTest checks for exactly three points at the offset of this count, so the number
        // has to change in both places.
        div.m_artyPoints.assign(3, ArtyPoint{});
        for (ArtyPoint& point : div.m_artyPoints) {
            point.pose = FixedPose{NextVec(), NextVec()};
            point.kind = Next(0, 2);
            point.taken = Next(0, 1);
            point.targets = Next(0, 9);
            point.value = NextFixed();
        }
        // Points at one of the plays in the table, whose exact value the look-up finds again.
        div.m_play = &plays[Next(0, 2)];
        if (auto* corp = dynamic_cast<CUnitCorp*>(&div)) {
            corp->m_fallBackDone = static_cast<uint8_t>(Next(0, 1));
            for (auto& row : corp->m_quadrantFlags)
                for (int32_t& flags : row)
                    flags = Next(0, 127);
        }
        if (auto* top = dynamic_cast<CUnitArmy*>(&div)) {
            top->m_quarter = Next(0, 3);
            top->m_plan = plan20;
            top->m_objectiveList = {Next(0, 9), Next(0, 9), Next(0, 9), Next(0, 9)};
        }
    }

    // The ASSERT checks leave this helper only and not the calling test, which goes on with its
    // next statement.
    static void ExpectSameHq(const CUnitBrig& a, const CUnitBrig& b) {
        ExpectSameUnit(a, b);
        EXPECT_EQ(a.m_aiMemory, b.m_aiMemory);
        // A table of member pointers, so that one loop compares the ints. A failure reports the
        // index in this list: 0 is m_headCount and 8 is m_taskIndex.
        const int32_t CUnitBrig::*ints[] = {
            &CUnitBrig::m_headCount,        &CUnitBrig::m_rallyCountdown,
            &CUnitBrig::m_tacticsCountdown, &CUnitBrig::m_orderPhase,
            &CUnitBrig::m_sightedEnemyTime, &CUnitBrig::m_nextReviewTime,
            &CUnitBrig::m_aiValueA,         &CUnitBrig::m_taskKind,
            &CUnitBrig::m_taskIndex};
        for (size_t i = 0; i < std::size(ints); ++i)
            EXPECT_EQ(a.*ints[i], b.*ints[i]) << "headquarters int " << i;
        EXPECT_EQ(a.m_commandRadiusSq.raw, b.m_commandRadiusSq.raw);
        EXPECT_TRUE(a.m_orderPose.position == b.m_orderPose.position &&
                    a.m_orderPose.facing == b.m_orderPose.facing);
        EXPECT_TRUE(a.m_safePlace == b.m_safePlace);
        EXPECT_EQ(a.m_sightedEnemyDist.raw, b.m_sightedEnemyDist.raw);
        EXPECT_EQ(a.m_rejoining, b.m_rejoining);
        EXPECT_EQ(a.m_taskAreaSet, b.m_taskAreaSet);
        // Compares addresses, so this passes only if the load found the very same table entry.
        EXPECT_EQ(a.m_order, b.m_order);
        EXPECT_EQ(a.m_orderPersonality, b.m_orderPersonality);
        EXPECT_TRUE(a.m_taskPoint == b.m_taskPoint);
        EXPECT_TRUE(a.m_taskArea == b.m_taskArea);
        EXPECT_STREQ(a.m_taskLabel, b.m_taskLabel);
        const auto* da = dynamic_cast<const CUnitDiv*>(&a);
        const auto* db = dynamic_cast<const CUnitDiv*>(&b);
        // Both units must be divisions or neither, or the call below would dereference a null
        // pointer.
        ASSERT_EQ(da == nullptr, db == nullptr);
        if (da)
            ExpectSameDivision(*da, *db);
    }
    static void ExpectSameDivision(const CUnitDiv& a, const CUnitDiv& b) {
        EXPECT_EQ(a.m_divValue, b.m_divValue);
        EXPECT_EQ(a.m_lastArtyFilterTime, b.m_lastArtyFilterTime);
        // The loop indexes the second list by the first one's size, so the sizes have to match
        // before it runs.
        ASSERT_EQ(a.m_artyPoints.size(), b.m_artyPoints.size());
        for (size_t i = 0; i < a.m_artyPoints.size(); ++i) {
            const ArtyPoint& p = a.m_artyPoints[i];
            const ArtyPoint& q = b.m_artyPoints[i];
            EXPECT_TRUE(p.pose.position == q.pose.position && p.pose.facing == q.pose.facing);
            EXPECT_EQ(p.kind, q.kind);
            EXPECT_EQ(p.taken, q.taken);
            EXPECT_EQ(p.targets, q.targets);
            EXPECT_EQ(p.value.raw, q.value.raw);
        }
        EXPECT_EQ(a.m_play, b.m_play);
        const auto* ca = dynamic_cast<const CUnitCorp*>(&a);
        const auto* cb = dynamic_cast<const CUnitCorp*>(&b);
        ASSERT_EQ(ca == nullptr, cb == nullptr);
        // A plain division ends here, and a corps at the similar return below, since neither has
        // the fields that follow.
        if (!ca)
            return;
        EXPECT_EQ(ca->m_fallBackDone, cb->m_fallBackDone);
        EXPECT_EQ(ca->m_quadrantFlags, cb->m_quadrantFlags);
        const auto* aa = dynamic_cast<const CUnitArmy*>(&a);
        const auto* ab = dynamic_cast<const CUnitArmy*>(&b);
        ASSERT_EQ(aa == nullptr, ab == nullptr);
        if (!aa)
            return;
        EXPECT_EQ(aa->m_quarter, ab->m_quarter);
        EXPECT_EQ(aa->m_plan, ab->m_plan);
        EXPECT_EQ(aa->m_objectiveList, ab->m_objectiveList);
    }

    // Set by SetUp through the base fixture's Make; this class never deletes them.
    CUnitDiv* division = nullptr;
    CUnitCorp* corps = nullptr;
    CUnitArmy* army = nullptr;
    CUnitSide* side = nullptr;
    CSoldCour* courier = nullptr;
    // These three look into objects owned by the rule tables. Moving a table in or out of
    // UnitRules moves owning pointers, not the objects, so the addresses stay good.
    const OrderDef* advance = nullptr;
    const Personality* bold = nullptr;
    const BattlePlan* plan20 = nullptr;
    // The personality in the table points at this record, and the play table points at the array
    // below, so both have to outlive those entries.
    VuxPersonality personalityRecord{};
    VuxPlayRecord plays[3]{};

private:
    // Empty until SetUp swaps the usual tables in. Being declared last, these members are
    // destroyed first, so the test personality goes before the record it points to.
    std::map<std::string, std::unique_ptr<OrderDef>> savedOrders;
    std::vector<std::unique_ptr<Personality>> savedPersonalities;
    std::vector<const VuxPlayRecord*> savedPlays;
    std::vector<std::unique_ptr<BattlePlan>> savedPlans;
};

} // namespace unittest
