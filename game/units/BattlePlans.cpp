/*
 * Supplies the boxes and times that corps follow, from the built-in text, from the module's play
 * records and from plans generated on request. LoadBattlePlans fills the table, and the Random
 * lookups then draw a value near the asked level and walk the lists in order. Generated plans
 * start from a box around the objective and stay in the table until Clear. Times and map edges are
 * worked out while parsing, so the clock, the map extent and CurrentAiData must be set before
 * loading. AssignNearestUnits stands apart and matches units to the positions of a play.
 */
#include "game/units/BattlePlans.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/RuleTableFiles.h"
#include "game/units/AiDataWalk.h"
#include "game/units/AiModules.h"
#include "game/units/CUnit.h"
#include "game/units/PlanCentre.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

constexpr int32_t kGeneratedTimeLead = 1000;
constexpr int32_t kGeneratedCorps = 8;
constexpr int kAiValueTag = 60;
constexpr int kPlanTag = 61;
constexpr int kRandomPlanTag = 62;
constexpr int kRandomPlanAltTag = 63;
constexpr size_t kPlayPositions = VUX_AI_PLAY_ENTRIES;

FixedPos MapExtentFixed() {
    return FixedPos::FromInt(GetMapExtent());
}

// FULL, HALF, QUARTER or TWOTHIRDS (three quarters) of the map extent; 0 else.
FixedPos EdgeValue(const std::string& word) {
    const FixedPos extent = MapExtentFixed();
    if (word == "FULL")
        return extent;
    if (word == "HALF")
        return FixedPos::DivInt(extent, 2);
    if (word == "QUARTER")
        return FixedPos::DivInt(extent, 4);
    if (word == "TWOTHIRDS")
        return FixedPos::DivInt(FixedPos::MulInt(extent, 3), 4);
    return {};
}

// "H:MM" after the battle clock now.
int32_t PlanTime(const std::string& text) {
    // Without a colon the whole text counts as hours, so "2" is two hours and "1:30" is ninety
    // minutes from now.
    const size_t colon = text.find(':');
    const int32_t hours = std::atoi(text.substr(0, colon).c_str());
    const int32_t minutes = colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
    return CurrentGameTime + hours * kTicksPerHour + minutes * kTicksPerMinute;
}

void OrderBox(PlanStep& step) {
    if (step.left > step.right)
        std::swap(step.left, step.right);
    if (step.top > step.bottom)
        std::swap(step.top, step.bottom);
}

// Edges lying exactly on the map border still count as inside.
bool BoxInsideMap(const PlanStep& box) {
    const FixedPos extent = MapExtentFixed();
    for (const FixedPos edge : {box.left, box.top, box.right, box.bottom}) {
        if (edge < FixedPos{} || edge > extent)
            return false;
    }
    return true;
}

PlanStep Moved(const PlanStep& base, FixedVec2 move) {
    PlanStep step = base;
    step.left += move.x;
    step.right += move.x;
    step.top += move.y;
    step.bottom += move.y;
    return step;
}

// Keeps the division in DrawAroundLevel from dividing by zero when a caller passes no levels.
int32_t PositiveLevels(int32_t levels) {
    return std::max(levels, 1);
}

// A draw from the band of a quarter of `top` either side of the level's share
// of it; worked in 64 bits and held to the int range, since levels and
// values come from plug-ins.
int32_t DrawAroundLevel(int32_t level, int32_t levels, int32_t top, int tag) {
    // Level 3 of 4 with a top of 100 aims at 3 * 25 = 75 and draws from 50 to 100. The division
    // comes first and drops its remainder: with a top of 10, level 4 of 4 aims at 8.
    const int64_t aim = int64_t{level} * (top / PositiveLevels(levels));
    const int64_t spread = top / 4;
    const auto held = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return LoggedRand(held(aim - spread), held(aim + spread), tag);
}

} // namespace

// Destroys the plans, so every BattlePlan pointer handed out before is dead afterwards. The play
// records are not owned here; just the pointers to them are dropped.
void BattlePlanTable::Clear() {
    plans.clear();
    generatedPlans.clear();
    aiValues.clear();
    maxAiValue = 0;
    aiValueCount = 0;
    maxPlanValue = 0;
}

