// Couriers: riders sent by a headquarters, their road, their catch by the
// enemy, delivery through the courier type's plug-in, the texts they show
// and log, and the rider's sprite.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/Highlights.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/CHex.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecor.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"
#include "tests/game/units/CombatFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace unittest;

// Code of the queued command that writes a line to the message log; the tests count its records
// and read their text.
constexpr int kLogMsg = 48;
// Code of the queued command that opens the courier screen.
constexpr int kLoadLayout = 223;

// One call of the drawRider service, copied out so that a test can check it after Render returns.
struct RiderDraw {
    GfxSprite* sprite = nullptr;
    GfxSprite* extras[2] = {};
    int32_t frame = 0;
    FixedPos x;
    FixedPos z;
};

GameCommand Record(int code, int arg = 0, const char* text = "") {
    // Starting from a fresh command gives the fields not named here their defaults.
    GameCommand record = FreshGameCommand();
    record.code = code;
    record.arg = arg;
    SetCommandText(record.text, text);
    return record;
}

// The headquarters, the courier unit and the recipient are on side 1 and the enemy regiment on
// side 2. The screen, sound and drawing services are replaced by recorders, and the commands a
// courier causes stay in App.commandQueue, where the tests read them. No player is set, so the
// headquarters counts as AI-led until PlayerIsHq is called.
class CourierTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        Highlights.reset();
        // The strength of an AI courier comes from this global, so a test that changes it must not
        // affect the next; TearDown sets the same value.
        OptionLimits.numAiCouriers = 2;
        CourierServices.screenTakesMessage = [this] { return screenIdle; };
        CourierServices.playCourierSound = [this] { ++sounds; };
        CourierServices.drawRider = [this](GfxSprite* sprite, GfxSprite* const extras[2],
                                           int32_t frame, const SpritePlacement& at) {
            draws.push_back({sprite, {extras[0], extras[1]}, frame, at.x, at.z});
        };
        hq = Build({Row("1,1,1,1,1,0", "HQ1", "BRIGADEHQ", "1000,1000").Text()});
        // The cast gives null unless the loader built a courier unit for the class COURIER.
        courier = dynamic_cast<CSoldCour*>(
            Build({Row("1,1,1,1,2,0", "COUR1", "COURIER", "1000,1000").Text()}));
        // 600 yards north of the headquarters.
        recipient = Regiment(1, 1, 60, 1000, 2200);
        enemy = Regiment(2, 1, 60, 3000, 3000);
        // Level 5 is well above the level 3 a unit needs to catch riders, so the enemy can catch
        // unless a test changes it.
        enemy->m_moraleLevel = 5;
    }
    void TearDown() override {
        // ArmRider links the class's sprite set to these layers, which are members of the fixture,
        // and fills them with sprites owned by SpriteTable. Both links are cut before the base
        // TearDown frees the graphics and the rule tables.
        for (UnitModel& model : layers)
            model.sprites.fill(nullptr);
        // The checks let TearDown run even when SetUp stopped before the courier was built.
        if (courier && courier->m_classType && courier->m_classType->spriteSets[0])
            courier->m_classType->spriteSets[0]->subModels.fill(nullptr);
        // The service functions capture this fixture and must be gone before it is destroyed.
        ResetCourierServices();
        Highlights.reset();
        OptionLimits.numAiCouriers = 2;
        CombatFixture::TearDown();
    }
    static OobRow Row(const char* key, const char* id, const char* unitClass,
                      const char* position) {
        OobRow row;
        row.key = key;
        row.id = id;
        row.unitClass = unitClass;
        row.position = position;
        row.formation = "Column";
        row.men = 10;
        return row;
    }
    // Riders stand in the order they were sent. An index past the end throws instead of reading
    // stray memory.
    CSoldCour1& Rider(size_t i = 0) { return *courier->m_couriers.at(i); }
    // An AI headquarters' courier with one record under way.
    CSoldCour1& SendOrders() {
        const GameCommand form = Record(CmdForm);
        CUnitBrig::SendCourierData(*courier, *hq, *recipient, 1, &form);
        // Returns the first rider on the way, which is the new one only if no other was there.
        // Tests that send several ask for Rider(1) or Rider(2).
        return Rider();
    }
    void PlayerIsHq() { App.playerKey = hq->m_key; }
    // The enemy stands `yards` from the rider in its targets list.
    void EnemyNear(CSoldCour1& rider, int yards) {
        // Only the rider's target list changes; the enemy stays where it was built. The distance
        // in the list is therefore what decides a catch, for example 50 yards as 100 units.
        rider.m_targets.Add(enemy->m_id, FixedPos::MulInt(UnitsPerYard, yards));
        rider.m_targets.UpdateClosest();
    }
    std::vector<GameCommand> Queued(int code) const {
        // Returns copies, so the result stays valid after DropQueue.
        std::vector<GameCommand> found;
        for (const auto& record : App.commandQueue.Records())
            if (record->code == code)
                found.push_back(*record);
        return found;
    }
    // Empties the queue, so that later counts cover only what follows.
    void DropQueue() { App.commandQueue.RunCommandQueue(false, false, 0); }
    // The name comes from the defines table. Log texts begin with it, so the tests build their
    // expected texts from it.
    static std::string Screen() { return GetDefine("CourierScreen", "Defines"); }
    // Gives the courier class a rider sprite per state with two layers.
    void ArmRider() {
        UnitModel* set = courier->m_classType->spriteSets[0];
        ASSERT_NE(set, nullptr);
        // Ten states, 0 to 9, take in both the running state 5 and state 9, whose sprite is left
        // on the map for a caught rider.
        for (size_t state = 0; state < 10; ++state) {
            set->sprites[state] = Sprite("RIDER" + std::to_string(state));
            layers[0].sprites[state] = Sprite("HORSE" + std::to_string(state));
            layers[1].sprites[state] = Sprite("GEAR" + std::to_string(state));
        }
        set->subModels = {&layers[0], &layers[1]};
    }
    GfxSprite* Sprite(const std::string& key) {
        // A key already in the table gives back its sprite, so repeated calls share one.
        // SpriteTable owns it and the pointer is only borrowed.
        auto& slot = SpriteTable[key];
        if (!slot) {
            slot = std::make_unique<GfxSprite>();
            slot->key = key;
            slot->variants = 4;
            // Eight directions to a frame make the drawn index the frame times 8 plus the
            // direction.
            slot->directions = 8;
        }
        return slot.get();
    }

    CUnit* hq = nullptr;
    CSoldCour* courier = nullptr;
    CUnit* recipient = nullptr;
    CUnit* enemy = nullptr;
    bool screenIdle = true;
    int sounds = 0;
    std::vector<RiderDraw> draws;
    UnitModel layers[2];
};

