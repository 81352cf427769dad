// The think step of brigade headquarters for one tick, each with four
// regiments near it and its rally pulse due on every step: 4N commands timed
// against N in the same run, so the ratio shows how the step grows with the
// number of commands (4 is linear).
#include "bench/PairedTiming.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRegimentsPerBrigade = 4;

template <class T> T* AddUnit(const std::string& key, int x, int y) {
    auto unit = std::make_unique<T>();
    std::string text = key;
    OobKey::Parse(text, unit->m_key);
    unit->m_men.resize(1);
    unit->m_men[0].pose = {{FixedPos::FromInt(x), FixedPos::FromInt(y)},
                           {FixedPos{}, FixedPos::FromInt(1)}};
    unit->m_destination = unit->m_men[0].pose;
    unit->m_menNow = 500;
    unit->m_state = 1;
    T* raw = unit.get();
    TheUnitList.AddUnit(std::move(unit));
    return raw;
}

// `count` brigades of four regiments; the headquarters in roster order.
std::vector<CUnitBrig*> BuildBrigades(int count) {
    TheUnitList.Clear();
    std::vector<CUnitBrig*> brigades;
    for (int b = 0; b < count; ++b) {
        const std::string prefix = "1,1," + std::to_string(b / 200 + 1) + "," +
                                   std::to_string(b / 20 % 10 + 1) + "," +
                                   std::to_string(b % 20 + 1) + ",";
        auto* hq = AddUnit<CUnitBrig>(prefix + "0", 1000 * b, 0);
        hq->m_commandRadiusSq = FixedPos::FromInt(1 << 20);
        for (int r = 0; r < kRegimentsPerBrigade; ++r) {
            CUnit* regiment =
                AddUnit<CUnit>(prefix + std::to_string(r + 1), 1000 * b + 100 * r, 50);
            regiment->m_superior = hq;
            CUnitBrig::AddSub(*hq, regiment, true);
            hq->m_friendsNear.Add(regiment->m_id, FixedPos::FromInt(100 * (r + 1)));
        }
        brigades.push_back(hq);
    }
    return brigades;
}

void ThinkAll(const std::vector<CUnitBrig*>& brigades, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        brigades[i]->Think(10, true);
}

void BM_HeadquartersThinkFourTimesTheCommands(benchmark::State& state) {
    UnitsPerYard = FixedPos::FromInt(16);
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<CUnitBrig*> brigades = BuildBrigades(static_cast<int>(5 * n));
    TimeAgainstBaseline(
        state, "think_4n", "think_n", [&] { ThinkAll(brigades, n, 5 * n); },
        [&] { ThinkAll(brigades, 0, n); });
    TheUnitList.Clear();
}
BENCHMARK(BM_HeadquartersThinkFourTimesTheCommands)->Arg(200);

} // namespace
