// The state step of regiments exchanging fire: pairs of regiments face each
// other a hundred units apart with every figure in the fire cycle; the state
// step of 4N regiments is timed against N in the same run, so the ratio shows
// how the step grows with the number of units (4 is linear).
#include "bench/PairedTiming.h"
#include "bench/units/BenchRoster.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/GfxSprite.h"
#include "game/units/CUnit.h"
#include "game/units/CombatServices.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace benchunits;

constexpr int kStepTicks = 10;

// Regiment `i` of `count`: even ones of side 1 facing +y, odd ones of side 2
// facing them from 100 units ahead.
std::vector<std::string> FacingPairs(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        const int side = i % 2 + 1;
        const int pair = i / 2;
        const int x = 1000 + 300 * (pair % 20);
        const int y = 1000 + 400 * (pair / 20) + (side == 2 ? 100 : 0);
        rows.push_back(std::to_string(side) + ",1,1,1," + std::to_string(pair / 100 + 1) + "," +
                       std::to_string(pair % 100 + 1) + ",,R" + std::to_string(i) +
                       ",,,LINEINF,(0-0),Smoothbore,40," + (side == 1 ? "0,1," : "0,-1,") +
                       std::to_string(x) + "," + std::to_string(y) +
                       ",FLAG_SIDE1,,Line,120,3,3,3,3,2,5,9,8,3,3");
    }
    return rows;
}

// Four-frame sprites for every figure state of the class.
std::vector<std::unique_ptr<GfxSprite>> ArmClass(UnitClassType& type) {
    std::vector<std::unique_ptr<GfxSprite>> sprites;
    for (UnitModel* model : {type.spriteSets[0], type.flagBearerModel}) {
        if (!model)
            continue;
        for (GfxSprite*& slot : model->sprites) {
            sprites.push_back(std::make_unique<GfxSprite>());
            sprites.back()->variants = 4;
            sprites.back()->value = kStepTicks;
            sprites.back()->unitFrame = 2;
            slot = sprites.back().get();
        }
    }
    return sprites;
}

void ExchangeFire(size_t from, size_t to) {
    CurrentGameTime += kStepTicks;
    for (size_t id = from; id < to; ++id) {
        CUnit* unit = TheUnitList.roster[id];
        unit->m_ammo = 1000000;
        unit->UpdateState(kStepTicks);
    }
}

void BM_UpdateStateFourTimesTheUnits(benchmark::State& state) {
    if (!LoadRules(state))
        return;
    LeaveDecisionsToTheGame();
    // Cover stops every hit, so the figures keep their men however long it runs.
    CombatServices.manCover = [](const CUnit&, int) { return 100; };
    const auto n = static_cast<size_t>(state.range(0));
    BuildRoster(FacingPairs(static_cast<int>(5 * n)));
    // Bound once: the class keeps them for the runs that follow.
    static const auto sprites = ArmClass(*TheUnitList.roster[0]->m_classType);
    for (size_t i = 0; i + 1 < 5 * n; i += 2) {
        CUnit* a = TheUnitList.roster[i];
        CUnit* b = TheUnitList.roster[i + 1];
        a->m_enemiesSeen.Add(b->m_id, FixedPos::FromInt(100));
        b->m_enemiesSeen.Add(a->m_id, FixedPos::FromInt(100));
        for (CUnit* unit : {a, b}) {
            unit->m_enemiesSeen.UpdateClosest();
            unit->m_reloadTicks = 360;
            unit->ChangeState(1, 4);
        }
    }
    TimeAgainstBaseline(
        state, "fire_4n", "fire_n", [n] { ExchangeFire(n, 5 * n); }, [n] { ExchangeFire(0, n); });
    TheUnitList.Clear();
    ResetCombatServices();
}
BENCHMARK(BM_UpdateStateFourTimesTheUnits)->Arg(100);

} // namespace
