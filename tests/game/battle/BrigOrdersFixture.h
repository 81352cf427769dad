// A small command built in code for the headquarters tests: a division with
// an artillery commander and two brigades, the first with three regiments, a
// battery, an ammunition wagon and a courier, the second with two regiments,
// and an enemy regiment. Line units record the commands they run; the
// order and personality tables hold one order each, and the map-location,
// courier and script hooks are doubles that record their calls.
#pragma once

#include "game/battle/BrigadeServices.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitServices.h"
#include "tests/game/units/RulesFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brigtest {

// A unit of the class that keeps the commands it is given.
template <class Base> struct Recording : Base {
    // The base method is not called, so a command is noted and reported as taken but changes
    // nothing on the unit.
    bool ExecuteCommand(GameCommand& command) override {
        received.push_back(command.code);
        return true;
    }
    // Keeps reason and change as a pair and leaves the unit's morale alone, since the base is not
    // called here either.
    void ChangeMorale(int reason, int delta) override { morale.emplace_back(reason, delta); }
    std::vector<int32_t> received;
    std::vector<std::pair<int, int>> morale;
};

using Regiment = Recording<CUnit>;

// What the courier, script and pick doubles saw.
struct ServiceLog {
    std::vector<std::string> courierTexts;
    std::vector<int> courierData;
    std::vector<int32_t> timed;
    int courierOrders = 0;
    int picks = 0;
    // Set by a test to choose what the courierOnWay double answers; the doubles themselves never
    // change it.
    bool courierOnWay = false;
};

inline FixedVec2 At(double x, double y) {
    return {Yards(x), Yards(y)};
}

class BrigOrdersTest : public RulesTest {
protected:
    // The order matters: services are reset before the doubles go in, or the reset would remove
    // them, and units are added before Link joins them by pointer.
    void SetUp() override {
        RulesTest::SetUp();
        ResetUnitServices();
        ResetBrigadeServices();
        TheUnitList.Clear();
        InstallDoubles();
        division = Add<CUnitDiv>("1,1,1,1,0,0", At(100, 0));
        brigade = Add<CUnitBrig>("1,1,1,1,1,0", At(100, 100));
        second = Add<CUnitBrig>("1,1,1,1,2,0", At(300, 100));
        artyOff = Add<CArtyOff>("1,1,1,1,3,0", At(200, 0));
        battery = Add<Recording<CArty>>("1,1,1,1,3,1", At(200, 20));
        // Places the three regiments at x = 80, 100 and 120, with last key numbers 1 to 3.
        for (int i = 0; i < 3; ++i)
            regiments.push_back(
                Add<Regiment>("1,1,1,1,1," + std::to_string(i + 1), At(80 + 20 * i, 120)));
        for (int i = 0; i < 2; ++i)
            others.push_back(
                Add<Regiment>("1,1,1,1,2," + std::to_string(i + 1), At(280 + 20 * i, 120)));
        wagon = Add<Recording<CSoldAmmo>>("1,1,1,1,1,8", At(100, 60));
        courier = Add<Recording<CSoldCour>>("1,1,1,1,1,9", At(100, 90));
        enemy = Add<Regiment>("2,1,1,1,1,1", At(100, 400));
        Link(*division, {brigade, second, artyOff});
        // Five units are linked, but the wagon and the courier do not show up in m_subordinates,
        // which the tests expect to hold three.
        Link(*brigade, {regiments[0], regiments[1], regiments[2], wagon, courier});
        Link(*second, {others[0], others[1]});
        Link(*artyOff, {battery});
        wagon->m_ammo = 500;
        InstallOrder();
    }
    void TearDown() override {
        // Units go first, while the orders they may point to still exist. The tables follow,
        // because their entries point into this fixture's records and must not outlive it.
        TheUnitList.Clear();
        UnitRules.orders.Clear();
        UnitRules.personalities.Clear();
        ResetBrigadeServices();
        ResetUnitServices();
        RulesTest::TearDown();
    }

