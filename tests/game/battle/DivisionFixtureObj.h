// A division of the corps test for the objective, quadrant and location
// steps: it answers to the corps, has brigades and detached units added per
// test, and map locations with values for its quadrant. Whether it (or its
// command) is moving is set by the test. Orders and reports are read back
// with their reasons from the sync-log trail; commands wait on the queue.
#pragma once

#include "game/foundation/log/GameLog.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitTypes.h"
#include "tests/game/battle/CorpsFixture.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace divobjtest {

using corpstest::SentOrder;
using corpstest::U;

struct ObjDivision : CUnitDiv {
    bool IsMoving(bool withSubordinates) const override {
        return withSubordinates ? commandMoving : moving;
    }
    bool moving = false;
    bool commandMoving = false;
};

// A detached unit whose fighting, holding and marching the test sets.
struct Outrider : CUnit {
    bool IsEngaged() const override { return engaged; }
    bool IsHoldingObjective(int) override { return holding; }
    bool IsMoving(bool) const override { return moving; }
    bool engaged = false;
    bool holding = false;
    bool moving = false;
};

// One order or report the division sent: its reason and recipient.
struct Sending {
    int reason = 0;
    int32_t recipient = -1;
    bool operator==(const Sending&) const = default;
};

class DivisionObjectivesTest : public corpstest::CorpsTest {
protected:
    static constexpr int32_t kStandard = 11;
    static constexpr int32_t kMarch = 12;

    void SetUp() override {
        CorpsTest::SetUp();
        DebugLevel = 2;
        StartTrail();
        divisionClass.formations = {kStandard, kMarch};
        standardForm.id = kStandard;
        marchForm.id = kMarch;
        div = Add<ObjDivision>("1,1,1,5,0,0", U(4000, 2000));
        div->m_name = "DIVX";
        div->m_classType = &divisionClass;
        div->m_formation = &standardForm;
        Link(*corps, {div});
    }
    void TearDown() override {
        DebugLevel = 0;
        CorpsTest::TearDown();
    }

    std::vector<CUnitBrig*> AddBrigades(int count) {
        std::vector<CUnitBrig*> added;
        for (int i = 0; i < count; ++i) {
            const int n = static_cast<int>(brigades.size()) + 1;
            CUnitBrig* b =
                Add<CUnitBrig>("1,1,1,5," + std::to_string(n) + ",0", U(3000 + 200 * n, 2500));
            b->m_name = "B" + std::to_string(n);
            Link(*div, {b});
            brigades.push_back(b);
            added.push_back(b);
        }
        return added;
    }
    Outrider* AddDetached() {
        const std::string key = "1,1,1,5,9," + std::to_string(++detachedCount);
        Outrider* unit = Add<Outrider>(key, U(1000 * detachedCount, 3000));
        unit->m_unitFlags |= kUnitDetached;
        Link(*div, {unit});
        return unit;
    }
    // The enemy regiment becomes the division's closest target.
    void SeeEnemy() {
        div->m_targets.Add(enemy->m_id, FixedPos::FromInt(500));
        div->m_targets.UpdateClosest();
    }
    // An open objective of the value, 100 units in radius; returns its index.
    int32_t Objective(FixedVec2 at, int32_t value, const std::string& name) {
        const int32_t index = AddObjective(at);
        MapLocation* location = mapLocations->At(index);
        location->name = name;
        location->radiusSq = FixedPos::FromInt(100 * 100);
        MapLocationInfo info;
        info.position = at;
        info.open = true;
        locations.push_back(info);
        values.push_back(value);
        return index;
    }
    void Complete(int32_t index) {
        mapLocations->At(index)->completed = true;
        locations[static_cast<size_t>(index)].open = false;
    }
    // What the division sent, in order.
    std::vector<Sending> Sent() {
        std::vector<Sending> sent;
        std::istringstream lines(Trail());
        for (std::string line; std::getline(lines, line);) {
            int time = 0;
            Sending s;
            int32_t from = -1;
            if (std::sscanf(line.c_str(), "%d,SENDCOUR,%d,%d,%d", &time, &s.reason, &from,
                            &s.recipient) == 4 &&
                from == div->m_id)
                sent.push_back(s);
        }
        return sent;
    }
    static std::vector<SentOrder> QueuedFor(const CUnit& unit) {
        std::vector<SentOrder> found;
        for (const auto& record : App.commandQueue.Records()) {
            if (record->unitId == unit.m_id)
                found.emplace_back(*record);
        }
        return found;
    }
    static std::vector<int32_t> Codes(const std::vector<SentOrder>& commands) {
        std::vector<int32_t> codes;
        for (const SentOrder& c : commands)
            codes.push_back(c.code);
        return codes;
    }

    ObjDivision* div = nullptr;
    std::vector<CUnitBrig*> brigades;
    int detachedCount = 0;
    UnitClassType divisionClass;
    FormationDef standardForm;
    FormationDef marchForm;
};

} // namespace divobjtest