// A rider is a unit of its own that copies the courier unit's ID, key, name, class and levels.
// While it is under way the courier unit answers with the rider's place and counts as active and
// engaged.
TEST_F(CourierTest, RiderTakesTheCourierUnitAndStartsFromTheSender) {
    PlayerIsHq();
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:hold");
    ASSERT_EQ(courier->m_couriers.size(), 1u);
    const CSoldCour1& rider = Rider();
    EXPECT_EQ(rider.m_id, courier->m_id);
    EXPECT_EQ(rider.m_classType, courier->m_classType);
    EXPECT_TRUE(OobKey::Equals(rider.m_key, courier->m_key));
    EXPECT_EQ(rider.m_name, courier->m_name);
    EXPECT_EQ(rider.m_attrLevel, courier->m_attrLevel);
    EXPECT_EQ(rider.m_menNow, 1);
    EXPECT_EQ(rider.m_riders, 1);
    EXPECT_EQ(rider.m_senderId, hq->m_id);
    EXPECT_EQ(rider.m_recipientId, recipient->m_id);
    EXPECT_STREQ(rider.m_messageText, "addcourtxt:hold");
    EXPECT_EQ(rider.m_aiInterval, 1080);
    EXPECT_EQ(rider.Location(), hq->FormationAnchor().position);
    EXPECT_EQ(rider.m_destination.position, recipient->FormationAnchor().position);
    EXPECT_EQ(courier->Location(), rider.Location());
    EXPECT_STREQ(courier->Name(), rider.Name());
    EXPECT_TRUE(courier->IsActive());
    EXPECT_TRUE(courier->IsEngaged());
    // Not in the roster: the unit list still holds the courier unit there.
    EXPECT_EQ(Unit(courier->m_id), courier);
}

// m_riders is the strength of one courier, not the number of couriers: each SendOrders adds one
// entry to m_couriers. An AI headquarters gives it numAiCouriers riders, the player's own gives it
// 1.
TEST_F(CourierTest, AiHeadquartersSendsTwoRidersThePlayersOne) {
    SendOrders();
    EXPECT_EQ(Rider().m_riders, 2);
    PlayerIsHq();
    SendOrders();
    EXPECT_EQ(Rider(1).m_riders, 1);
    OptionLimits.numAiCouriers = 3;
    // With the player's key cleared the headquarters is AI-led again, so the new limit of 3
    // applies.
    App.playerKey = OobKey{};
    SendOrders();
    EXPECT_EQ(Rider(2).m_riders, 3);
}

TEST_F(CourierTest, RoadMarchOnlyForAnEvenNumberOfRidersOverFiveHundredYards) {
    CUnit* near = Regiment(1, 2, 60, 1000, 1800); // 400 yards
    // The recipient is 600 yards away and 2 is even, so the rider takes the road. With 1 or 3
    // riders, or with the regiment at 400 yards, it moves straight.
    EXPECT_EQ(CourierRouteCode(*hq, *recipient, 2), CmdRoadMarch);
    EXPECT_EQ(CourierRouteCode(*hq, *recipient, 1), CmdMoveTo);
    EXPECT_EQ(CourierRouteCode(*hq, *recipient, 3), CmdMoveTo);
    EXPECT_EQ(CourierRouteCode(*hq, *near, 2), CmdMoveTo);
}

