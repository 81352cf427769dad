// The division commander's rally: unless a shaken, rested unit already
// stands by him, he rides to the unit his brigades' rally search picks.
#include "engine/core/CBench.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/HqClasses.h"

namespace {

constexpr int kShakenLevel = 3;
constexpr int kRunColumn = 13;

// The raw morale value is turned into its table level first, so the limit of 3 is compared with a
// level and not with the raw number.
bool ShakenAndRested(const CUnit& unit) {
    return App.unitAttributes->LevelOf(kAttrMorale, unit.AttributeValue(kAttrMorale)) <=
               kShakenLevel &&
           CUnitBrig::IsRested(unit);
}

// A shaken, rested unit within the rally distance keeps the commander.
bool RallyingNearBy(CUnitDiv& division) {
    const FixedPos rally = division.RallyDistance();
    // The list hands out squared distances, so the rally distance is squared once here and no root
    // is needed in the loop.
    const FixedPos rallySq = FixedMul(rally, rally);
    NearUnitList& friends = division.m_friendsNear;
    // The cursor lives in the list, and the early return below can leave it halfway, so each walk
    // has to start by resetting it.
    friends.ResetCursor();
    CUnit* unit = nullptr;
    FixedPos distanceSq;
    while (friends.Next(unit, distanceSq)) {
        if (distanceSq < rallySq && ShakenAndRested(*unit))
            return true;
    }
    return false;
}

} // namespace

bool CUnitDiv::GatherRally(FixedVec2 point, CUnit*& unit, FixedPos& distanceSq, int moraleLimit) {
    bool found = false;
    for (CUnit* subordinate : m_subordinates) {
        // The call stands before `|| found` so that every brigade is searched; the other way
        // round, the first hit would short-circuit the rest. All of them share the same unit and
        // distanceSq by reference.
        if (auto* hq = dynamic_cast<CUnitBrig*>(subordinate))
            found = hq->GatherRally(point, unit, distanceSq, moraleLimit) || found;
    }
    return found;
}

void CUnitDiv::Rally() {
    CBench bench("Rally,All");
    if (RallyingNearBy(*this))
        return;
    CUnit* found = nullptr;
    FixedPos foundSq;
    GatherRally(Location(), found, foundSq, kShakenLevel);
    if (!found)
        return;
    GameCommand move = CommandFor(*this, CmdMoveTo, 0);
    move.point = FixedPose::PointAhead({found->Location(), found->Facing()}, CommandPostDistance());
    // The qualified call runs CUnit's own handling, passing by any override in a headquarters
    // class.
    CUnit::ExecuteCommand(move);
    if (OwnModifierSum(kRunColumn) >= 0) {
        GameCommand run = CommandFor(*this, CmdRun, 0);
        CUnit::ExecuteCommand(run);
    }
}
