// The battery: limbering and its timing, the ammunition slots, impacts, the
// orders it answers itself, and its artillery commander's orders.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/Arsenal.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"
#include "game/units/FormationTable.h"
#include "game/units/Personalities.h"
#include "tests/game/units/ArmsFixture.h"

namespace unittest {
namespace {

class ArtyBatteryTest : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        // The 10 stored in column 21 is the 10 that kLimberTicks multiplies by 360, so the two
        // have to change together.
        SetColumn(21, 10);
    }
    // Rewrites the weapon row held in App.arsenal and leaves the battery's stocks alone. Rounds
    // already loaded keep their old split, so the tests clear or assign m_ammoStock afterwards.
    void Shares(double a, double b, double c, double d) {
        Weapon& gun = App.arsenal->weapons[static_cast<size_t>(battery->m_weapon)];
        gun.artyPercent = {FixedPos::FromDouble(a), FixedPos::FromDouble(b),
                           FixedPos::FromDouble(c), FixedPos::FromDouble(d)};
    }
    static constexpr int kLimberTicks = 10 * 360 + 21600;
};

TEST_F(ArtyBatteryTest, LoadingSharesTheRowsRoundsOverTheSlots) {
    EXPECT_EQ(battery->m_ammoStock, (std::array<int32_t, 4>{360, 1440, 720, 1080}));
    EXPECT_EQ(battery->m_ammo, 3600);
    EXPECT_EQ(battery->m_limberState, kLimbered) << "a Line formation is not the class's first";
}

// Think takes the ticks that have passed and runs the countdown down by them. One change lasts
// 3600 + 21600 = 25200 ticks: after 25199 nothing may have changed yet, and the last tick both
// ends the change and puts the formation order in the trail.
TEST_F(ArtyBatteryTest, ToggleRunsTheLimberCycle) {
    StartTrail();
    battery->ToggleLimber();
    EXPECT_EQ(battery->m_limberState, kUnlimbering);
    EXPECT_EQ(battery->m_limberCountdown, kLimberTicks);
    battery->Think(kLimberTicks - 1, false);
    EXPECT_EQ(battery->m_limberState, kUnlimbering);
    EXPECT_EQ(Trail().find("COMMANDART"), std::string::npos) << "no class change while it runs";
    battery->Think(1, false);
    EXPECT_EQ(battery->m_limberState, kUnlimbered);
    EXPECT_NE(Trail().find(std::string("COMMANDART,") + battery->Name() + ",formtype"),
              std::string::npos);

    battery->ToggleLimber();
    EXPECT_EQ(battery->m_limberState, kLimbering);
    battery->Think(kLimberTicks, false);
    EXPECT_EQ(battery->m_limberState, kLimbered);
}

// A toggle in mid-change returns the battery to the state it left, at once: no Think is called in
// this test.
TEST_F(ArtyBatteryTest, AToggleDuringAChangeCallsItOff) {
    battery->ToggleLimber();
    battery->ToggleLimber();
    EXPECT_EQ(battery->m_limberState, kLimbered);
    battery->m_limberState = kLimbering;
    battery->ToggleLimber();
    EXPECT_EQ(battery->m_limberState, kUnlimbered);
}

// State 10 cuts the 25200 ticks to 18900, and going back to state 1 restores them, so the time
// follows the current state at each call.
TEST_F(ArtyBatteryTest, ARetreatingBatteryLimbersFaster) {
    battery->m_state = 10;
    EXPECT_EQ(battery->LimberTime(), kLimberTicks * 3 / 4);
    battery->m_state = 1;
    EXPECT_EQ(battery->LimberTime(), kLimberTicks);
}

TEST_F(ArtyBatteryTest, ARoutedBatteryIsLimberedAtOnce) {
    for (int state : {kLimbering, kUnlimbered}) {
        battery->m_limberState = state;
        battery->m_state = 12;
        battery->Think(1, false);
        EXPECT_EQ(battery->m_limberState, kLimbered) << state;
    }
    // With 100 ticks on the clock and one passed, the change cannot end by itself; only a forced
    // jump to kLimbered could move the state.
    battery->m_limberState = kUnlimbering;
    battery->m_limberCountdown = 100;
    battery->Think(1, false);
    EXPECT_EQ(battery->m_limberState, kUnlimbering) << "unlimbering runs on";
}