// The courier type's plug-in stands in for delivery: it clears the
// recipient once the rider is within 10 yards of its destination.
int32_t DeliverOnArrival(int32_t, VuxUnit* unit) {
    auto* rider = dynamic_cast<CSoldCour1*>(reinterpret_cast<CUnit*>(unit));
    // Clearing the recipient is the sign of delivery; the courier unit then drops the rider by
    // itself.
    if (rider && FixedVec2::Distance(rider->Location(), rider->m_destination.position) <
                     FixedPos::FromInt(10))
        rider->m_recipientId = -1;
    return 0;
}

TEST_F(CourierTest, RiderRunsToTheRecipientAndIsDroppedOnDelivery) {
    // Replaces the stub plug-in that SetUp gave to every unit type.
    courier->m_classType->type->aiFunc = DeliverOnArrival;
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:hold");
    const FixedPos start = FixedVec2::Distance(Rider().Location(), recipient->Location());
    int steps = 0;
    // The clock moves before the units, and each step thinks, moves and then updates the state.
    // The limit of 2000 steps, 72000 ticks, makes a rider that never arrives fail the test instead
    // of hanging it.
    for (; steps < 2000 && !courier->m_couriers.empty(); ++steps) {
        CurrentGameTime += 36;
        courier->Think(36, true);
        courier->UpdateMove(36);
        courier->UpdateState(36);
        // An early look after 11 steps shows the rider running and nearer to its goal, so a rider
        // that simply vanished could not pass.
        if (steps == 10) {
            ASSERT_EQ(courier->m_couriers.size(), 1u);
            EXPECT_EQ(Rider().m_state, 5);
            EXPECT_LT(FixedVec2::Distance(Rider().Location(), recipient->Location()), start);
        }
    }
    EXPECT_TRUE(courier->m_couriers.empty()) << "not delivered after " << steps << " steps";
    EXPECT_FALSE(courier->IsActive());
    // With no rider left the courier unit falls back to its own position.
    EXPECT_EQ(courier->Location(), courier->CUnit::Location());
}

// The player's courier has one rider, so the first catch loses the message: the recipient, the
// orders and the targets are cleared. The catch moves 2 points from the sender to the catcher and
// is recorded as a highlight naming both.
TEST_F(CourierTest, PlayersCourierIsLostAtTheFirstCatch) {
    PlayerIsHq();
    CSoldCour1& rider = SendOrders();
    EnemyNear(rider, 40);
    courier->Think(1, true);
    EXPECT_EQ(rider.m_riders, 0);
    EXPECT_EQ(rider.m_recipientId, -1);
    EXPECT_TRUE(rider.m_orders.empty());
    EXPECT_EQ(rider.m_orderCount, 0);
    EXPECT_TRUE(rider.m_targets.entries.empty());
    EXPECT_FLOAT_EQ(hq->m_points, -2.0f);
    EXPECT_FLOAT_EQ(enemy->m_points, 2.0f);
    ASSERT_TRUE(Highlights);
    ASSERT_EQ(Highlights->events.size(), 1u);
    EXPECT_EQ(Highlights->events[0].kind, 12);
    EXPECT_EQ(Highlights->events[0].unitId, hq->m_id);
    EXPECT_EQ(Highlights->events[0].actors[0], enemy->m_id);
    // The lost rider stays in the list during the tick of the catch, which keeps the reference
    // above valid. The next Think removes it.
    courier->Think(1, true);
    EXPECT_TRUE(courier->m_couriers.empty());
}

TEST_F(CourierTest, CaughtRiderLeavesItsFallenSpriteOnTheMap) {
    ArmRider();
    TheUnitList.mapDecor = std::make_unique<MapDecor>();
    CSoldCour1& rider = SendOrders();
    // The place is copied first, because the catch sends a courier with riders left back to its
    // sender and the fallen figure must lie where it was caught.
    const FixedVec2 at = rider.Location();
    EnemyNear(rider, 10);
    courier->Think(1, true);
    ASSERT_EQ(TheUnitList.mapDecor->pending.size(), 1u);
    const MapSprite& fallen = *TheUnitList.mapDecor->pending[0];
    // The fallen figure uses the sprite of state 9, with both layers taken from the same state.
    EXPECT_EQ(fallen.sprite, courier->m_classType->spriteSets[0]->sprites[9]);
    EXPECT_EQ(fallen.extraSprites[0], layers[0].sprites[9]);
    EXPECT_EQ(fallen.extraSprites[1], layers[1].sprites[9]);
    EXPECT_FLOAT_EQ(fallen.x, FixedPos::ToFloat(at.x));
    EXPECT_FLOAT_EQ(fallen.z, FixedPos::ToFloat(at.y));
}

