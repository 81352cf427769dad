// Regiments that take orders: the combat fixture on an 8000-unit map with
// the unit-list hooks of orders recorded (unit picks, selections, texts
// shown) and a copying double for the split.
#pragma once

#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/UnitOrderCodes.h"
#include "tests/game/units/CombatFixture.h"

#include <string>
#include <vector>

namespace unittest {

// Lets a test hand a command straight to a regiment and then read what the order asked of its
// surroundings. SetUp points the service hooks at lambdas that append to the three vectors, while
// the clone hook builds a second regiment through Copy. Run and MoveTo both fill a command with
// Order, execute it at once and pass on the unit's own answer.
class OrdersFixture : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        MapSize = 8000;
        App.playerKey = OobKey{};
        // The hooks capture this fixture, so they must not be called once it is gone. The command
        // is stored by value, so a test can still inspect it after the order has returned.
        UnitServices.startUnitPick = [this](const GameCommand& command) {
            picks.push_back(command);
        };
        UnitServices.selectUnit = [this](CUnit& unit) { selected.push_back(unit.m_id); };
        UnitServices.showOrderText = [this](const std::string& text) { shown.push_back(text); };
        CombatServices.cloneUnit = [this](CUnit& source) { return Copy(source); };
    }
    void TearDown() override {
        MapSize = 0;
        CombatFixture::TearDown();
    }

    // A new regiment of the list standing in for the copy of `source`.
    CUnit* Copy(CUnit& source) {
        OobRow row;
        row.key = "9,9,9,9,9,9";
        // The roster size keeps names apart as the list grows: with five entries the copy is
        // COPY5.
        row.id = "COPY" + std::to_string(TheUnitList.roster.size());
        row.men = source.m_menNow;
        CUnit* copy = Build({row.Text()});
        ArmWithSprites(*copy);
        // These assignments come after Build and ArmWithSprites so that the source's key, counts
        // and superior replace what the placeholder row gave.
        copy->m_key = source.m_key;
        copy->m_men = source.m_men;
        copy->m_figureCount = source.m_figureCount;
        copy->m_figureSlots = source.m_figureSlots;
        copy->m_menStart = source.m_menStart;
        copy->m_superior = source.m_superior;
        return copy;
    }
    static GameCommand Order(const CUnit& unit, int32_t code, int32_t arg = 0, uint32_t flags = 0) {
        GameCommand command = FreshGameCommand();
        command.code = code;
        command.arg = arg;
        command.flags = flags;
        command.unitId = unit.m_id;
        return command;
    }
    static bool Run(CUnit& unit, int32_t code, int32_t arg = 0, uint32_t flags = 0) {
        GameCommand command = Order(unit, code, arg, flags);
        return unit.ExecuteCommand(command);
    }
    static bool MoveTo(CUnit& unit, FixedVec2 point, uint32_t flags = 0) {
        GameCommand command = Order(unit, order::kMoveTo, 0, flags);
        command.point = point;
        return unit.ExecuteCommand(command);
    }
    static void SetMorale(CUnit& unit, int level) {
        // Level and raw value are set together, the value being the table's threshold for that
        // level, so the two agree.
        unit.m_attrLevel[kAttrMorale] = static_cast<int16_t>(level);
        unit.m_attrValue[kAttrMorale] =
            static_cast<int16_t>(App.unitAttributes->LevelValue(kAttrMorale, level));
    }
    static int TopMorale() { return App.unitAttributes->LevelCount(kAttrMorale) - 1; }
    static FixedPos Dist(FixedVec2 a, FixedVec2 b) { return FixedVec2::Distance(a, b); }
    static bool Near(FixedPos a, double b, double within = 0.01) {
        const double v = FixedPos::ToDouble(a);
        return v > b - within && v < b + within;
    }
    static bool NearVec(FixedVec2 a, FixedVec2 b, double within = 0.01) {
        // Each axis is checked separately, and a difference of exactly `within` already fails.
        return Near(a.x, FixedPos::ToDouble(b.x), within) &&
               Near(a.y, FixedPos::ToDouble(b.y), within);
    }

    std::vector<GameCommand> picks;
    std::vector<int16_t> selected;
    std::vector<std::string> shown;
};

} // namespace unittest
