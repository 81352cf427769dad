// A headquarters lays its units out in its formation: reserved slots, slots
// repeated past the formation's end, a slot of an unknown direction, the
// extent of the whole command, orders at once or by courier by the
// difficulty, and placing the command at once.
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/units/FormationTable.h"
#include "game/units/Personalities.h"
#include "game/units/UnitTypes.h"
#include "tests/game/battle/CommandFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

// Lays a headquarters and its units out in hand-made line formations and compares slots,
// destinations and extents with worked numbers. Line slots chain to the right, so slot k lies k
// steps from the commander and the figures of the headquarters come before the units. The first
// tests call the layout directly on the command fixture's units. The courier tests build four
// small commands from army down to brigade, order their slots and read from a recording unit
// whether an order arrived at once.
constexpr int kSpacing = 200;

// Slot k stands one step right of slot k - 1.
FormationDef RightwardLine(int slotCount) {
    FormationDef formation;
    formation.name = "TEST LINE";
    formation.slotCount = slotCount;
    // Both spacings get the same value, so a step measures 200 whichever of the two a direction
    // uses.
    formation.depthSpacing = formation.sideSpacing = FixedPos::FromInt(kSpacing);
    formation.slots[0].direction = 'F';
    for (int k = 1; k < slotCount; ++k) {
        FormationSlot& slot = formation.slots[static_cast<size_t>(k)];
        slot.anchorSlot = static_cast<uint8_t>(k - 1);
        slot.direction = 'R';
        slot.stepCount = 1;
    }
    return formation;
}

// The pose looks along positive y, so "behind" means a smaller y in the checks that use it.
FixedPose Facing(int x, int y) {
    return FixedPose{FixedVec2::FromInts(x, y), FixedVec2::FromInts(0, 1)};
}

class BrigadeFormation : public CommandFixture {
protected:
    // Brigade 1 with five regiments and the battery between them: B1R1,
    // B1R2, B1R3, B2R1, GUNS, B2R2.
    CUnitBrig* BigBrigade() {
        CUnitBrig* brigade = Brigade1();
        for (const char* id : {"B2R1", "GUNS", "B2R2"}) {
            CUnit* unit = Named(id);
            // The old superior is read from m_superior, so the unit must leave that list before
            // the link changes. The other way round, the removal would go to brigade 1, where the
            // unit is not yet listed, and it would stay in its old list too.
            CUnitBrig::RemoveSub(*dynamic_cast<CUnitBrig*>(unit->m_superior), unit, true);
            unit->m_superior = brigade;
            CUnitBrig::AddSub(*brigade, unit, true);
        }
        return brigade;
    }
};

TEST_F(BrigadeFormation, ReservedSlotsFirstThenTheWaitingUnitsInOrderRepeatingFromSlotOne) {
    CUnitBrig* brigade = BigBrigade();
    // The unit indices expected below start after the figures, so any other count would shift them
    // all.
    ASSERT_EQ(brigade->m_figureCount, 3);
    FormationDef formation = RightwardLine(6);
    // Two slots are reserved for artillery but the brigade has one battery. GUNS takes slot 3, and
    // slot 4 must still be filled, here by unit 4, with unit 3 following in slot 5. Slots 6 to 8
    // lie past the six of the formation and repeat slots 1 to 3.
    formation.slots[3].unitTypeOnly = kBranchArtillery;
    formation.slots[4].unitTypeOnly = kBranchArtillery;
    const CUnitBrig::SlotMap slots = brigade->AssignSlots(formation);
    // Unit indices: figures 0-2, B1R1 3, B1R2 4, B1R3 5, B2R1 6, GUNS 7, B2R2 8.
    const CUnitBrig::SlotMap expected = {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 4},
                                         {5, 3}, {6, 5}, {7, 6}, {8, 8}};
    EXPECT_EQ(slots, expected);
    // SlotUnit takes a unit index, a value of the map and not a slot number. Indices below
    // m_figureCount are figures and give null.
    EXPECT_EQ(brigade->SlotUnit(7), Named("GUNS"));
    EXPECT_EQ(brigade->SlotUnit(2), nullptr) << "a figure of the headquarters";
}