TEST_F(CourierTest, AiCourierRestartsFromTheSenderAndIsLostAtTheSecondCatch) {
    CSoldCour1& rider = SendOrders();
    // Moves the rider 300 yards along its way, so that its return to the headquarters can be seen.
    for (ManRecord& man : rider.m_men)
        man.pose.position = FixedVec2::FromInts(1000, 1600);
    EnemyNear(rider, 50);
    courier->Think(1, true);
    // The first catch takes one of the two riders. The recipient and the record are kept, and the
    // courier starts again from the sender.
    EXPECT_EQ(rider.m_riders, 1);
    EXPECT_EQ(rider.m_recipientId, recipient->m_id);
    EXPECT_EQ(rider.m_courierStatus, kCourierRestarted);
    EXPECT_EQ(rider.m_orderCount, 1);
    for (const ManRecord& man : rider.m_men)
        EXPECT_EQ(man.pose.position, hq->FormationAnchor().position);
    EnemyNear(rider, 10);
    courier->Think(1, true);
    EXPECT_EQ(rider.m_riders, 0);
    EXPECT_EQ(rider.m_recipientId, -1);
    // Each catch costs the sender 2 points, so two make 4.
    EXPECT_FLOAT_EQ(hq->m_points, -4.0f);
}

// With a limit of 0 the first catch already clears the recipient; there is no second start.
TEST_F(CourierTest, NoAiCouriersGivesARiderThatIsNeverLeftWithRiders) {
    OptionLimits.numAiCouriers = 0;
    CSoldCour1& rider = SendOrders();
    EnemyNear(rider, 10);
    courier->Think(1, true);
    EXPECT_EQ(rider.m_recipientId, -1);
}

// A courier with text but no command records cannot be caught, even at 5 yards, and no points
// move. It has 2 riders because its headquarters is AI-led.
TEST_F(CourierTest, TextOnlyCourierPassesThroughEnemyLines) {
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:hold");
    CSoldCour1& rider = Rider();
    EnemyNear(rider, 5);
    courier->Think(1, true);
    EXPECT_EQ(rider.m_riders, 2);
    EXPECT_EQ(rider.m_recipientId, recipient->m_id);
    EXPECT_FLOAT_EQ(enemy->m_points, 0.0f);
}