    // Makes a unit of class T standing at the point and hands it to TheUnitList. The returned
    // pointer is borrowed and holds until the list is cleared or drops the unit.
    template <class T> T* Add(const std::string& key, FixedVec2 at) {
        auto unit = std::make_unique<T>();
        // Parse works on a copy, so the caller's key stays as it was.
        std::string text = key;
        OobKey::Parse(text, unit->m_key);
        // One figure is enough: its pose is the place that Place moves later, and entry 0 must
        // exist for that.
        unit->m_men.resize(1);
        unit->m_men[0].pose = {at, {FixedPos{}, FixedPos::FromInt(1)}};
        // With the destination equal to the pose the unit starts out arrived, not on the march.
        unit->m_destination = unit->m_men[0].pose;
        unit->m_menNow = 100;
        // Taken before the move, after which the unique pointer is empty.
        T* raw = unit.get();
        TheUnitList.AddUnit(std::move(unit));
        return raw;
    }
    // Sets both directions of the tie, the unit's superior and the headquarters' own lists. The
    // units must already be owned by TheUnitList, since nothing here takes ownership.
    static void Link(CUnitBrig& hq, const std::vector<CUnit*>& units) {
        for (CUnit* unit : units) {
            unit->m_superior = &hq;
            CUnitBrig::AddSub(hq, unit, true);
        }
    }
    void InstallDoubles() {
        // The doubles read the fixture's members when called, so a test may fill locations or
        // values after SetUp.
        BrigadeServices.mapLocationCount = [this] {
            return static_cast<int32_t>(locations.size());
        };
        BrigadeServices.mapLocation = [this](int32_t index, MapLocationInfo& out) {
            // The negative check stands before the cast, which would turn -1 into a huge index. On
            // false the caller's record is left untouched.
            if (index < 0 || static_cast<size_t>(index) >= locations.size())
                return false;
            out = locations[static_cast<size_t>(index)];
            return true;
        };
        BrigadeServices.objectiveValue = [this](const CUnitBrig&, int32_t index) {
            // A negative index becomes a very large size_t here, fails the comparison and gives 0,
            // as does an index past the end.
            return static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)]
                                                              : 0;
        };
        BrigadeServices.addTimedCommand = [this](int32_t time, const GameCommand&) {
            // Keeps the due time alone; what the command was cannot be checked through this log.
            log.timed.push_back(time);
        };
        BrigadeServices.courierOnWay = [this](CUnit&, CUnitBrig&, CUnit&) {
            return log.courierOnWay;
        };
        BrigadeServices.sendCourierText = [this](CUnit&, CUnitBrig&, CUnit&,
                                                 const std::string& text) {
            log.courierTexts.push_back(text);
        };
        BrigadeServices.sendCourierData = [this](CUnit&, CUnitBrig&, CUnit&, int count,
                                                 const GameCommand*) {
            // Notes how many commands one courier takes, not which ones; the array is not read.
            log.courierData.push_back(count);
        };
        BrigadeServices.sendCourierOrders = [this](CUnitBrig&, CUnit&, const std::string&, int32_t,
                                                   CUnit&, const std::vector<GameCommand>&) {
            ++log.courierOrders;
        };
        BrigadeServices.startPickCommand = [this](const GameCommand&) { ++log.picks; };
    }
    // One order "ATTACK" (personality ids 10, 20, 30 by phase, fixed) and
    // personalities 10, 20, 30.
    void InstallOrder() {
        orderRecord.name = "ATTACK";
        orderRecord.phases[0] = 10;
        orderRecord.phases[1] = 20;
        orderRecord.phases[2] = 30;
        orderRecord.fixedPersonality = 1;
        auto order = std::make_unique<OrderDef>();
        order->number = 1;
        // Borrowed from the fixture, so a test can alter orderRecord and the order in the table
        // follows at once.
        order->record = &orderRecord;
        order->name = "ATTACK";
        UnitRules.orders.orders["ATTACK"] = std::move(order);
        for (int i = 0; i < 3; ++i) {
            // Entries 0, 1 and 2 get the ids 10, 20 and 30, the same numbers the three phases name
            // above.
            personalityRecords[i].values[0] = static_cast<int16_t>(10 * (i + 1));
            auto personality = std::make_unique<Personality>();
            personality->record = &personalityRecords[i];
            UnitRules.personalities.entries.push_back(std::move(personality));
        }
    }
    // Stands the unit at the point, arrived.
    static void Place(CUnit& unit, FixedVec2 at) {
        // Moving the pose without the destination would leave the unit marching back to its old
        // place.
        unit.m_men[0].pose.position = at;
        unit.m_destination.position = at;
    }
    // Addressed to the brigade unless the test changes unitId, so the brigade must have been added
    // first.
    GameCommand Command(int32_t code, uint32_t flags = 0) const {
        GameCommand command = FreshGameCommand();
        command.code = code;
        command.unitId = brigade->m_id;
        command.flags = flags;
        return command;
    }
    // The codes waiting on the application queue.
    static std::vector<int32_t> QueuedCodes() {
        // Reads the queue without emptying it, so commands from earlier steps of the same test
        // stay in the result.
        std::vector<int32_t> codes;
        for (const auto& record : App.commandQueue.Records())
            codes.push_back(record->code);
        return codes;
    }

    CUnitDiv* division = nullptr;
    CUnitBrig* brigade = nullptr;
    CUnitBrig* second = nullptr;
    CArtyOff* artyOff = nullptr;
    Recording<CArty>* battery = nullptr;
    std::vector<Regiment*> regiments;
    std::vector<Regiment*> others;
    Recording<CSoldAmmo>* wagon = nullptr;
    Recording<CSoldCour>* courier = nullptr;
    Regiment* enemy = nullptr;
    std::vector<MapLocationInfo> locations;
    std::vector<int32_t> values;
    ServiceLog log;
    // The order and personality tables hold pointers to these records, which is why TearDown
    // clears the tables before the fixture goes.
    VuxOrderRecord orderRecord{};
    VuxPersonality personalityRecords[3]{};
};

} // namespace brigtest