TEST_F(BrigadeFormation, PlacingNowPutsEachUnitAtItsSlotAndTheWagonBehind) {
    CUnitBrig* brigade = Brigade1();
    FormationDef formation = RightwardLine(5);
    const int column = App.drills->IdByName("Column");
    // A slot stores the drill id plus one, as the check against ById(column) below shows.
    formation.slots[4].subFormation = static_cast<uint8_t>(column + 1);
    brigade->m_formation = &formation;
    brigade->m_destination = Facing(2000, 3000);
    brigade->PlaceFormationNow();
    // Figures hold slots 0-2; B1R1 slot 3, B1R2 slot 4, B1R3 slot 5 = slot 1.
    auto x = [](const char* id) { return FixedPos::ToInt(Named(id)->Destination().position.x); };
    // The distance is taken without its sign, so these checks hold the number of steps but not the
    // side. Slot 3 gives 600, slot 4 gives 800, and slot 5 wraps to slot 1 and gives 200.
    EXPECT_EQ(std::abs(x("B1R1") - 2000), 3 * kSpacing);
    EXPECT_EQ(std::abs(x("B1R2") - 2000), 4 * kSpacing);
    EXPECT_EQ(std::abs(x("B1R3") - 2000), kSpacing) << "slot 5 repeats slot 1";
    EXPECT_EQ(Named("B1R2")->m_formation, App.drills->ById(column));
    EXPECT_EQ(Named("B1R1")->m_formation->name, "LINE") << "no slot formation: its own";
    const FixedPose wagon = Named("WAGON")->Destination();
    // The wagon stands 25 yards straight behind the commander at 2 map units a yard, so y is 3000
    // - 50 = 2950.
    EXPECT_EQ(wagon.position, FixedVec2::FromInts(2000, 3000 - 25 * 2));
    EXPECT_EQ(ListFault(), "");
}

TEST_F(BrigadeFormation, TheExtentCoversEveryUnitAndASlotOfNoDirectionAtTheOrigin) {
    CUnitBrig* brigade = Brigade1();
    FormationDef formation = RightwardLine(6);
    brigade->m_formation = &formation;
    FixedBox box{};
    brigade->FormationExtent(box, -1);
    // Entries 0 and 2 together make the width. The farthest unit is in slot 5, five steps of 200
    // from the commander, which gives 1000.
    EXPECT_EQ(box[0] + box[2], FixedPos::FromInt(5 * kSpacing)) << "slots 3 to 5 in a row";
    EXPECT_EQ(box[1], FixedPos{});
    // The brigade holds a pointer to this formation, and the id -1 measures the brigade's current
    // one, so the changed slot counts in the next call without setting m_formation again.
    formation.slots[4].direction = 'X';
    brigade->FormationExtent(box, -1);
    EXPECT_EQ(box[3], FixedPos::FromInt(4000)) << "down to the map's origin";
    // The box still holds the previous extent here, so the comparison also proves that an unknown
    // id clears it.
    brigade->FormationExtent(box, 9999);
    EXPECT_EQ(box, FixedBox{}) << "an unknown formation is the empty box";
    EXPECT_TRUE(Logged("BAD FORMATION ID: 9999"));
}

TEST_F(BrigadeFormation, TheDemoDivisionLineSetsItsBrigadesEdgeToEdge) {
    const int divisionLine = App.drills->IdByName("Division Line");
    const int brigadeLine = App.drills->IdByName("Brigade Line");
    // A negative id must stop the test, because -1 would measure the division's current formation
    // instead.
    ASSERT_GE(divisionLine, 0);
    FixedBox division{}, first{}, second{};
    Division()->FormationExtent(division, divisionLine);
    Brigade1()->FormationExtent(first, brigadeLine);
    Brigade2()->FormationExtent(second, brigadeLine);
    const FixedPos width = division[0] + division[2];
    // Gaps between the brigades are allowed, but a width below the sum of both would mean that
    // they overlap.
    EXPECT_GE(width, first[0] + first[2] + second[0] + second[2]);
    EXPECT_GT(first[0] + first[2], FixedPos{}) << "a brigade line has width";
    EXPECT_GT(division[1], FixedPos{}) << "the brigades stand ahead of the commander";
}

TEST(PreferredFormation, ThePersonalityPicksAnEntryOfTheClassList) {
    UnitClassType unitClass;
    unitClass.formations = {4, 2, -1};
    CUnitBrig hq;
    EXPECT_EQ(hq.PreferredFormationId(), -1) << "no class";
    hq.m_classType = &unitClass;
    EXPECT_EQ(hq.PreferredFormationId(), 4) << "no personality: the first entry";
    VuxPersonality record{};
    Personality personality;
    personality.record = &record;
    hq.m_orderPersonality = &personality;
    // The hq reaches the record through pointers, so each new value counts at once. Entry 1 picks
    // the second id, 2, while 3 and -1 lie outside the list and fall back to the first id, 4.
    for (auto [entry, id] : {std::pair{1, 2}, std::pair{0, 4}, std::pair{3, 4}, std::pair{-1, 4}}) {
        record.values[34] = static_cast<int16_t>(entry);
        EXPECT_EQ(hq.PreferredFormationId(), id) << "entry " << entry;
    }
}

