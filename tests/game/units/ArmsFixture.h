// The other arms in the small battle: a battery under its artillery
// commander, a cavalry regiment under its commander and a wagon under a
// brigade on side 1, enemy infantry and an enemy battery on side 2; draws
// scripted per tag (every other draw at its low bound) and modifier columns
// set by hand.
#pragma once

#include "game/app/shared/CommandVocabulary.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CArty.h"
#include "game/units/CArtyOff.h"
#include "game/units/CCav.h"
#include "game/units/CCavOff.h"
#include "game/units/CSoldAmmo.h"
#include "tests/game/units/CombatFixture.h"

#include <deque>
#include <map>

namespace unittest {

// Rolls answered per tag in order; a tag without rolls left answers its
// low bound. Every draw is recorded.
struct ScriptedDraws {
    struct Draw {
        int low;
        int high;
        int tag;
    };
    std::map<int, std::deque<int>> rolls;
    std::vector<Draw> drawn;

    static inline ScriptedDraws* active = nullptr;
    static int Answer(int low, int high, int tag) {
        active->drawn.push_back({low, high, tag});
        auto& queue = active->rolls[tag];
        if (queue.empty())
            return low;
        const int roll = queue.front();
        queue.pop_front();
        return roll;
    }
    int Count(int tag) const {
        int n = 0;
        for (const Draw& d : drawn)
            n += d.tag == tag;
        return n;
    }
};

class ArmsFixture : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        ScriptedDraws::active = &draws;
        LoggedRandScript = &ScriptedDraws::Answer;
        artyHq = static_cast<CArtyOff*>(Make("1,1,1,1,2,0", "ARTYHQ", "AHQ", 10, 2000, 1800));
        battery =
            static_cast<CArty*>(Make("1,1,1,1,2,1", "BATTERY", "GUNS", 90, 2000, 2000, "Gun12"));
        Join(*artyHq, *battery);
        cavHq = static_cast<CCavOff*>(Make("1,1,1,1,3,0", "CAVBRIGADEHQ", "CHQ", 10, 3000, 1800));
        cavalry = static_cast<CCav*>(Make("1,1,1,1,3,1", "CAVMOUNTED", "HORSE", 100, 3000, 2000));
        Join(*cavHq, *cavalry);
        brigade = static_cast<CUnitBrig*>(Make("1,1,1,1,1,0", "BRIGADEHQ", "BHQ", 10, 1000, 1800));
        wagon = static_cast<CSoldAmmo*>(Make("1,1,1,1,1,9", "AMMOWAGON", "WAGON", 8, 1000, 2000));
        Join(*brigade, *wagon);
        enemy = Regiment(2, 1, 120, 2000, 2400);
        enemyGuns =
            static_cast<CArty*>(Make("2,1,1,1,2,1", "BATTERY", "EGUNS", 90, 2400, 2400, "Gun12"));
        ArmGuns(*battery, 3);
        ArmGuns(*enemyGuns, 3);
    }
    void TearDown() override {
        LoggedRandScript = nullptr;
        ScriptedDraws::active = nullptr;
        CombatFixture::TearDown();
    }
    CUnit* Make(const std::string& key, const std::string& unitClass, const std::string& id,
                int men, int x, int y, const std::string& weapon = "Smoothbore") {
        OobRow row;
        row.weapon = weapon;
        row.key = key;
        row.id = id;
        row.unitClass = unitClass;
        row.men = men;
        row.position = std::to_string(x) + "," + std::to_string(y);
        row.flag = key[0] == '1' ? "FLAG_SIDE1" : "FLAG_SIDE2";
        row.facing = key[0] == '1' ? "0,1" : "0,-1";
        CUnit* unit = Build({row.Text()});
        EXPECT_NE(unit, nullptr) << id;
        return unit;
    }
    // The officer and `guns` guns with full crews, in a row facing ahead.
    static void ArmGuns(CUnit& guns, int count) {
        const FixedPose lead = guns.m_men[0].pose;
        guns.m_men.assign(static_cast<size_t>(count + 1), ManRecord{});
        for (ManRecord& figure : guns.m_men) {
            figure.pose = lead;
            figure.men = static_cast<int16_t>(App.artilleryMenPerFigure);
        }
        guns.m_men[0].men = 1;
        guns.m_figureCount = guns.m_figureSlots = static_cast<int16_t>(count + 1);
        guns.m_menNow = count * App.artilleryMenPerFigure;
        const FixedVec2 at = lead.position;
        PlaceRow(guns, static_cast<int>(FixedPos::ToInt(at.x)),
                 static_cast<int>(FixedPos::ToInt(at.y)), 10);
    }
    static void Join(CUnitBrig& hq, CUnit& unit) {
        unit.m_superior = &hq;
        CUnitBrig::AddSub(hq, &unit, true);
    }
    // Modifier `column` sums to `value` at any levels.
    static void SetColumn(int column, int value) {
        for (size_t a = 0; a < App.unitAttributes->attributes.size(); ++a) {
            UnitAttribute& attribute = App.unitAttributes->attributes[a];
            attribute.usesColumn[static_cast<size_t>(column)] = true;
            for (AttributeLevel& level : attribute.levels)
                level.modifiers[static_cast<size_t>(column)] =
                    static_cast<int16_t>(a == 0 ? value : 0);
        }
    }
    static GameCommand Command(const CUnit& unit, int code, FixedVec2 point = {}) {
        GameCommand command = FreshGameCommand();
        command.code = code;
        command.unitId = unit.m_id;
        command.point = point;
        return command;
    }
    static bool Run(CUnit& unit, int code, FixedVec2 point = {}) {
        GameCommand command = Command(unit, code, point);
        return unit.ExecuteCommand(command);
    }
    // Whether the common order handler takes move orders yet.
    static bool BaseOrdersBuilt(CUnit& unit) {
        GameCommand command = Command(unit, CmdMoveTo, unit.Location());
        return unit.CUnit::ExecuteCommand(command);
    }

    ScriptedDraws draws;
    CArtyOff* artyHq = nullptr;
    CArty* battery = nullptr;
    CCavOff* cavHq = nullptr;
    CCav* cavalry = nullptr;
    CUnitBrig* brigade = nullptr;
    CSoldAmmo* wagon = nullptr;
    CUnit* enemy = nullptr;
    CArty* enemyGuns = nullptr;
};

} // namespace unittest
