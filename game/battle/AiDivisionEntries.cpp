// Callbacks 280-307: the division's play and layout, the army's plan,
// quarter and objective list, the steps of battle plans, and sending a unit
// to a box. Each refuses a unit below its level, an index outside its list
// and a plan that is not one of the plan table's.
#include "game/units/AiCallbackTable.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"

#include <algorithm>

namespace {

// Only the low byte of the flag counts: 1 stores, while 0 and 0x100 both mean read only. Callbacks
// with a `set` argument test it here and then answer with the value that holds afterwards.
bool Stores(int32_t set) {
    return (set & 0xFF) != 0;
}

// A negative n is refused before the cast to the unsigned size. n equal to size is already
// outside, so an empty list accepts no index.
bool InRange(int32_t n, size_t size) {
    return n >= 0 && static_cast<size_t>(n) < size;
}

// A division or higher headquarters: its key leaves a level below the army
// unused.
CUnitDiv* DivisionOf(VuxUnit* handle) {
    // The cast gives null for a unit of another class, so callers need just one null test for both
    // a wrong class and a wrong level.
    auto* division = dynamic_cast<CUnitDiv*>(UnitOf(handle));
    if (!division)
        return nullptr;
    const auto& levels = division->m_key.levels;
    // One zero among levels 1 to 4 is enough to pass. A key with 1, 2, 3, 0 there is accepted, and
    // one with 1, 2, 3, 4 is refused. Level 0 is not looked at.
    return levels[1] && levels[2] && levels[3] && levels[4] ? nullptr : division;
}

// An army or side headquarters: its key leaves the army or corps level unused.
CUnitArmy* ArmyOf(VuxUnit* handle) {
    auto* army = dynamic_cast<CUnitArmy*>(UnitOf(handle));
    if (!army)
        return nullptr;
    const auto& levels = army->m_key.levels;
    // Refused only when levels 1 and 2 are both used: 1, 0 passes and 1, 2 does not.
    return levels[1] && levels[2] ? nullptr : army;
}

// The plan, when it is one of the plan table's.
const BattlePlan* PlanOf(VuxPlan* handle) {
    // The handle comes from the plug-in, so until it is matched below it is only compared as an
    // address and never dereferenced.
    const auto* plan = reinterpret_cast<const BattlePlan*>(handle);
    if (!plan)
        return nullptr;
    const BattlePlanTable& table = UnitRules.battlePlans;
    // Both lists are searched, so a generated plan is as acceptable as one of the fixed plans. The
    // cost grows with the number of plans, since each call walks the lists again.
    for (const auto* list : {&table.plans, &table.generatedPlans}) {
        if (std::any_of(list->begin(), list->end(),
                        [plan](const auto& owned) { return owned.get() == plan; }))
            return plan;
    }
    return nullptr;
}

// The plan is checked before its steps are touched, then the index. The result points into the
// plan's own step list and stays valid only while that list is unchanged.
const PlanStep* StepOf(VuxPlan* handle, int32_t n) {
    const BattlePlan* plan = PlanOf(handle);
    return plan && InRange(n, plan->steps.size()) ? &plan->steps[static_cast<size_t>(n)] : nullptr;
}

void DivRally(VuxUnit* hq) {
    if (CUnitDiv* division = DivisionOf(hq))
        division->Rally();
}
int32_t DivHasPlay(VuxUnit* hq) {
    const CUnitDiv* division = DivisionOf(hq);
    return TruthOf(division && division->m_play);
}
// Only the play pointer is dropped; the layout in m_playLayout stays as it was. Afterwards
// DivHasPlay reports no play, DivPlayValue gives 0 and DivExecutePlay does nothing. The handle
// comes back as a sign of success, null as refusal.
VuxUnit* DivClearPlay(VuxUnit* hq) {
    CUnitDiv* division = DivisionOf(hq);
    if (!division)
        return nullptr;
    division->m_play = nullptr;
    return hq;
}
// Reads or writes by the flag and returns the value now held. A refused unit also gives 0, so 0
// alone does not prove that the value was read.
int32_t DivValueA(VuxUnit* hq, int32_t set, int32_t v) {
    CUnitDiv* division = DivisionOf(hq);
    if (!division)
        return 0;
    if (Stores(set))
        division->m_divValue = v;
    return division->m_divValue;
}
// Reads the first pair of the play's entry n. Without a play there is nothing to index, so that is
// tested before the entries are reached.
int32_t DivPlayValue(VuxUnit* hq, int32_t n) {
    const CUnitDiv* division = DivisionOf(hq);
    if (!division || !division->m_play || !InRange(n, PlayLayout::kWing))
        return 0;
    return division->m_play->entries[n].pairs[0].number;
}
void DivEvalLoc(VuxUnit* hq) {
    if (CUnitDiv* division = DivisionOf(hq))
        division->EvalLoc();
}
void DivEvalQuad(VuxUnit* hq) {
    if (CUnitDiv* division = DivisionOf(hq))
        division->EvalQuad();
}
void DivEvalObj(VuxUnit* hq) {
    if (CUnitDiv* division = DivisionOf(hq))
        division->EvalObj();
}
void DivCheckReserves(VuxUnit* hq) {
    if (CUnitDiv* division = DivisionOf(hq))
        division->CheckReserves();
}
int32_t DivValueB(VuxUnit* hq, int32_t set, int32_t v) {
    CUnitDiv* division = DivisionOf(hq);
    if (!division)
        return 0;
    // The field is one byte wide, so only the low 8 bits survive: storing 300 keeps and returns
    // 44, and storing -1 returns 255.
    if (Stores(set))
        division->m_playLayout.aiByte = static_cast<uint8_t>(v);
    return division->m_playLayout.aiByte;
}
VuxPoint* DivBox(VuxUnit* hq, int32_t n) {
    CUnitDiv* division = DivisionOf(hq);
    if (!division || !InRange(n, division->m_playLayout.positions.size()))
        return nullptr;
    // This is the address of the live position, not a copy, so a write through it changes the
    // division's layout at once.
    return reinterpret_cast<VuxPoint*>(&division->m_playLayout.positions[static_cast<size_t>(n)]);
}
// Shared by DivByteA and DivByteB, which differ only in the offset they pass as `wing`.
int32_t FilledByte(VuxUnit* hq, int32_t wing, int32_t n, int32_t set, int32_t v) {
    CUnitDiv* division = DivisionOf(hq);
    if (!division || !InRange(n, PlayLayout::kWing))
        return 0;
    // Both wings lie one after the other in `filled`. As n is already below kWing, index n of the
    // first wing cannot run into the second: n = 3 reaches element 3 with offset 0 and element
    // kWing + 3 with offset kWing.
    uint8_t& byte = division->m_playLayout.filled[static_cast<size_t>(wing + n)];
    if (Stores(set))
        byte = static_cast<uint8_t>(v);
    return byte;
}
int32_t DivByteA(VuxUnit* hq, int32_t n, int32_t set, int32_t v) {
    return FilledByte(hq, 0, n, set, v);
}
int32_t DivByteB(VuxUnit* hq, int32_t n, int32_t set, int32_t v) {
    return FilledByte(hq, PlayLayout::kWing, n, set, v);
}
// Read only, unlike the byte callbacks above; the plug-in cannot change the taken lists through
// DivListA or DivListB.
int32_t DivListA(VuxUnit* hq, int32_t n) {
    const CUnitDiv* division = DivisionOf(hq);
    return division && InRange(n, PlayLayout::kWing)
               ? division->m_playLayout.leftTaken[static_cast<size_t>(n)]
               : 0;
}
int32_t DivListB(VuxUnit* hq, int32_t n) {
    const CUnitDiv* division = DivisionOf(hq);
    return division && InRange(n, PlayLayout::kWing)
               ? division->m_playLayout.rightTaken[static_cast<size_t>(n)]
               : 0;
}
// The fourth argument is accepted to fit the table's signature and ignored. A division without a
// play, or an n outside the wing, makes the call do nothing.
void DivExecutePlay(VuxUnit* hq, int32_t set, int32_t n, int32_t, int32_t b) {
    CUnitDiv* division = DivisionOf(hq);
    if (division && division->m_play && InRange(n, PlayLayout::kWing))
        division->ExecutePlay(Stores(set), n, b);
}
// The play is run by the commander against the unit whose id is `a`.
void DivRunPlay(VuxUnit* hq, VuxUnit* brigade, int32_t a) {
    CUnitDiv* division = DivisionOf(hq);
    CUnit* commander = UnitOf(brigade);
    CUnit* target = TheUnitList.GetUnit(a);
    // RunPlay takes both units by reference, so a failed lookup of either must stop here. An id
    // that finds no unit makes the call do nothing.
    if (division && commander && commander->IsCommander() && target)
        division->RunPlay(*commander, *target);
}
int32_t DivObjectiveBox(VuxUnit* hq, VuxBox* out) {
    CUnitDiv* division = DivisionOf(hq);
    FixedBox box{};
    // `out` is written only after the division has supplied a box, so on a 0 result the caller's
    // box keeps its old contents.
    if (!division || !out || !division->ObjectiveBox(box))
        return 0;
    WritePoint(&out->corner1, {box[0], box[1]});
    WritePoint(&out->corner2, {box[2], box[3]});
    return 1;
}

// A null plan with the flag set clears the army's plan. Null is therefore the answer to a
// successful clearing as well as to a refusal.
VuxPlan* ArmyPlan(VuxUnit* hq, int32_t set, VuxPlan* v) {
    CUnitArmy* army = ArmyOf(hq);
    if (!army)
        return nullptr;
    if (Stores(set)) {
        const BattlePlan* plan = PlanOf(v);
        // A handle that is not null but unknown to the plan table is refused before the store, and
        // the army keeps its present plan.
        if (v && !plan)
            return nullptr;
        army->m_plan = plan;
    }
    return reinterpret_cast<VuxPlan*>(const_cast<BattlePlan*>(army->m_plan));
}
int32_t ArmyListCount(VuxUnit* hq) {
    const CUnitArmy* army = ArmyOf(hq);
    return army ? static_cast<int32_t>(army->m_objectiveList.size()) : 0;
}
// An index outside the list gives 0, the same as a stored 0, so the caller should bound n by
// ArmyListCount.
int32_t ArmyListItem(VuxUnit* hq, int32_t n) {
    const CUnitArmy* army = ArmyOf(hq);
    return army && InRange(n, army->m_objectiveList.size())
               ? army->m_objectiveList[static_cast<size_t>(n)]
               : 0;
}
int32_t ArmyQuarter(VuxUnit* hq) {
    const CUnitArmy* army = ArmyOf(hq);
    return army ? army->m_quarter : 0;
}
// Appends without looking for duplicates: adding 5 twice raises the count by two.
void ArmyListAdd(VuxUnit* hq, int32_t v) {
    if (CUnitArmy* army = ArmyOf(hq))
        army->m_objectiveList.push_back(v);
}
int32_t PlanStepKind(VuxUnit* hq, VuxPlan* plan, int32_t n) {
    // The headquarters serves only as a gate here. The plan may be any in the plan table, not just
    // the one this army holds.
    const PlanStep* step = ArmyOf(hq) ? StepOf(plan, n) : nullptr;
    return step ? step->step : 0;
}
int32_t PlanStepValue(VuxUnit* hq, VuxPlan* plan, int32_t n) {
    const PlanStep* step = ArmyOf(hq) ? StepOf(plan, n) : nullptr;
    return step ? step->time : 0;
}
int32_t PlanStepCount(VuxUnit* hq, VuxPlan* handle) {
    const BattlePlan* plan = ArmyOf(hq) ? PlanOf(handle) : nullptr;
    return plan ? static_cast<int32_t>(plan->steps.size()) : 0;
}
void CorpsSendUnitTo(VuxUnit* hq, VuxUnit* unit, VuxBox* box) {
    // Any headquarters of class CUnitBrig or derived from it may send; the key levels are not
    // tested as they are for divisions and armies.
    auto* sender = dynamic_cast<CUnitBrig*>(UnitOf(hq));
    if (!sender || !unit || !box)
        return;
    const FixedVec2 a = ReadPoint(&box->corner1);
    const FixedVec2 b = ReadPoint(&box->corner2);
    // The corners go on in the order given, without sorting them into minimum and maximum.
    SendUnitToBox(*sender, *UnitOf(unit), {a.x, a.y, b.x, b.y});
}
// The headquarters is ignored, so this works even where the other step callbacks refuse the unit.
// The box lies inside the table's plan: writing to it would change the step for everyone who uses
// that plan.
VuxBox* PlanStepBox(VuxUnit*, VuxPlan* plan, int32_t n) {
    const PlanStep* step = StepOf(plan, n);
    return step ? reinterpret_cast<VuxBox*>(const_cast<FixedPos*>(&step->left)) : nullptr;
}

} // namespace