void BattlePlanTable::ParsePlans(const char* text) {
    std::istringstream in(text);
    std::string line;
    // The first line is the header and is thrown away.
    std::getline(in, line);
    BattlePlan* current = nullptr;
    while (std::getline(in, line) && line.find("ENDOFTABLE") == std::string::npos) {
        // A blank line or one that starts with a comma closes the plan, so the next row opens a
        // new one even with the same value and corps count.
        if (line.empty() || line[0] == ',') {
            current = nullptr;
            continue;
        }
        const int32_t value = TakeIntField(line);
        const int32_t corps = TakeIntField(line);
        // Consecutive rows with equal value and corps count are the steps of one plan; a change in
        // either starts another.
        if (!current || current->value != value || current->corpsCount != corps) {
            plans.push_back(std::make_unique<BattlePlan>());
            current = plans.back().get();
            current->value = value;
            current->corpsCount = corps;
            maxPlanValue = std::max(maxPlanValue, value);
        }
        // The calls below must keep the column order, since each takes the next field of the line:
        // left, top, right, bottom.
        PlanStep step;
        step.step = TakeIntField(line);
        step.time = PlanTime(TakeTextField(line));
        step.left = EdgeValue(TakeTextField(line));
        step.top = EdgeValue(TakeTextField(line));
        step.right = EdgeValue(TakeTextField(line));
        step.bottom = EdgeValue(TakeTextField(line));
        OrderBox(step);
        current->steps.push_back(step);
    }
}

// Goes by list order and not by closeness, so the answer is the nearest value above just when the
// plays are listed in rising order.
const VuxPlayRecord* BattlePlanTable::AiValueAtLeast(int32_t value) const {
    for (const VuxPlayRecord* play : aiValues) {
        if (play->value >= value)
            return play;
    }
    return aiValues.empty() ? nullptr : aiValues.back();
}

const VuxPlayRecord* BattlePlanTable::RandomAiValue(int32_t level, int32_t levels) const {
    // Leaves before the draw, so without plays no logged draw is used up.
    if (aiValues.empty())
        return nullptr;
    return AiValueAtLeast(DrawAroundLevel(level, levels, maxAiValue, kAiValueTag));
}

const BattlePlan* BattlePlanTable::RandomPlan(int32_t level, int32_t levels, int32_t corps) const {
    const int32_t value =
        std::min(DrawAroundLevel(level, levels, maxPlanValue, kPlanTag), maxPlanValue);
    return PlanFor(value, corps);
}

// Relies on plans listed by rising value. It looks for the corps count within the first value that
// is high enough, and settles for the last plan of that value when none fits. With (10, 2 corps),
// (20, 2), (20, 3) and (30, 4), asking for value 15 and 2 corps gives (20, 2), while 4 corps gives
// (20, 3). Past the end the last plan is the answer.
const BattlePlan* BattlePlanTable::PlanFor(int32_t value, int32_t corps) const {
    const BattlePlan* previous = nullptr;
    for (const auto& plan : plans) {
        // Must come before the match below, or a plan of a higher value with the right corps count
        // would be taken instead.
        if (previous && previous->value >= value && previous->value < plan->value)
            return previous;
        if (plan->value >= value && plan->corpsCount == corps)
            return plan.get();
        previous = plan.get();
    }
    return previous;
}

// Each plan has its own allocation, so the reference stays good when the vector grows.
BattlePlan& BattlePlanTable::AddGenerated() {
    generatedPlans.push_back(std::make_unique<BattlePlan>());
    BattlePlan& plan = *generatedPlans.back();
    plan.corpsCount = kGeneratedCorps;
    return plan;
}

// Writes the objective's centre and returns true when there is one. It may be left empty; BaseBox
// then uses the map origin.
std::function<bool(FixedVec2& out)> PlanObjectiveCentre;

// Rounds to the nearest line of an eighth-of-the-map grid: on an extent of 8000, 2600 becomes
// 3000. A map without extent returns the point unchanged, as the step would be a zero divisor.
FixedVec2 SnapToMapEighth(FixedVec2 point) {
    const double step = FixedPos::ToDouble(FixedPos::DivInt(MapExtentFixed(), 8));
    if (step <= 0.0)
        return point;
    auto snap = [step](FixedPos v) {
        return FixedPos::FromDouble(std::round(FixedPos::ToDouble(v) / step) * step);
    };
    return {snap(point.x), snap(point.y)};
}

// The box reaches one grid step to each side of the snapped centre: with extent 8000 and centre
// 3000 it runs from 2000 to 4000. Its time lies 1000 ticks in the past, so it is due at once. The
// step number is left to the caller.
void BattlePlanTable::BaseBox(PlanStep& box, FixedPos& grid) const {
    grid = FixedPos::DivInt(MapExtentFixed(), 8);
    FixedVec2 centre;
    if (!PlanObjectiveCentre || !PlanObjectiveCentre(centre))
        centre = {};
    centre = SnapToMapEighth(centre);
    box.time = CurrentGameTime - kGeneratedTimeLead;
    box.left = centre.x - grid;
    box.top = centre.y - grid;
    box.right = centre.x + grid;
    box.bottom = centre.y + grid;
}