TEST_F(CourierTest, OnlySteadyInfantryOrCavalryWithinFiftyYardsCatches) {
    struct Case {
        const char* what;
        int yards;
        int state;
        int morale;
        int men;
        bool outOfPlay;
        bool caught;
    };
    // The first row sits on each limit at once: 50 yards, morale level 3 and 2 men. Every other
    // row breaks a single condition, such as 51 yards, level 2 or 1 man, so a failure points to
    // one rule.
    const Case cases[] = {
        {"steady and close", 50, 1, 3, 2, false, true},
        {"too far", 51, 1, 5, 60, false, false},
        {"falling back", 10, 9, 5, 60, false, false},
        {"retreating", 10, 10, 5, 60, false, false},
        {"routed", 10, 12, 5, 60, false, false},
        {"morale level 2", 10, 1, 2, 60, false, false},
        {"one man", 10, 1, 5, 1, false, false},
        {"out of play", 10, 1, 5, 60, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enemy->m_state = static_cast<uint8_t>(c.state);
        enemy->m_moraleLevel = c.morale;
        enemy->m_menNow = c.men;
        enemy->m_outOfPlay = c.outOfPlay;
        CSoldCour1& rider = SendOrders();
        EnemyNear(rider, c.yards);
        courier->Think(1, true);
        // An AI courier starts with 2 riders, so 1 left means one catch.
        EXPECT_EQ(rider.m_riders, c.caught ? 1 : 2);
        // Rider() gives the first entry, so the old rider has to go before the next case sends its
        // own.
        courier->m_couriers.clear();
    }
}

TEST_F(CourierTest, ArtilleryDoesNotCatch) {
    CUnit* battery = Build({[] {
        OobRow row;
        row.key = "2,1,1,1,1,2";
        row.id = "BAT";
        row.unitClass = "BATTERY";
        row.flag = "FLAG_SIDE2";
        row.men = 60;
        return row.Text();
    }()});
    ASSERT_NE(battery, nullptr);
    // With 60 men, morale level 5 and a distance of 10 units, the battery has what lets a regiment
    // catch; its arm is the difference.
    battery->m_moraleLevel = 5;
    CSoldCour1& rider = SendOrders();
    rider.m_targets.Add(battery->m_id, FixedPos::FromInt(10));
    courier->Think(1, true);
    EXPECT_EQ(rider.m_riders, 2);
}

TEST_F(CourierTest, TitledOrdersShowTheTitleAndLaterTheTitleIntercepted) {
    PlayerIsHq();
    const GameCommand records[2] = {Record(CmdForm), Record(CmdMoveTo)};
    CUnitBrig::SendCourierOrders(*hq, *recipient, "Take the ridge", 4, *courier, 2, records);
    CSoldCour1& rider = Rider();
    // The title goes with the records, so the message text stays empty. The title alone is logged,
    // without recipient or sender.
    EXPECT_EQ(rider.m_orderKind, 4);
    EXPECT_EQ(rider.m_orderCount, 2);
    EXPECT_STREQ(rider.m_messageText, "");
    EXPECT_TRUE(Queued(kLoadLayout).empty());
    ASSERT_EQ(Queued(kLogMsg).size(), 1u);
    EXPECT_EQ(CommandTextOf(Queued(kLogMsg)[0].text), Screen() + ":Take the ridge");
    EXPECT_EQ(Queued(kLogMsg)[0].arg, 1);
    // Removes the record of the dispatch, so the counts below cover only the catch.
    DropQueue();
    // The catch, seen by the player who commands the enemy.
    App.playerKey = enemy->m_key;
    // With the option off the message does not open the screen, and the sound is played in its
    // place.
    FindOption("autocourmess")->value = 0;
    EnemyNear(rider, 10);
    courier->Think(1, true);
    ASSERT_EQ(Queued(kLoadLayout).size(), 0u) << "autocourmess is off";
    EXPECT_EQ(sounds, 1);
    ASSERT_EQ(Queued(kLogMsg).size(), 1u);
    EXPECT_EQ(CommandTextOf(Queued(kLogMsg)[0].text), Screen() + ":Take the ridge:INTERCEPTED");
    // The argument of the log record is 1 for the dispatch and 0 for the interception.
    EXPECT_EQ(Queued(kLogMsg)[0].arg, 0);
}

// The body is recipient, text and sender joined by colons. The word before the first colon of the
// stored text, addcourtxt, is not shown. The screen command carries the screen's name and the body
// in two fields; the log puts both into the first and leaves the second empty.
TEST_F(CourierTest, UntitledMessageNamesRecipientAndSender) {
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:hold the bridge");
    FindOption("autocourmess")->value = 1;
    EXPECT_TRUE(CSoldCour1::ShowMessage(Rider(), true, false, false));
    const std::string body =
        std::string(recipient->Name()) + ":hold the bridge:" + hq->Name() + "-INTERCEPTED";
    ASSERT_EQ(Queued(kLoadLayout).size(), 1u);
    EXPECT_EQ(CommandTextOf(Queued(kLoadLayout)[0].text), Screen());
    EXPECT_EQ(CommandTextOf(Queued(kLoadLayout)[0].text2), body);
    ASSERT_EQ(Queued(kLogMsg).size(), 1u);
    EXPECT_EQ(CommandTextOf(Queued(kLogMsg)[0].text), Screen() + ":" + body);
    EXPECT_TRUE(CommandTextEmpty(Queued(kLogMsg)[0].text2));
}

TEST_F(CourierTest, ScreenOrSoundForAMessageOnTheWay) {
    struct Case {
        const char* what;
        bool idle;
        int autoOpen;
        bool force;
        bool screen;
    };
    // The screen opens when it is idle and either the option or the caller asks for it. In the
    // last row both ask, but a busy screen still gives only the sound.
    const Case cases[] = {
        {"idle, autocourmess on", true, 1, false, true},
        {"idle, forced", true, 0, true, true},
        {"idle, neither", true, 0, false, false},
        {"busy, forced", false, 1, true, false},
    };
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:hold");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The queue and the sound count start empty in each case, since all cases show the same
        // rider.
        DropQueue();
        sounds = 0;
        screenIdle = c.idle;
        FindOption("autocourmess")->value = c.autoOpen;
        CSoldCour1::ShowMessage(Rider(), false, c.force, false);
        EXPECT_EQ(Queued(kLoadLayout).size(), c.screen ? 1u : 0u);
        EXPECT_EQ(sounds, c.screen ? 0 : 1);
    }
}

TEST_F(CourierTest, OnDispatchOnlyThePlayersOwnHeadquartersLogs) {
    SendOrders();
    // A dispatch by an AI headquarters queues nothing. The player's own logs one line and neither
    // opens the screen nor plays the sound.
    EXPECT_TRUE(App.commandQueue.Records().empty());
    PlayerIsHq();
    SendOrders();
    EXPECT_TRUE(Queued(kLoadLayout).empty());
    EXPECT_EQ(sounds, 0);
    ASSERT_EQ(Queued(kLogMsg).size(), 1u);
    EXPECT_EQ(CommandTextOf(Queued(kLogMsg)[0].text),
              Screen() + ":" + recipient->Name() + ":CFormation:" + hq->Name());
}