// From kUnlimbering the flag also blocks the calling-off that an ordinary battery is allowed, so
// there is no way back once the guns start to come down. From kLimbered the toggle still works,
// and a captured battery can be deployed.
TEST_F(ArtyBatteryTest, ACapturedCopyNeverLimbersOnceUnlimbered) {
    battery->m_unitFlags |= kUnitCaptured;
    for (int state : {kUnlimbered, kUnlimbering}) {
        battery->m_limberState = state;
        battery->ToggleLimber();
        EXPECT_EQ(battery->m_limberState, state);
    }
    battery->m_limberState = kLimbered;
    battery->ToggleLimber();
    EXPECT_EQ(battery->m_limberState, kUnlimbering);
}

// Order 33 toggles from either resting state. Order 141 changes only guns that are unlimbered or
// unlimbering, and 142 is its mirror. Where there is nothing to change, as with 141 on limbered
// guns, the order still returns true.
TEST_F(ArtyBatteryTest, LimberOrdersToggleOnlyWhereTheyApply) {
    struct Case {
        int code;
        int from;
        int to;
    };
    const Case cases[] = {
        {33, kLimbered, kUnlimbering},   {33, kUnlimbered, kLimbering},
        {141, kUnlimbered, kLimbering},  {141, kLimbered, kLimbered},
        {141, kUnlimbering, kLimbered},  {142, kLimbered, kUnlimbering},
        {142, kUnlimbered, kUnlimbered}, {142, kLimbering, kUnlimbered},
    };
    for (const Case& c : cases) {
        battery->m_limberState = c.from;
        EXPECT_TRUE(Run(*battery, c.code));
        EXPECT_EQ(battery->m_limberState, c.to) << c.code << " from " << c.from;
    }
}

TEST_F(ArtyBatteryTest, OrdersABatteryCannotObeyAreRefused) {
    battery->m_limberState = kUnlimbered;
    for (int code : {7, 10, 56, 145, 146}) {
        EXPECT_FALSE(Run(*battery, code)) << code;
        EXPECT_EQ(battery->m_limberState, kUnlimbered);
        EXPECT_EQ(battery->m_state, 1);
    }
}

TEST_F(ArtyBatteryTest, FireModeOrdersSetTheModeAndDropTheForcedTarget) {
    const std::pair<int, int> orders[] = {{28, kFireHold},
                                          {29, kFireTroops},
                                          {30, kFireCavalry},
                                          {31, kFireBatteries},
                                          {32, kFireAiChoice}};
    for (auto [code, mode] : orders) {
        // Set anew for each order, since the target dropped by order 28 would otherwise leave the
        // later checks with nothing to show.
        battery->m_targetUnitId = enemy->m_id;
        battery->m_fixedMunition = 2;
        EXPECT_TRUE(Run(*battery, code));
        EXPECT_EQ(battery->m_fireMode, mode);
        EXPECT_EQ(battery->m_targetUnitId, -1);
        // Order 32 also releases the fixed slot, with -1 meaning none; the other four leave slot 2
        // fixed.
        EXPECT_EQ(battery->m_fixedMunition, code == 32 ? -1 : 2);
    }
}

// Order 26 carries the round's name as text, with a doubled n for slot 0. A known name sets both
// the slot in use and the fixed slot. An unknown one such as Grape gives slot 0 with nothing
// fixed, and the order is still accepted.
TEST_F(ArtyBatteryTest, SetAmmoFixesTheNamedSlot) {
    const struct {
        const char* text;
        int slot;
        int fixed;
    } cases[] = {{"Cannister", 0, 0}, {"Shell", 1, 1},  {"Shrapnel", 2, 2},
                 {"Solid", 3, 3},     {"Grape", 0, -1}, {"", 0, -1}};
    for (const auto& c : cases) {
        GameCommand command = Command(*battery, 26);
        SetCommandText(command.text, c.text);
        EXPECT_TRUE(battery->ExecuteCommand(command));
        EXPECT_EQ(battery->m_munition, c.slot) << c.text;
        EXPECT_EQ(battery->m_fixedMunition, c.fixed) << c.text;
    }
}

TEST_F(ArtyBatteryTest, MovesLongerThanAHundredYardsLimberTheGuns) {
    if (!BaseOrdersBuilt(*battery))
        GTEST_SKIP() << "the common move orders are not built yet";
    for (auto [yards, limbers] : {std::pair{90, false}, std::pair{150, true}}) {
        battery->m_limberState = kUnlimbered;
        // Measured from the present location, so the distance is right wherever the battery stands
        // when the second order comes.
        const FixedVec2 to =
            battery->Location() + FixedVec2{FixedPos{}, FixedPos::MulInt(UnitsPerYard, yards)};
        EXPECT_TRUE(Run(*battery, CmdMoveTo, to));
        EXPECT_EQ(battery->m_limberState, limbers ? kLimbering : kUnlimbered) << yards;
    }
}

