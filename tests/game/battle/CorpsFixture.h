// A corps under an army for the corps and army tests, on a map 8000 units
// square (quadrants 2000 units wide). Divisions are added per test; they can
// be marked engaged or moving. Tactics and help orders reach them through the
// application queue (no courier stands in the chain).
#pragma once

#include "game/app/shared/MapSettings.h"
#include "game/battle/AiGameState.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/log/LoggedRand.h"
#include "tests/game/battle/BrigOrdersFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace corpstest {

using brigtest::Regiment;

struct TestDivision : CUnitDiv {
    bool IsEngaged() const override { return engaged; }
    bool IsMoving(bool) const override { return moving; }
    bool engaged = false;
    bool moving = false;
};

inline FixedVec2 U(int x, int y) {
    return {FixedPos::FromInt(x), FixedPos::FromInt(y)};
}

inline FixedBox Box(int x0, int y0, int x1, int y1) {
    return {FixedPos::FromInt(x0), FixedPos::FromInt(y0), FixedPos::FromInt(x1),
            FixedPos::FromInt(y1)};
}

// Every simulation draw answers the low end of its range.
inline int LowestDraw(int low, int, int) {
    return low;
}

// What a queued command carried, copied out of the packed record.
struct SentOrder {
    explicit SentOrder(const GameCommand& c)
        : code(c.code), arg(c.arg), unitId(c.unitId), aux1(c.aux1), flags(c.flags),
          point(CommandPoint(c)), point2(CommandPoint2(c)), text(CommandTextOf(c.text)) {}
    int32_t code;
    int32_t arg;
    int32_t unitId;
    int32_t aux1;
    uint32_t flags;
    FixedVec2 point;
    FixedVec2 point2;
    std::string text;
};

class CorpsTest : public brigtest::BrigOrdersTest {
protected:
    void SetUp() override {
        BrigOrdersTest::SetUp();
        MapSize = 8000;
        AiGame = AiGameState{};
        army = Add<CUnitArmy>("1,1,0,0,0,0", U(4000, 500));
        corps = Add<CUnitCorp>("1,1,1,0,0,0", U(4000, 1000));
        corps->m_attrLevel.assign(8, 0);
        SetStyle(4);
    }
    void TearDown() override {
        LoggedRandScript = nullptr;
        mapLocations.reset();
        AiGame = AiGameState{};
        MapSize = 0;
        BrigOrdersTest::TearDown();
    }

    void SetStyle(int level) { corps->m_attrLevel[5] = static_cast<int16_t>(level); }
    // The corps answers to the army, so that its task area stays as set.
    void UnderArmy() { Link(*army, {corps}); }
    TestDivision* AddDivision(FixedVec2 at, int taskKind = 0) {
        const std::string key = "1,1,1," + std::to_string(++divisionCount + 1) + ",0,0";
        TestDivision* d = Add<TestDivision>(key, at);
        d->m_taskKind = taskKind;
        Link(*corps, {d});
        return d;
    }
    // An open major objective at the point; returns its index.
    int32_t AddObjective(FixedVec2 at) {
        if (!mapLocations)
            mapLocations = std::make_unique<MapLocationSet>();
        auto location = std::make_unique<MapLocation>();
        location->name = "HILL";
        location->index = mapLocations->Count();
        location->active = true;
        location->minor = kLocationMajor;
        location->pose.position = at;
        mapLocations->locations.push_back(std::move(location));
        return mapLocations->Count() - 1;
    }
    // The queued commands of the code, in the order they were sent.
    static std::vector<SentOrder> Queued(int32_t code) {
        std::vector<SentOrder> found;
        for (const auto& record : App.commandQueue.Records()) {
            if (record->code == code)
                found.emplace_back(*record);
        }
        return found;
    }
    static void ClearQueue() { App.commandQueue.RunCommandQueue(false, true, 0); }
    static std::vector<SentOrder> Tactics() { return Queued(CmdTactics); }
    static std::vector<SentOrder> TacticsFor(const CUnit& unit) {
        std::vector<SentOrder> found;
        for (const SentOrder& c : Tactics()) {
            if (c.unitId == unit.m_id)
                found.push_back(c);
        }
        return found;
    }
    static int CountArg(const std::vector<SentOrder>& commands, int32_t arg) {
        int n = 0;
        for (const SentOrder& c : commands)
            n += c.arg == arg ? 1 : 0;
        return n;
    }

    CUnitArmy* army = nullptr;
    CUnitCorp* corps = nullptr;
    int divisionCount = 0;
    std::unique_ptr<MapLocationSet> mapLocations;
};

} // namespace corpstest