TEST_F(CourierTest, LogVisibilityBySide) {
    struct Case {
        int playerSide;
        bool intercepted;
        bool senderKnown;
        bool logged;
    };
    // Side 0 logs everything. The sender's side 1 logs its message on the way but not its
    // interception, and the enemy side 2 logs only the interception. With an unknown sender only
    // side 0 logs.
    const Case cases[] = {
        {0, false, true, true},  {1, false, true, true},   {2, false, true, false},
        {0, true, true, true},   {1, true, true, false},   {2, true, true, true},
        {0, false, false, true}, {1, false, false, false}, {2, true, false, false},
    };
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:hold");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.playerSide << " intercepted "
                                        << c.intercepted << " sender " << c.senderKnown);
        DropQueue();
        App.playerKey = OobKey{};
        App.playerKey.levels[0] = static_cast<uint8_t>(c.playerSide);
        // No unit has the ID 999, so the lookup of the sender finds nothing.
        Rider().m_senderId = c.senderKnown ? hq->m_id : 999;
        CSoldCour1::ShowMessage(Rider(), c.intercepted, false, false);
        EXPECT_EQ(Queued(kLogMsg).size(), c.logged ? 1u : 0u);
    }
}

// The catch itself still takes a rider, 2 down to 1, but with no sender to charge neither points
// nor a highlight follow.
TEST_F(CourierTest, CatchWithAnUnknownSenderMovesNoPoints) {
    CSoldCour1& rider = SendOrders();
    rider.m_senderId = 999;
    EnemyNear(rider, 10);
    courier->Think(1, true);
    EXPECT_EQ(rider.m_riders, 1);
    EXPECT_FLOAT_EQ(enemy->m_points, 0.0f);
    EXPECT_FALSE(Highlights && !Highlights->events.empty());
}

TEST_F(CourierTest, KeywordPerRecord) {
    struct Case {
        GameCommand record;
        bool onDispatch;
        const char* text;
    };
    // A formation order has a keyword only on dispatch. Tactics 0 to 6 have names, while 7 and -1
    // fall outside and give nothing. An unknown order name gives the general COrders. Codes 197
    // and 199 show the record's own text, and its percent signs come through unchanged because the
    // text is never used as a format.
    const Case cases[] = {
        {Record(CmdForm), true, "CFormation"},
        {Record(CmdForm), false, ""},
        {Record(9), false, "CUseRoads"},
        {Record(15, 0, "NOSUCHORDER"), false, "COrders"},
        {Record(CmdTactics, 0), false, "CTacReserve"},
        {Record(CmdTactics, 3), false, "CTacQuadVP"},
        {Record(CmdTactics, 6), false, "CTacHold"},
        {Record(CmdTactics, 7), false, ""},
        {Record(CmdTactics, -1), false, ""},
        {Record(21), false, "CDoneQuad"},
        {Record(22), false, "CDoneVP"},
        {Record(23), false, "CDoneLoc"},
        {Record(CmdHelp), false, "CDoneHelp"},
        {Record(27), false, "CHighGround"},
        {Record(36), false, "CMoveTo"},
        {Record(CmdForceMove), false, "CMoveTo"},
        {Record(CmdRoadMarch), false, "CMoveTo"},
        {Record(45), false, ""},
        {Record(197, 0, "report"), false, "report"},
        {Record(199, 0, "%s%n"), false, "%s%n"},
        {Record(CmdStop), false, ""},
    };
    CSoldCour1 rider(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each call replaces the records carried before, so one rider serves all cases.
        rider.CarryRecords(1, &c.record);
        EXPECT_EQ(rider.MessageText(c.onDispatch), c.text);
    }
    // The middle record has no keyword and is left out without a second colon.
    const GameCommand several[3] = {Record(9), Record(CmdStop), Record(27)};
    rider.CarryRecords(3, several);
    EXPECT_EQ(rider.MessageText(false), "CUseRoads:CHighGround");
    // A title takes the place of all the keywords.
    rider.m_title = "Title";
    EXPECT_EQ(rider.MessageText(false), "Title");
}

// A stop order has no keyword, so the message is empty. ShowMessage then answers false, even when
// forced, and neither the queue nor the sound is touched.
TEST_F(CourierTest, EmptyMessageShowsAndLogsNothing) {
    const GameCommand stop = Record(CmdStop);
    CUnitBrig::SendCourierData(*courier, *hq, *recipient, 1, &stop);
    EXPECT_FALSE(CSoldCour1::ShowMessage(Rider(), false, true, false));
    EXPECT_TRUE(App.commandQueue.Records().empty());
    EXPECT_EQ(sounds, 0);
}

TEST_F(CourierTest, RecordCountsOutOfBoundsCarryNothingAndRecordsAreCopied) {
    // One record more than the limit, so the count just past it still reads from real memory.
    std::vector<GameCommand> records(kMaxCourierRecords + 1, Record(9));
    CSoldCour1 rider(0);
    for (int count : {-1, 0, kMaxCourierRecords + 1}) {
        rider.CarryRecords(count, records.data());
        EXPECT_EQ(rider.m_orderCount, 0) << count;
        EXPECT_TRUE(rider.m_orders.empty());
    }
    // Exactly the limit is accepted whole.
    rider.CarryRecords(kMaxCourierRecords, records.data());
    EXPECT_EQ(rider.m_orderCount, kMaxCourierRecords);
    // The source changes after the call and the rider still holds code 9, so a caller may reuse or
    // free its array.
    records[0].code = 27;
    EXPECT_EQ(rider.m_orders[0].code, 9);
    // A null array with a positive count carries nothing and also drops the load from before.
    rider.CarryRecords(2, nullptr);
    EXPECT_EQ(rider.m_orderCount, 0);
}