TEST_F(ArtyBatteryTest, RoundsAreSharedByTheLoad) {
    Shares(0.1, 0.4, 0.4, 0.1);
    // Only the slots are cleared. m_ammo still stands at the 3600 loaded, so the 100 read below
    // means the total is taken anew and not added to.
    battery->m_ammoStock.fill(0);
    EXPECT_EQ(battery->AddAmmo(100), 1) << "largest, the lower slot on a tie";
    EXPECT_EQ(battery->m_ammoStock, (std::array<int32_t, 4>{10, 40, 40, 10}));
    EXPECT_EQ(battery->m_ammo, 100);
    EXPECT_EQ(battery->m_munition, kSolid) << "the slot fired keeps its rounds";

    // Slot 3 gets no share and stays empty, so m_munition must leave kSolid. Slots 1 and 2 tie at
    // 15 rounds and the lower one is taken.
    Shares(0, 0.5, 0.5, 0);
    battery->m_ammoStock.fill(0);
    battery->AddAmmo(30);
    EXPECT_EQ(battery->m_ammoStock, (std::array<int32_t, 4>{0, 15, 15, 0}));
    EXPECT_EQ(battery->m_munition, kShell) << "an empty slot gives way to the fullest";
}

TEST_F(ArtyBatteryTest, ResupplyIsNeededWhenASlotIsEmptyOrTheLoadIsShort) {
    Shares(0.1, 0.4, 0.4, 0.1);
    // A full load wants the whole part of 100 x each share: the fixed-point
    // shares stand a hair below 0.1 and 0.4, so 9, 39, 39 and 9 rounds.
    const struct {
        std::array<int32_t, 4> stocks;
        // Does not follow from the shortfall: stocks of 10, 40, 40 and 9 total 99 and need rounds
        // with a shortfall of 0, while 5, 30, 60 and 10 total 105 and need none with a shortfall
        // of 13.
        bool needs;
        // Adds up what each slot lacks against its own wanted count, and a surplus elsewhere does
        // not offset it: (9 - 5) + (39 - 30) = 13 in spite of the 60 rounds in slot 2.
        int shortfall;
    } cases[] = {
        {{10, 40, 40, 10}, false, 0},
        {{0, 400, 400, 100}, true, 9},
        {{10, 40, 40, 9}, true, 0},
        {{5, 30, 60, 10}, false, 13},
    };
    for (const auto& c : cases) {
        battery->m_ammoStock = c.stocks;
        int shortfall = -1;
        EXPECT_EQ(battery->NeedsResupply(shortfall), c.needs);
        EXPECT_EQ(shortfall, c.shortfall);
    }
}

TEST_F(ArtyBatteryTest, RoundsPerGunCountOnlyMannedGuns) {
    battery->m_ammo = 300;
    // The live count includes the officer in figure 0, who serves no gun.
    const int guns = battery->LiveFigureCount() - 1;
    ASSERT_GT(guns, 0);
    EXPECT_EQ(battery->RoundsPerMan(), 300 / guns);
    // Starts at 1 to leave the officer alone. With no manned gun the answer must be 0, not a
    // division by zero.
    for (size_t i = 1; i < battery->m_men.size(); ++i)
        battery->m_men[i].men = 0;
    EXPECT_EQ(battery->RoundsPerMan(), 0);
}

TEST_F(ArtyBatteryTest, ABatteryInItsClasssFirstFormationStartsUnlimbered) {
    // Started before Build, because the formation order is written while the battery loads.
    StartTrail();
    OobRow row;
    row.key = "1,1,1,1,2,2";
    row.id = "DEPLOYED";
    row.unitClass = "BATTERY";
    row.weapon = "Gun12";
    row.formation = "Battery Line";
    row.men = 60;
    auto* deployed = dynamic_cast<CArty*>(Build({row.Text()}));
    ASSERT_NE(deployed, nullptr);
    ASSERT_EQ(deployed->m_formation->id, deployed->m_classType->formations[0]);
    EXPECT_EQ(deployed->m_limberState, kUnlimbered);
    EXPECT_NE(Trail().find(std::string("COMMANDART,") + deployed->Name() + ",formtype"),
              std::string::npos);
}

