// The small battle drawn once on the memory device and commanded as the
// player does it: a click on a regiment's flag, a click on the ground, the
// command queue when time moves, and a courier from a distant division.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/Options.h"
#include "game/battle/BrigadeServices.h"
#include "game/units/CUnitBrig.h"
#include "game/units/ManoeuvreOps.h"
#include "tests/game/units/DrawnUnitsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace unittest;

// Historical: orders of a division's headquarters (command level 3) and above
// go by courier; a brigade's never.
constexpr int kHistorical = 5;
constexpr int kDivisionId = 5;

class DrawnBattleOrdersTest : public DrawnUnitsFixture {
protected:
    DrawnBattleOrdersTest() : DrawnUnitsFixture(nullptr) {}
    void SetUp() override {
        DrawnUnitsFixture::SetUp();
        BrigadeServices.sendCourierOrders =
            [this](CUnitBrig& hq, CUnit&, const std::string&, int32_t, CUnit&,
                   const std::vector<GameCommand>&) { couriersFrom.push_back(hq.m_id); };
        FindOption("difficulty")->value = kHistorical;
    }
    void TearDown() override {
        App.paused = false;
        App.commandQueue.RunCommandQueue(false, false, 0);
        ResetBrigadeServices();
        FindOption("difficulty")->value = 0;
        DrawnUnitsFixture::TearDown();
    }
    // The brigade's division, drawn nowhere.
    std::vector<OobRow> ExtraRows() const override {
        OobRow division;
        division.key = "1,1,1,1,0,0";
        division.id = "D1";
        division.unitClass = "DIVISIONHQ";
        division.formation = "Headquarters Staff";
        division.men = 10;
        division.position = "2000,1000";
        return {division};
    }
    static void PlayAs(CUnit& hq) {
        App.playerKey = hq.m_key;
        TheUnitList.playerUnit = &hq;
    }
    // Whether the headquarters sent a courier, or queued the order as its
    // courier's record when none is at hand.
    bool CourierFrom(const CUnit& hq) const {
        for (int32_t id : couriersFrom)
            if (id == hq.m_id)
                return true;
        for (const auto& record : App.commandQueue.Records())
            if (record->spare == hq.m_id)
                return true;
        return false;
    }
    static std::vector<GameCommand> QueuedMoves() {
        std::vector<GameCommand> found;
        for (const auto& record : App.commandQueue.Records())
            if (CommandName(record->code) == "movedir")
                found.push_back(*record);
        return found;
    }

    std::vector<int32_t> couriersFrom;
};

TEST_F(DrawnBattleOrdersTest,
       AFlagClickAndAGroundClickMoveTheRegimentAndAFarDivisionSendsACourier) {
    CUnit* regiment = Unit(2);
    CUnit* division = Unit(kDivisionId);
    ASSERT_EQ(division->m_id, kDivisionId);
    PlayAs(*Unit(1));
    TheUnitList.SelectUnit(*Unit(1));
    Drawn();
    ASSERT_TRUE(TheUnitList.PickUnitAtScreen(23, 25)) << "the regiment's flag";
    ASSERT_EQ(TheUnitList.CurrentUnit(), regiment);

    // The ground click while the game stands still waits in the queue.
    const FixedVec2 ahead = FixedVec2::FromInts(2000, 2300);
    const FixedPose start = regiment->m_destination;
    App.paused = true;
    ASSERT_TRUE(
        TheUnitList.OrderMoveToPoint(FixedPose{ahead, FixedVec2::FromInts(0, 1)}, 0, false));
    const std::vector<GameCommand> queued = QueuedMoves();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().unitId, regiment->m_id);
    EXPECT_EQ(regiment->m_destination, start);

    App.paused = false;
    App.commandQueue.RunCommandQueue(true, false, 1);
    EXPECT_TRUE(QueuedMoves().empty());
    EXPECT_EQ(regiment->m_destination.position, ahead) << "the brigade's order runs at once";
    EXPECT_FALSE(CourierFrom(*Unit(1)));

    // The division 300 yards off sends its order by courier.
    FixedVec2 far = regiment->Location();
    far.y = far.y - YardsToUnits(300);
    division->m_men[0].pose.position = far;
    division->m_destination.position = far;
    PlayAs(*division);
    const FixedVec2 beyond = FixedVec2::FromInts(2000, 2600);
    ASSERT_TRUE(
        TheUnitList.OrderMoveToPoint(FixedPose{beyond, FixedVec2::FromInts(0, 1)}, 0, false));
    EXPECT_TRUE(CourierFrom(*division));
    EXPECT_EQ(regiment->m_destination.position, ahead) << "the order is on its way";
}

} // namespace