// A unit that notes the orders it runs.
class OrderedUnit : public CUnit {
public:
    // The base method is not called, so the order is noted but moves nothing.
    bool ExecuteCommand(GameCommand& command) override {
        codes.push_back(command.code);
        return true;
    }
    std::vector<int32_t> codes;
};

struct Command {
    std::unique_ptr<CUnitBrig> hq;
    OrderedUnit unit;
};

class CourierRule : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        formation = RightwardLine(4);
        for (const char* key : {"1,1,0,0,0,0", "1,1,1,0,0,0", "1,1,1,1,0,0", "1,1,1,1,1,0"}) {
            auto& command = commands.emplace_back(std::make_unique<Command>());
            command->hq = std::make_unique<CUnitBrig>();
            std::string text = key;
            OobKey::Parse(text, command->hq->m_key);
            // The first ten characters keep the last comma, so "1,1,0,0,0,0" becomes
            // "1,1,0,0,0,1", a unit directly under that headquarters.
            text = std::string(key, 10) + "1";
            OobKey::Parse(text, command->unit.m_key);
            // One figure takes slot 0, which leaves slot 1 to the unit.
            command->hq->m_figureCount = 1;
            command->hq->m_formation = &formation;
            command->hq->m_destination = Facing(3000, 3000);
            CUnitBrig::AddSub(*command->hq, &command->unit, false);
        }
    }
    // Which of army, corps, division and brigade ordered their unit at once.
    std::vector<bool> OrderedAtOnce(int difficulty) {
        FindOption("difficulty")->value = difficulty;
        std::vector<bool> atOnce;
        for (auto& command : commands) {
            // Codes of an earlier round would pass for an order given at once.
            command->unit.codes.clear();
            command->hq->OrderFormationSlots(FreshGameCommand());
            atOnce.push_back(!command->unit.codes.empty());
        }
        return atOnce;
    }

    FormationDef formation;
    std::vector<std::unique_ptr<Command>> commands;
};

// Couriers start from the top of the chain: one level at difficulty 2, two at 4 and all four at 6.
// Difficulty 7 reads the number from courierlvl, so 3 leaves just the brigade ordering at once.
TEST_F(CourierRule, TheDifficultySendsTheHigherCommandsByCourier) {
    EXPECT_EQ(OrderedAtOnce(2), (std::vector<bool>{false, true, true, true})) << "Normal";
    EXPECT_EQ(OrderedAtOnce(4), (std::vector<bool>{false, false, true, true})) << "Veteran";
    EXPECT_EQ(OrderedAtOnce(6), (std::vector<bool>{false, false, false, false})) << "Grognard";
    FindOption("courierlvl")->value = 3;
    EXPECT_EQ(OrderedAtOnce(7), (std::vector<bool>{false, false, false, true})) << "Custom";
}

TEST_F(CourierRule, AtOnceAMoveAndTheSlotsFormationButNotForThePlayersOrTakenUnits) {
    // The brigade's unit is used because difficulty 2 orders it at once, so a missing order below
    // comes from the unit itself and not from the courier rule.
    OrderedUnit& unit = commands[3]->unit;
    OrderedAtOnce(2);
    EXPECT_EQ(unit.codes, std::vector<int32_t>{43}) << "no slot formation: the move alone";
    // The slot names no formation of its own, so the default of the whole formation adds the
    // second order, code 6, after the move, code 43.
    formation.defaultSubFormation = App.drills->IdByName("Column");
    OrderedAtOnce(2);
    EXPECT_EQ(unit.codes, (std::vector<int32_t>{43, 6}));
    unit.m_takeCommand = true;
    EXPECT_EQ(OrderedAtOnce(2)[3], false) << "taken by the player";
    // The flag is cleared first so that the next check rests on the player's key alone.
    unit.m_takeCommand = false;
    App.playerKey = unit.m_key;
    EXPECT_EQ(OrderedAtOnce(2)[3], false) << "the player's own";
}

} // namespace
} // namespace unittest
