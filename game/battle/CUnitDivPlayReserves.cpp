// Idle brigades of a division sent to support engaged ones, and the map box
// ahead of the unit whose facing counts for a headquarters.
#include "engine/core/CBench.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/units/HqClasses.h"

#include <vector>

namespace {

// Deeper than any key's levels: a walk past it follows a broken chain.
constexpr int kMaxDepth = 8;

// The battle-script condition of a headquarters; plain units have none.
bool ScriptConditionHolds(CUnit& unit) {
    auto* hq = dynamic_cast<CUnitBrig*>(&unit);
    return hq && hq->RunScriptEvents();
}

// The nearest reserve to the point; the first of equal ones.
std::vector<CUnit*>::iterator NearestReserve(std::vector<CUnit*>& reserves, FixedVec2 point) {
    auto nearest = reserves.begin();
    for (auto it = reserves.begin(); it != reserves.end(); ++it) {
        if (FixedVec2::DistanceSq((*it)->Location(), point) <
            FixedVec2::DistanceSq((*nearest)->Location(), point))
            nearest = it;
    }
    return nearest;
}

bool HasCorpsNumber(const CUnit& unit) {
    return unit.m_key.levels[2] != 0;
}

bool IsDivisionLevel(const CUnit& unit) {
    return unit.m_key.levels[3] != 0 && unit.m_key.levels[4] == 0;
}

CUnit* FirstSubordinate(const CUnit& unit) {
    const auto* hq = dynamic_cast<const CUnitBrig*>(&unit);
    return hq && !hq->m_subordinates.empty() ? hq->m_subordinates.front() : nullptr;
}

// Down from the headquarters to the unit whose facing counts: two levels at a
// time above the corps, one from a division to its first brigade. The walk
// stops at a headquarters without subordinates.
CUnit& FacingUnit(CUnit& hq) {
    CUnit* at = &hq;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CUnit* next = nullptr;
        if (!HasCorpsNumber(*at)) {
            CUnit* below = FirstSubordinate(*at);
            next = below ? FirstSubordinate(*below) : nullptr;
        } else if (IsDivisionLevel(*at)) {
            next = FirstSubordinate(*at);
        }
        if (!next)
            return *at;
        at = next;
    }
    return *at;
}

} // namespace

void CUnitDiv::CheckReserves() {
    CBench bench("CheckReserves,All");
    std::vector<CUnit*> reserves;
    std::vector<CUnit*> needy;
    // The script events may take an eliminated brigade out of the list.
    const std::vector<CUnit*> units = m_subordinates;
    for (CUnit* unit : units) {
        const bool holding = unit->IsHoldingObjective(1);
        const bool engaged = unit->IsEngaged();
        const bool moving = unit->IsMoving(false);
        const bool script = ScriptConditionHolds(*unit);
        if (!holding && !engaged && !moving && !script)
            reserves.push_back(unit);
        else if (holding && engaged && script)
            needy.push_back(unit);
    }
    for (CUnit* unit : needy) {
        if (reserves.empty())
            return;
        const auto nearest = NearestReserve(reserves, unit->Location());
        GameCommand move = CommandFor(**nearest, CmdMoveTo, CommandFlagDirection);
        move.point = unit->Location();
        (*nearest)->ExecuteCommand(move);
        reserves.erase(nearest);
    }
}

bool CUnitDiv::ObjectiveBox(FixedBox& out) {
    return AheadOfCommandBox(*this, out);
}

bool AheadOfCommandBox(CUnit& hq, FixedBox& box) {
    const CUnit& unit = FacingUnit(hq);
    const FixedVec2 f = unit.Facing();
    const FixedVec2 p = unit.Location();
    const FixedPos m = FixedPos::FromInt(GetMapExtent());
    const FixedPos zero{};
    if (f == FixedVec2::FromInts(0, 1))
        box = {zero, m, m, p.y};
    else if (f == FixedVec2::FromInts(0, -1))
        box = {zero, p.y, m, zero};
    else if (f == FixedVec2::FromInts(1, 0))
        box = {p.x, m, m, zero};
    else if (f == FixedVec2::FromInts(-1, 0))
        box = {zero, m, p.x, zero};
    else
        return false;
    return true;
}