TEST_F(ArtyBatteryTest, ImpactsAskForAGroundMarkWhenTheyHitOrBurst) {
    const FixedPose at{FixedVec2::FromInts(2000, 2400), FixedVec2::FromInts(0, 1)};
    battery->m_munition = kSolid;
    EXPECT_TRUE(battery->ImpactEffect(true, false, at));
    EXPECT_FALSE(battery->ImpactEffect(false, false, at));
    EXPECT_FALSE(battery->ImpactEffect(false, true, at));
    battery->m_munition = kShell;
    EXPECT_TRUE(battery->ImpactEffect(false, false, at)) << "a shell bursts";
    // Counted after the plain shell burst, so the comparison covers the visual call alone.
    const size_t drawn = draws.drawn.size();
    battery->ImpactEffect(false, true, at);
    EXPECT_EQ(draws.drawn.size(), drawn) << "no simulation draw for a visual";
}

TEST_F(ArtyBatteryTest, TheArtilleryCommanderHandsLimberOrdersOn) {
    EXPECT_FALSE(artyHq->AnyGunsUnlimbered());
    for (int state : {kUnlimbered, kUnlimbering}) {
        battery->m_limberState = state;
        EXPECT_TRUE(artyHq->AnyGunsUnlimbered()) << state;
    }
    for (int code : {33, 141, 142})
        EXPECT_TRUE(Run(*artyHq, code)) << code;
    artyHq->m_hidden = true;
    EXPECT_FALSE(Run(*artyHq, 33)) << "hidden, it runs only its show orders";
    artyHq->m_hidden = false;
}

TEST_F(ArtyBatteryTest, TheArtilleryCommanderOrdersNothingWithoutATarget) {
    Personality personality;
    // Set first, so that the missing target is what stops the next two calls. The object is local,
    // and the pointer to it is cleared before the test ends.
    artyHq->m_orderPersonality = &personality;
    EXPECT_FALSE(artyHq->OrderSubordinate(FixedPos::FromInt(300), nullptr, battery));
    EXPECT_FALSE(artyHq->OrderSubordinate(FixedPos::FromInt(300), nullptr, nullptr));
    // Now a target is given and this flag alone refuses the order. It is cleared again so that the
    // last call is refused for the missing personality only.
    battery->m_takeCommand = true;
    EXPECT_FALSE(artyHq->OrderSubordinate(FixedPos::FromInt(300), enemy, battery));
    battery->m_takeCommand = false;
    artyHq->m_orderPersonality = nullptr;
    EXPECT_FALSE(artyHq->OrderSubordinate(FixedPos::FromInt(300), enemy, battery));
}

// Adds the hex grid that the tile marking works on. The grid and MapSize are globals that outlive
// a test, so TearDown clears them, and does so before the base fixture goes, in the reverse of
// SetUp.
class BatteryTilesTest : public ArtyBatteryTest {
protected:
    void SetUp() override {
        ArtyBatteryTest::SetUp();
        MapSize = 8000;
        TheMap.aiGrid = std::make_unique<CHex>();
        // Officer and guns each in a tile of their own, at rest.
        for (size_t i = 0; i < battery->m_men.size(); ++i)
            battery->m_men[i].pose.position =
                FixedVec2::FromInts(1200 + 1000 * static_cast<int>(i), 3200);
        // A destination equal to the location means the battery is at rest, and m_tilesPrev stays
        // empty until a test moves the destination away.
        battery->m_destination.position = battery->Location();
        battery->m_state = 4;
    }
    void TearDown() override {
        TheMap.aiGrid.reset();
        MapSize = 0;
        ArtyBatteryTest::TearDown();
    }
    // Entry 0 and the offsets that follow it up to the first empty one.
    static int Tiles(const HexTileList& tiles) {
        if (tiles[0] == HexXY{})
            return 0;
        int n = 1;
        while (n < static_cast<int>(tiles.size()) && !(tiles[static_cast<size_t>(n)] == HexXY{}))
            ++n;
        return n;
    }
};

// Being limbered is what brings in the officer's tile: the second update counts 4 with the
// destination unchanged. m_tilesPrev is filled once the destination lies elsewhere.
TEST_F(BatteryTilesTest, ADeployedBatteryMarksItsGunsAndAMovingOneEveryFigure) {
    battery->m_limberState = kUnlimbered;
    battery->UpdateMapCells();
    EXPECT_EQ(Tiles(battery->m_tiles), 3) << "the three guns, not the officer";
    battery->m_limberState = kLimbered;
    battery->UpdateMapCells();
    EXPECT_EQ(Tiles(battery->m_tiles), 4);
    EXPECT_EQ(Tiles(battery->m_tilesPrev), 0);
    battery->m_destination.position = FixedVec2::FromInts(6000, 6000);
    battery->UpdateMapCells();
    EXPECT_EQ(battery->m_tilesPrev, battery->m_tiles) << "the reservation starts from its tiles";
}

} // namespace
} // namespace unittest