// Draws the moves in random order without repeats. Boxes that leave the map are dropped but still
// cost a draw, so the draw count equals `count` whatever the map.
void BattlePlanTable::AddMovedBoxes(BattlePlan& plan, const PlanStep& base, const FixedVec2* moves,
                                    int count, int tag, int32_t firstNumber) {
    std::vector<FixedVec2> left(moves, moves + count);
    int32_t number = firstNumber;
    while (!left.empty()) {
        const int pick = LoggedRand(0, static_cast<int>(left.size()) - 1, tag);
        PlanStep step = Moved(base, left[static_cast<size_t>(pick)]);
        // Removed before the map test, so a rejected move cannot be drawn again and the loop ends.
        left.erase(left.begin() + pick);
        if (!BoxInsideMap(step))
            continue;
        // Numbered after the test, which keeps the numbers of the kept boxes free of gaps.
        step.step = number++;
        plan.steps.push_back(step);
    }
}

BattlePlan* BattlePlanTable::NewRandomPlan() {
    BattlePlan& plan = AddGenerated();
    PlanStep base;
    FixedPos b;
    BaseBox(base, b);
    // Twice the grid step is the width of the base box, so moved boxes touch it edge to edge or
    // corner to corner.
    const FixedPos b2 = b + b;
    const FixedPos z{};
    const FixedVec2 moves[] = {{b2, z},  {-b2, z},   {z, b2},   {z, -b2},
                               {b2, b2}, {-b2, -b2}, {b2, -b2}, {-b2, b2}};
    base.step = 3;
    plan.steps.push_back(base);
    AddMovedBoxes(plan, base, moves, 8, kRandomPlanTag, 4);
    return &plan;
}

BattlePlan* BattlePlanTable::NewRandomPlanAlt() {
    BattlePlan& plan = AddGenerated();
    PlanStep base;
    FixedPos b;
    BaseBox(base, b);
    const FixedPos b2 = b + b;
    const FixedPos z{};
    const FixedVec2 moves[] = {{b2, z}, {-b2, z}, {z, b2}, {z, -b2}};
    // The base box goes in twice, as 1 and 2; the side neighbours follow from 3, without the
    // diagonal ones.
    for (int32_t number : {1, 2}) {
        base.step = number;
        plan.steps.push_back(base);
    }
    AddMovedBoxes(plan, base, moves, 4, kRandomPlanAltTag, 3);
    return &plan;
}

BattlePlan* BattlePlanTable::NewBoxPlan(FixedVec2 corner1, FixedVec2 corner2) {
    BattlePlan& plan = AddGenerated();
    PlanStep step;
    step.time = CurrentGameTime - kGeneratedTimeLead;
    step.left = corner1.x;
    step.top = corner1.y;
    step.right = corner2.x;
    step.bottom = corner2.y;
    OrderBox(step);
    // All eight numbers share the one box, so whichever corps looks up its step finds it.
    for (int32_t number = 1; number <= kGeneratedCorps; ++number) {
        step.step = number;
        plan.steps.push_back(step);
    }
    return &plan;
}

void LoadBattlePlans(BattlePlanTable& table) {
    App.ShowLoadingText("#{IDS_Loading_Battle_Plans}", 0);
    // ParsePlans appends, so without this a second load would double the plans.
    table.Clear();
    table.TakeAiValues(CurrentAiData.plays);
    table.ParsePlans(BuiltinPlanText);
}

// Keeps pointers into the module's data, which must stay loaded as long as the table is used. The
// largest value never falls below 0, even when all plays are negative.
void BattlePlanTable::TakeAiValues(const VuxPlayRecord* plays) {
    aiValues = WalkPlays(plays);
    aiValueCount = static_cast<int32_t>(aiValues.size());
    maxAiValue = 0;
    for (const VuxPlayRecord* play : aiValues)
        maxAiValue = std::max(maxAiValue, play->value);
}

// Positions choose in entry order, each taking the closest unit left, so an early position can
// take a unit that stands nearer to a later one. The units come by value, and the caller's list
// stays whole.
void AssignNearestUnits(std::vector<CUnit*> units, int pair, const VuxPlayEntry* entries,
                        const FixedVec2* positions, const int32_t* used, CUnit** out) {
    std::vector<size_t> candidates;
    // Stops once there are as many positions as units: three units fill the first three free
    // positions named, not the three nearest.
    for (size_t e = 0; e < kPlayPositions && candidates.size() < units.size(); ++e) {
        const size_t index = entries[e].pairs[pair].number;
        // The bound is tested first, because the number comes from a plug-in and `used` has just
        // 13 slots.
        if (index < kPlayPositions && used[index] == 0)
            candidates.push_back(index);
    }
    for (const size_t index : candidates) {
        if (units.empty())
            return;
        auto nearest = units.begin();
        for (auto it = units.begin(); it != units.end(); ++it) {
            if (FixedVec2::DistanceSq((*it)->Location(), positions[index]) <
                FixedVec2::DistanceSq((*nearest)->Location(), positions[index]))
                nearest = it;
        }
        out[index] = *nearest;
        units.erase(nearest);
    }
}
