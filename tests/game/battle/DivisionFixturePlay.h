// A division for the play tests, built in code beside the brigade fixture's
// command: four brigades, an artillery commander with two batteries, two
// cavalry regiments and an ammunition wagon, 800 yards short of an enemy
// brigade straight ahead (+y). Each unit's engagement, objective, motion and
// formation extents are set by the test; a play table is built here. Orders
// go through the application queue (the division has no courier).
#pragma once

#include "game/units/UnitTypes.h"
#include "plugins/include/vux_ai.h"
#include "tests/game/battle/CorpsFixture.h"

#include <array>
#include <string>
#include <vector>

namespace divplay {

using brigtest::At;
using corpstest::SentOrder;

// A unit of the class whose state the test sets, keeping the commands it
// runs itself.
template <class Base> struct Playable : Base {
    bool ExecuteCommand(GameCommand& command) override {
        ran.emplace_back(command);
        return true;
    }
    bool IsEngaged() const override { return engaged; }
    bool IsHoldingObjective(int) override { return holding; }
    bool IsMoving(bool) const override { return moving; }
    int BranchType() const override { return branch; }
    FixedBox FormationExtent(FixedBox& out, int formationId) override {
        out = formationId == kStandardFormation ? standard : current;
        return out;
    }
    static constexpr int kStandardFormation = 7;
    std::vector<SentOrder> ran;
    bool engaged = false;
    bool holding = false;
    bool moving = false;
    int branch = Base::BranchType();
    // Left, front, right, rear in world units.
    FixedBox current{};
    FixedBox standard{};
};

using PlayDivision = Playable<CUnitDiv>;
using PlayBrigade = Playable<CUnitBrig>;
using PlayArtyOff = Playable<CArtyOff>;
using PlayUnit = Playable<CUnit>;

inline FixedBox Extents(double left, double front, double right, double rear) {
    return {Yards(left), Yards(front), Yards(right), Yards(rear)};
}

// Names of the pairs of a play entry.
enum PlayPair { kLeftInf, kRightInf, kLeftCav, kRightCav, kLeftArt, kRightArt };

class DivisionPlayTest : public brigtest::BrigOrdersTest {
protected:
    void SetUp() override {
        BrigOrdersTest::SetUp();
        MapSize = 8000;
        divClass.formations = {PlayDivision::kStandardFormation, 8};
        div = Add<PlayDivision>("1,1,1,2,0,0", At(1000, 1000));
        div->m_classType = &divClass;
        div->current = Extents(60, 10, 40, 10);
        div->standard = Extents(50, 10, 70, 10);
        const std::array<FixedVec2, 4> brigadeAt{At(800, 900), At(900, 700), At(1200, 900),
                                                 At(1100, 700)};
        for (size_t i = 0; i < brigadeAt.size(); ++i) {
            const std::string key = "1,1,1,2," + std::to_string(i + 1);
            brigades.push_back(Add<PlayBrigade>(key + ",0", brigadeAt[i]));
            brigades.back()->current = Extents(40, 5, 60, 5);
            Link(*brigades.back(), {Add<PlayUnit>(key + ",1", brigadeAt[i])});
        }
        arty = Add<PlayArtyOff>("1,1,1,2,5,0", At(850, 950));
        Link(*arty, {Add<PlayUnit>("1,1,1,2,5,1", At(840, 960)),
                     Add<PlayUnit>("1,1,1,2,5,2", At(860, 960))});
        cavalry = {AddCavalry("1,1,1,2,6,0", At(700, 1000)),
                   AddCavalry("1,1,1,2,7,0", At(1300, 1000))};
        supply = Add<PlayUnit>("1,1,1,2,8,0", At(1000, 950));
        supply->branch = kBranchAmmunition;
        Link(*div, {brigades[0], brigades[1], brigades[2], brigades[3], arty, cavalry[0],
                    cavalry[1], supply});
        foe = Add<PlayBrigade>("2,1,1,1,1,0", At(1000, 1800));
        foe->current = Extents(30, 5, 20, 5);
        App.commandQueue.RunCommandQueue(false, true, 0);
    }
    void TearDown() override {
        LoggedRandScript = nullptr;
        UnitRules.battlePlans.Clear();
        App.playerKey = OobKey{};
        AiGame = AiGameState{};
        MapSize = 0;
        BrigOrdersTest::TearDown();
    }

    PlayUnit* AddCavalry(const std::string& key, FixedVec2 at) {
        PlayUnit* unit = Add<PlayUnit>(key, at);
        unit->branch = kBranchCavalry;
        return unit;
    }
    // Every number of every entry 13 (no position, or the guard and high
    // ground roles), with names "I", "C" and "A" by kind.
    static VuxPlayRecord BlankPlay(int32_t value) {
        VuxPlayRecord play{};
        play.value = value;
        for (VuxPlayEntry& entry : play.entries) {
            for (int p = 0; p < VUX_AI_PLAY_PAIRS; ++p) {
                entry.pairs[p].number = 13;
                entry.pairs[p].order = p < kLeftCav ? "I" : p < kLeftArt ? "C" : "A";
            }
        }
        return play;
    }
    // The play table: `plays` ended by a negative value.
    void UsePlays(std::vector<VuxPlayRecord> plays) {
        table = std::move(plays);
        table.push_back(BlankPlay(-1));
        UnitRules.battlePlans.TakeAiValues(table.data());
    }
    // A play sending infantry to positions 2 and 4 of each wing, artillery
    // commander 0 to left 9 / right 9, left cavalry 0 to screen and right
    // cavalry 0 to right 6.
    static VuxPlayRecord StandardPlay(int32_t value) {
        VuxPlayRecord play = BlankPlay(value);
        play.entries[0].pairs[kLeftInf] = {2, {}, "ATTACK"};
        play.entries[0].pairs[kRightInf] = {2, {}, "HOLD"};
        play.entries[1].pairs[kLeftInf].number = 4;
        play.entries[1].pairs[kRightInf].number = 4;
        play.entries[0].pairs[kLeftCav] = {1, {}, "SCREEN"};
        play.entries[0].pairs[kRightCav] = {6, {}, "FLANK"};
        play.entries[0].pairs[kLeftArt] = {9, {}, "BOMBARD"};
        play.entries[0].pairs[kRightArt] = {9, {}, "SUPPORT"};
        return play;
    }
    // The queued commands for the unit, in order.
    static std::vector<SentOrder> SentTo(const CUnit& unit) {
        std::vector<SentOrder> found;
        for (const auto& record : App.commandQueue.Records()) {
            if (record->unitId == unit.m_id)
                found.emplace_back(*record);
        }
        return found;
    }
    static FixedVec2 Wing(const CUnitDiv& d, bool left, int index) {
        return d.m_playLayout.positions[static_cast<size_t>((left ? 0 : 13) + index)];
    }

    UnitClassType divClass;
    PlayDivision* div = nullptr;
    std::vector<PlayBrigade*> brigades;
    PlayArtyOff* arty = nullptr;
    std::vector<PlayUnit*> cavalry;
    PlayUnit* supply = nullptr;
    PlayBrigade* foe = nullptr;
    std::vector<VuxPlayRecord> table;
};

} // namespace divplay