TEST_F(CourierTest, LongTextsAreCutToTheirFields) {
    // The text has 11 + 400 = 411 characters. The rider keeps the first 259, and each queued
    // command field holds at most 255.
    const std::string text = "addcourtxt:" + std::string(400, 'x');
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, text.c_str());
    EXPECT_EQ(std::strlen(Rider().m_messageText), 259u);
    EXPECT_EQ(std::string(Rider().m_messageText), text.substr(0, 259));
    FindOption("autocourmess")->value = 1;
    CSoldCour1::ShowMessage(Rider(), false, false, false);
    ASSERT_EQ(Queued(kLoadLayout).size(), 1u);
    EXPECT_EQ(CommandTextOf(Queued(kLoadLayout)[0].text2).size(), 255u);
    EXPECT_EQ(CommandTextOf(Queued(kLogMsg)[0].text).size(), 255u);
}

TEST_F(CourierTest, CourierOnWayAndRetarget) {
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:a");
    SendOrders();
    EXPECT_TRUE(CUnitBrig::CourierOnWay(*courier, hq->m_id, recipient->m_id));
    // The direction counts: a rider from the headquarters to the recipient is not one going back.
    EXPECT_FALSE(CUnitBrig::CourierOnWay(*courier, recipient->m_id, hq->m_id));
    EXPECT_FALSE(CUnitBrig::CourierOnWay(*courier, hq->m_id, enemy->m_id));
    // The second rider now has the headquarters at both ends, so the change to 77 must reach its
    // sender and its recipient. The first rider's recipient is another unit and stays.
    Rider(1).m_recipientId = hq->m_id;
    CUnitBrig::RetargetCouriers(*courier, hq->m_id, 77);
    EXPECT_EQ(Rider(0).m_senderId, 77);
    EXPECT_EQ(Rider(0).m_recipientId, recipient->m_id);
    EXPECT_EQ(Rider(1).m_senderId, 77);
    EXPECT_EQ(Rider(1).m_recipientId, 77);
    EXPECT_TRUE(CUnitBrig::CourierOnWay(*courier, 77, recipient->m_id));
}

TEST_F(CourierTest, CourierUnitDropsRidersWithoutRecipientAndKeepsTheOthersRunning) {
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:a");
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:b");
    // A recipient of -1 marks a finished rider. The next Think drops it, the other moves up to
    // index 0 and starts to run in the same call.
    Rider(0).m_recipientId = -1;
    EXPECT_TRUE(courier->IsActive());
    courier->Think(1, true);
    ASSERT_EQ(courier->m_couriers.size(), 1u);
    EXPECT_STREQ(Rider().m_messageText, "addcourtxt:b");
    EXPECT_EQ(Rider().m_state, 5);
}

// The plug-in stands in for a recipient that answers on delivery through
// the very courier unit whose riders are being walked; each answer asks to
// be decided at once.
struct Answering {
    // The plug-in is a plain function pointer without an object, so what it needs and records has
    // to be static. The test sets both before use.
    static inline CSoldCour* courier = nullptr;
    static inline std::vector<const CSoldCour1*> decided;
    static int32_t Deliver(int32_t, VuxUnit* unit) {
        auto* rider = dynamic_cast<CSoldCour1*>(reinterpret_cast<CUnit*>(unit));
        decided.push_back(rider);
        // Only the first call answers. Without this limit the two units would send each other
        // riders without end.
        if (!rider || rider->m_recipientId < 0 || decided.size() > 1)
            return 0;
        // Both units are looked up before the recipient is cleared, since its ID is needed to find
        // it.
        CUnit& recipient = *TheUnitList.GetUnit(rider->m_recipientId);
        CUnit& sender = *TheUnitList.GetUnit(rider->m_senderId);
        rider->m_recipientId = -1;
        // Adds a rider to m_couriers while the courier unit is still walking that list, which is
        // the case under test.
        CUnitBrig::SendCourierText(*courier, recipient, sender, "addcourtxt:back");
        // Asks for a decision at once, so a walk that reached the new rider in the same tick would
        // show up in `decided`.
        courier->m_couriers.back()->m_flags |= kWorkDecideNow;
        return 0;
    }
};

