// Battle plans: the built-in table of boxes and times that tells the corps of
// an army where to be, the division plays the AI module hands over, and plans
// generated around the army's objective.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "plugins/include/vux_ai.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CUnit;

// One box of a plan, as the AI modules read it.
struct PlanStep {
    // The corps (1 = first) in table plans; a kind number in generated ones.
    int32_t step = 0;
    // Game time by which the corps should be in the box.
    int32_t time = 0;
    FixedPos left;
    FixedPos top;
    FixedPos right;
    FixedPos bottom;
};
static_assert(sizeof(PlanStep) == 40);
static_assert(offsetof(PlanStep, left) == 8);

struct BattlePlan {
    int32_t value = 0;
    int32_t corpsCount = 0;
    std::vector<PlanStep> steps;
};

class BattlePlanTable {
public:
    void Clear();
    // A play near level / levels of the largest play value (draw tag 60);
    // null without plays. Levels below 1 count as 1.
    const VuxPlayRecord* RandomAiValue(int32_t level, int32_t levels) const;
    // The first play whose value is at least the given one, else the last.
    const VuxPlayRecord* AiValueAtLeast(int32_t value) const;
    // A table plan for the corps near level / levels of the largest plan
    // value (draw tag 61); null for an empty table.
    const BattlePlan* RandomPlan(int32_t level, int32_t levels, int32_t corps) const;
    const BattlePlan* PlanFor(int32_t value, int32_t corps) const;
    BattlePlan* NewRandomPlan();
    BattlePlan* NewRandomPlanAlt();
    BattlePlan* NewBoxPlan(FixedVec2 corner1, FixedVec2 corner2);
    // Reads the built-in table text.
    void ParsePlans(const char* text);
    // Keeps the module's plays with their count and largest value.
    void TakeAiValues(const VuxPlayRecord* plays);

    int32_t maxAiValue = 0;
    int32_t aiValueCount = 0;
    int32_t maxPlanValue = 0;
    std::vector<std::unique_ptr<BattlePlan>> plans;
    std::vector<std::unique_ptr<BattlePlan>> generatedPlans;
    // The current module's plays.
    std::vector<const VuxPlayRecord*> aiValues;

private:
    BattlePlan& AddGenerated();
    // Base box around the objective and the grid step B.
    void BaseBox(PlanStep& box, FixedPos& grid) const;
    void AddMovedBoxes(BattlePlan& plan, const PlanStep& base, const FixedVec2* moves, int count,
                       int tag, int32_t firstNumber);
};

extern const char* const BuiltinPlanText;

// Counts the current module's plays and reads the built-in table.
void LoadBattlePlans(BattlePlanTable& table);

// Assigns units to the positions named by the play entries (the `pair`
// number of each, 13 entries at most), skipping used positions and indices
// of 13 or more; each position takes the nearest unit left. `out` and `used`
// have 13 slots; units left over stay unassigned.
void AssignNearestUnits(std::vector<CUnit*> units, int pair, const VuxPlayEntry* entries,
                        const FixedVec2* positions, const int32_t* used, CUnit** out);