// Sets only the slots of this family and leaves the rest of the table alone, so it can run before
// or after the other fill functions.
void FillDivisionEntries(AiCallbackTable& table) {
    table.AiDivRally = DivRally;
    table.AiDivHasPlay = DivHasPlay;
    table.AiDivClearPlay = DivClearPlay;
    table.AiDivValueA = DivValueA;
    table.AiDivPlayValue = DivPlayValue;
    table.AiDivEvalLoc = DivEvalLoc;
    table.AiDivEvalQuad = DivEvalQuad;
    table.AiDivEvalObj = DivEvalObj;
    table.AiDivCheckReserves = DivCheckReserves;
    table.AiDivValueB = DivValueB;
    table.AiDivBox = DivBox;
    table.AiDivByteA = DivByteA;
    table.AiDivByteB = DivByteB;
    table.AiDivListA = DivListA;
    table.AiDivListB = DivListB;
    table.AiDivExecutePlay = DivExecutePlay;
    table.AiDivRunPlay = DivRunPlay;
    table.AiDivObjectiveBox = DivObjectiveBox;
    table.AiArmyPlan = ArmyPlan;
    table.AiArmyListCount = ArmyListCount;
    table.AiArmyListItem = ArmyListItem;
    table.AiArmyQuarter = ArmyQuarter;
    table.AiArmyListAdd = ArmyListAdd;
    table.AiPlanStepKind = PlanStepKind;
    table.AiPlanStepValue = PlanStepValue;
    table.AiPlanStepCount = PlanStepCount;
    table.AiCorpsSendUnitTo = CorpsSendUnitTo;
    table.AiPlanStepBox = PlanStepBox;
}