TEST_F(CourierTest, RiderSentOnDeliveryStartsNextTick) {
    courier->m_classType->type->aiFunc = &Answering::Deliver;
    Answering::courier = courier;
    Answering::decided.clear();
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:hold");
    // Makes the first rider decide in the next Think instead of waiting for its interval.
    Rider().m_flags |= kWorkDecideNow;
    courier->Think(1, true);
    // After one tick both are listed: the delivered rider, dropped only at the next Think, and its
    // answer.
    ASSERT_EQ(courier->m_couriers.size(), 2u);
    const CSoldCour1* answer = &Rider(1);
    EXPECT_EQ(Answering::decided.size(), 1u) << "the new rider thought in the tick it was sent";
    EXPECT_EQ(answer->m_recipientId, hq->m_id);
    courier->Think(1, true);
    ASSERT_EQ(courier->m_couriers.size(), 1u);
    EXPECT_EQ(&Rider(), answer);
    // Two decisions in all, one for each rider, show that the answer first thought in the second
    // tick.
    EXPECT_EQ(Answering::decided, (std::vector<const CSoldCour1*>{Answering::decided[0], answer}));
}

TEST_F(CourierTest, RiderDrawsOneSpriteWithItsLayersAtTheLeadFigure) {
    ArmRider();
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:a");
    CSoldCour1& rider = Rider();
    // The lead figure's state selects the sprite and both layers, and its frame the picture. The
    // courier has 2 riders but is drawn once.
    rider.m_men[0].state = 5;
    rider.m_men[0].frame = 2;
    courier->Render(0);
    ASSERT_EQ(draws.size(), 1u);
    const UnitModel* set = courier->m_classType->spriteSets[0];
    EXPECT_EQ(draws[0].sprite, set->sprites[5]);
    EXPECT_EQ(draws[0].extras[0], layers[0].sprites[5]);
    EXPECT_EQ(draws[0].extras[1], layers[1].sprites[5]);
    // Frame 2 with 8 directions to a frame gives index 16, the first direction of that frame.
    EXPECT_EQ(draws[0].frame, 2 * 8);
    EXPECT_EQ(draws[0].x, rider.Location().x);
    EXPECT_EQ(draws[0].z, rider.Location().y);
    EXPECT_TRUE(CSoldCour1::RouteShown(rider));
}

TEST_F(CourierTest, RiderIsDrawnOnlyWhileUnderWayAndSeenByThePlayer) {
    ArmRider();
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:a");
    CSoldCour1& rider = Rider();
    struct Case {
        const char* what;
        int playerSide;
        bool seen;
        bool hidden;
        bool outOfPlay;
        int recipientId;
        bool drawn;
    };
    // In the table a recipient of 0 means the real one and -1 a delivered rider. The player sees
    // riders of the own side, and all of them with no side chosen, but an enemy's only when seen.
    // Being hidden, out of play or delivered hides even an own rider.
    const Case cases[] = {
        {"own rider", 1, false, false, false, 0, true},
        {"no side", 0, false, false, false, 0, true},
        {"unseen enemy", 2, false, false, false, 0, false},
        {"seen enemy", 2, true, false, false, 0, true},
        {"hidden", 1, false, true, false, 0, false},
        {"out of play", 1, false, false, true, 0, false},
        {"delivered", 1, false, false, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        draws.clear();
        App.playerKey = OobKey{};
        App.playerKey.levels[0] = static_cast<uint8_t>(c.playerSide);
        rider.m_seen = c.seen;
        rider.m_hidden = c.hidden;
        rider.m_outOfPlay = c.outOfPlay;
        rider.m_recipientId = c.recipientId < 0 ? -1 : recipient->m_id;
        rider.Render(0);
        EXPECT_EQ(draws.size(), c.drawn ? 1u : 0u);
        // The route on the map follows the same rule as the figure, so both are checked in each
        // case.
        EXPECT_EQ(CSoldCour1::RouteShown(rider), c.drawn);
    }
}

TEST_F(CourierTest, RiderHoldsOnlyTheTileUnderItsLead) {
    CUnitBrig::SendCourierText(*courier, *hq, *recipient, "addcourtxt:a");
    CSoldCour1& rider = Rider();
    MapSize = 8000;
    TheMap.aiGrid = std::make_unique<CHex>();
    // A leftover tile in another slot shows that the update clears all slots but the first.
    rider.m_tiles[3] = HexXY{1, 1};
    rider.UpdateMapCells();
    HexXY lead;
    ASSERT_NE(TheHex->TileAt(rider.Location(), &lead), nullptr);
    EXPECT_EQ(rider.m_tiles[0], lead);
    for (size_t i = 1; i < rider.m_tiles.size(); ++i)
        EXPECT_EQ(rider.m_tiles[i], HexXY{});
    // The rider holds its tile without leaving a mark on the grid.
    for (const HexTile& tile : TheHex->tiles)
        EXPECT_EQ(tile.marks[0], 0);
    // The courier unit itself takes no tile, although it answers with its rider's place.
    courier->UpdateMapCells();
    EXPECT_EQ(courier->m_tiles[0], HexXY{});
    // The grid and the map size are globals made for this test and are removed again.
    TheMap.aiGrid.reset();
    MapSize = 0;
}

} // namespace
