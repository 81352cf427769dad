// Fighting units for the combat tests: the small battle's map and tables,
// every simulation draw at its low bound, figure sprites of four frames
// (ten ticks each, shooting at frame 2) for the line infantry, figures placed
// by hand, and the figure step and casualty sprites recorded.
#pragma once

#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CombatServices.h"
#include "game/units/UnitTypes.h"
#include "tests/game/units/BattleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unittest {

struct FigureStep {
    int16_t unit = 0;
    int figure = 0;
};

struct CasualtyMark {
    int16_t unit = 0;
    int figure = 0;
    CasualtyKind kind = kCasualtyPartial;
};

// The first sprite set and the flag bearer of the unit's class get a test
// sprite for every state: `frames` frames of `frameTicks` ticks, shooting at
// `fireFrame`.
inline void ArmClassWithSprites(CUnit& unit, int frames, int frameTicks, int fireFrame) {
    ASSERT_NE(unit.m_classType, nullptr);
    for (UnitModel* model : {unit.m_classType->spriteSets[0], unit.m_classType->flagBearerModel}) {
        ASSERT_NE(model, nullptr);
        for (size_t state = 0; state < model->sprites.size(); ++state) {
            const std::string key = "TEST_" + model->name + "_" + std::to_string(state);
            auto& slot = SpriteTable[key];
            if (!slot) {
                slot = std::make_unique<GfxSprite>();
                slot->key = key;
                slot->variants = frames;
                slot->value = frameTicks;
                slot->unitFrame = fireFrame;
            }
            model->sprites[state] = slot.get();
        }
    }
}

class CombatFixture : public BattleFixture {
protected:
    static constexpr int kFrames = 4;
    static constexpr int kFrameTicks = 10;
    static constexpr int kFireFrame = 2;

    void SetUp() override {
        BattleFixture::SetUp();
        FixedRandomMode = 1;
        CurrentGameTime = 7200;
        CombatServices.stepFigure = [this](CUnit& unit, int figure, FixedPos) {
            steps.push_back({unit.m_id, figure});
        };
        CombatServices.placeCasualty = [this](const CUnit& unit, int figure, int,
                                              CasualtyKind kind) {
            casualties.push_back({unit.m_id, figure, kind});
        };
    }
    void TearDown() override {
        FixedRandomMode = 0;
        ResetCombatServices();
        BattleFixture::TearDown();
    }

    // A line infantry regiment of the side at (x, y) facing +y (side 1) or
    // -y (side 2), with its figures in a row along x, `spacing` apart.
    CUnit* Regiment(int side, int index, int men, int x, int y, int spacing = 10) {
        OobRow row;
        row.key = std::to_string(side) + ",1,1,1,1," + std::to_string(index);
        row.id = "S" + std::to_string(side) + "R" + std::to_string(index);
        row.flag = side == 1 ? "FLAG_SIDE1" : "FLAG_SIDE2";
        row.facing = side == 1 ? "0,1" : "0,-1";
        row.position = std::to_string(x) + "," + std::to_string(y);
        row.men = men;
        CUnit* unit = Build({row.Text()});
        ArmWithSprites(*unit);
        PlaceRow(*unit, x, y, spacing);
        return unit;
    }
    static void PlaceRow(CUnit& unit, int x, int y, int spacing) {
        for (size_t i = 0; i < unit.m_men.size(); ++i)
            unit.m_men[i].pose.position = FixedVec2::FromInts(x + static_cast<int>(i) * spacing, y);
    }
    // Each sees the other at the distance.
    static void Sight(CUnit& a, CUnit& b, int distance) {
        for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            from->m_enemiesSeen.Add(to->m_id, FixedPos::FromInt(distance));
            from->m_enemiesSeen.UpdateClosest();
            from->m_targets.Add(to->m_id, FixedPos::FromInt(distance));
            from->m_targets.UpdateClosest();
        }
    }
    // The class's sprite sets and flag bearer get a sprite for every state.
    void ArmWithSprites(CUnit& unit) {
        ArmClassWithSprites(unit, kFrames, kFrameTicks, kFireFrame);
    }
    static void SetFigure(CUnit& unit, int figure, int state, int frame = 0, int reload = 0) {
        ManRecord& man = unit.m_men[static_cast<size_t>(figure)];
        man.state = static_cast<uint8_t>(state);
        man.frame = static_cast<int16_t>(frame);
        man.animTime = 0;
        man.reloadTicks = reload;
    }
    static int MenIn(const CUnit& unit) {
        int men = 0;
        for (size_t i = 1; i < unit.m_men.size(); ++i)
            men += unit.m_men[i].men;
        return men;
    }

    std::vector<FigureStep> steps;
    std::vector<CasualtyMark> casualties;
};

} // namespace unittest
