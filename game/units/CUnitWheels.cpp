// Turning and side-stepping a formed unit: the wheels, about face, the flank
// and oblique marches, lying down in cover, and the walk to the ammunition.
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapTypes.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/MarchGeometry.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

namespace {

// The turn used when a wheel order gives no angle; at 11.25 degrees, 32 such wheels make a full
// circle.
constexpr double kDefaultWheelDegrees = 11.25;
constexpr int kFlankYards = 15;
constexpr int kResupplyYards = 40;
constexpr int kResupplyColumn = 12;
constexpr int kWagonBranch = 4;
// ToggleCover ANDs the unit's flags with this mask, so a flag missing from the list, such as the
// flank march mark, is cleared when a unit is told to take cover.
constexpr uint8_t kKeptByCover =
    kUnitEliminated | kUnitCaptured | kUnitPlaceholder | kUnitRecorded | kUnitDetached;

// The common gate of the wheels. A null result makes the caller return with nothing changed; a
// formation also promises that m_men is not empty, which is why the wheels read m_men[0] without a
// test of their own.
const FormationDef* WheelFormation(const CUnit& unit) {
    const FormationDef* formation = unit.EffectiveFormation();
    if (unit.m_men.empty() || !formation || !formation->canWheel || !unit.IsSteady())
        return nullptr;
    return formation;
}

// Zero stands for "no angle given", so an order cannot ask for a turn of zero degrees.
FixedPos WheelAngle(FixedPos degrees) {
    return degrees == FixedPos{} ? FixedPos::FromDouble(kDefaultWheelDegrees) : degrees;
}

// State 0 for the turn, or running on in state 5.
void TurnState(CUnit& unit, int walkReason, int runReason) {
    // A running unit goes back into state 5, so that a wheel does not slow it to a walk; the two
    // reason codes only tell the cases apart.
    if (unit.m_state == 5)
        unit.ChangeState(runReason, 5);
    else
        unit.ChangeState(walkReason, 0);
}

// Sets the reversed mark on the figures of one side. It starts at 1 because the lead figure is
// never marked, and it does not clear marks left by an earlier turn.
void MarkSide(CUnit& unit, const FormationDef& formation, char side) {
    for (int i = 1; i < FiguresInUse(unit); ++i)
        if (formation.SideLetter(i) == side)
            unit.m_men[static_cast<size_t>(i)].flags |= kManReversed;
}

// The last figure on the wheel's side; the lead figure when none is.
int PivotFigure(const CUnit& unit, const FormationDef& formation, bool left) {
    int pivot = 0;
    // The search runs on after a match, so the highest matching index wins. With matches at 3, 5
    // and 7 the pivot is 7.
    for (int i = 1; i < FiguresInUse(unit); ++i)
        if (formation.SlotDirection(i) == (left ? 'L' : 'R'))
            pivot = i;
    return pivot;
}

// Carries out a forced move at once on the unit itself; point2 holds the facing to take up, not a
// second place.
void MoveDirTo(CUnit& unit, FixedVec2 point, FixedVec2 facing) {
    GameCommand command = FreshGameCommand();
    command.code = order::kMoveDir;
    command.unitId = unit.m_id;
    command.flags = order::kFlagForced;
    command.point = point;
    command.point2 = facing;
    unit.ExecuteCommand(command);
}

// The anchor pose of a figure's slot during an about face.
FixedPose AboutFaceAnchor(const CUnit& unit, const FormationDef& formation, int figure, int mirror,
                          const FixedPose& mirrorPose) {
    // Figures hang on other figures' slots, so the answer depends on how far AboutFace has come.
    // Slot 0 is the destination, which already faces the new way. The mirror figure's pose comes
    // from the caller, because the loop does not write it to his record. An index beyond the men
    // falls back to the destination.
    const int anchor = formation.AnchorSlot(figure);
    if (anchor == 0)
        return unit.m_destination;
    if (anchor == mirror)
        return mirrorPose;
    if (anchor < static_cast<int>(unit.m_men.size()))
        return unit.m_men[static_cast<size_t>(anchor)].pose;
    return unit.m_destination;
}

} // namespace

void CUnit::Wheel(bool left, FixedPos degrees) {
    const FormationDef* formation = WheelFormation(*this);
    if (!formation)
        return;
    // Read before TurnState, since the marks depend on how the lead figure stood before the state
    // changed.
    const bool formed = m_men[0].state == 1;
    // An active unit may still have a destination further on; moving it to the lead figure makes
    // the wheel turn about where the unit is now.
    if (IsActiveState())
        PlaceDestination(m_men[0].pose);
    FixedVec2::RotateDeg(m_destination.facing, WheelAngle(degrees), left);
    TurnState(*this, 1123, 1112);
    if (formed)
        MarkSide(*this, *formation, left ? 'L' : 'R');
}

// Swings the lead figure about the end figure of one side. The side of the pivot (left) and the
// sense of the turn (turnLeft) are separate, so a unit can also wheel with the two opposed. Unlike
// Wheel, it moves the lead's pose at once and leaves the other figures' poses alone.
void CUnit::WheelInPlace(bool left, bool turnLeft, FixedPos degrees) {
    const bool standing = (m_state >= 1 && m_state <= 4) || m_state == 7 || m_state == 8;
    const FormationDef* formation = standing ? WheelFormation(*this) : nullptr;
    if (!formation)
        return;
    const FixedPos angle = WheelAngle(degrees);
    ManRecord& lead = m_men[0];
    const FixedVec2 pivot =
        m_men[static_cast<size_t>(PivotFigure(*this, *formation, left))].pose.position;
    // Direction and length are kept apart so that the turn cannot change the distance: a lead 40
    // units from the pivot is still 40 units away afterwards. When the pivot is the lead himself
    // the reach is zero, and just the facing changes.
    FixedVec2 arm = DirectionTo(pivot, lead.pose.position);
    const FixedPos reach = FixedVec2::Distance(pivot, lead.pose.position);
    FixedVec2::RotateDeg(arm, angle, turnLeft);
    FixedPose pose = m_destination;
    pose.position = pivot + FixedVec2::Scaled(arm, reach);
    FixedVec2::RotateDeg(pose.facing, angle, turnLeft);
    lead.pose = pose;
    PlaceDestination(pose);
    TurnState(*this, 1123, 1112);
    // With pivot side and turn opposed, the whole unit behind the lead gets the reversed mark, not
    // one side as in Wheel.
    if (left != turnLeft)
        for (int i = 1; i < FiguresInUse(*this); ++i)
            m_men[static_cast<size_t>(i)].flags |= kManReversed;
}

void CUnit::WheelTo(const GameCommand& command) {
    const FormationDef* formation = WheelFormation(*this);
    if (!formation)
        return;
    // For this order the point is a direction, not a place on the map, hence the normalising.
    FixedVec2 facing = command.point;
    FixedVec2::Normalize(facing);
    // Facing alone is changed here, with no change of state, no marks and no move of the
    // destination.
    if (command.flags & order::kFlagFacingOnly) {
        m_destination.facing = facing;
        return;
    }
    const bool formed = m_men[0].state == 1;
    if (IsActiveState())
        PlaceDestination(m_men[0].pose);
    m_destination.facing = facing;
    TurnState(*this, 1124, 1113);
    if (!formed)
        return;
    // The side comes from the sign of the change in x, and from y only when x is unchanged. From
    // facing (0, 1) to (1, 0) the change is (1, -1), so 'R' is marked; to (-1, 0) it is (-1, -1),
    // so 'L'. No change at all counts as 'R'.
    const FixedVec2 turn = facing - m_men[0].pose.facing;
    const bool negative = turn.x.raw < 0 || (turn.x.raw == 0 && turn.y.raw < 0);
    MarkSide(*this, *formation, negative ? 'L' : 'R');
}

// Turns the unit round by making the spot of one figure, the mirror, the new place of the lead,
// then laying out the other slots from there with the opposite facing.
void CUnit::AboutFace() {
    const FormationDef* formation = EffectiveFormation();
    if ((m_state != 1 && m_state != 4) || !formation || formation->aboutFaceFigure < 1)
        return;
    // The table counts figures from 1 and uses values below 1 for "no about face"; an entry of 5
    // means index 4.
    const int mirror = formation->aboutFaceFigure - 1;
    if (mirror >= FiguresInUse(*this))
        return;
    const ManRecord& mirrorMan = m_men[static_cast<size_t>(mirror)];
    // The mirror man's spot becomes the destination, so ground where nobody may stand there calls
    // off the whole turn before anything has changed.
    if (TerrainAt(mirrorMan.pose.position, TheMap).flags & kBrushNoStanding)
        return;
    SetDestinationPlacement(FixedPose{mirrorMan.pose.position, -m_men[0].pose.facing});
    m_destination.facing = -m_men[0].pose.facing;
    ChangeState(117, 0);
    // Holds the old pose until the loop reaches the mirror figure and his new slot after that, so
    // figures with a higher index anchor on the new one.
    FixedPose mirrorPose = mirrorMan.pose;
    // The rising order matters: a slot anchored on a lower index finds that figure already in its
    // new pose.
    for (int i = 1; i < FiguresInUse(*this); ++i) {
        const FixedPose anchor = AboutFaceAnchor(*this, *formation, i, mirror, mirrorPose);
        const FixedPose slot{formation->SlotPosition(i, anchor, FixedPos{}, FixedPos{}, MapSize),
                             m_destination.facing};
        // His slot is worked out for the figures anchored on it, but his own pose, marks and state
        // are left as they are.
        if (i == mirror) {
            mirrorPose = slot;
            continue;
        }
        ManRecord& man = m_men[static_cast<size_t>(i)];
        man.pose = slot;
        man.flags &= static_cast<uint8_t>(~kManReversed);
        if (man.state != 1)
            SetFigureState(7119, 1, i, false, false);
    }
}

void CUnit::FlankMarch(int code, int yards) {
    // A moving unit refuses the order unless it is already on a flank march, in which case a
    // further one may replace it.
    if (IsMoving(false) && !(m_unitFlags & kUnitFlankMarch))
        return;
    const FixedPos distance = YardsToUnits(yards != 0 ? yards : kFlankYards);
    // Measured from the destination rather than from the lead figure, so an order given during a
    // flank march builds on where that march was to end.
    const FixedPose& from = m_destination;
    FixedVec2 point;
    if (code == order::kRightFlank)
        point = FixedPose::PointRight(from, distance);
    else if (code == order::kLeftFlank)
        point = FixedPose::PointLeft(from, distance);
    else if (code == order::kRightOblique)
        point = PointObliqueRight(from, distance);
    else
        point = PointObliqueLeft(from, distance);
    MoveDirTo(*this, point, from.facing);
    // This is the mark that lets the next flank order through while the unit is still moving.
    m_unitFlags |= kUnitFlankMarch;
}

void CUnit::ToggleCover() {
    const FormationDef* formation = EffectiveFormation();
    if (BranchType() != kBranchInfantry || IsCommander() || (formation && formation->noLyingDown))
        return;
    // The passing marks go; the unit's fate and its place in the brigade's
    // lists stay.
    m_unitFlags &= kKeptByCover;
    // States 1 and 8 change places; in other states nothing happens beyond the trimming of the
    // flags above.
    if (m_state == 1)
        ChangeState(109, 8);
    else if (m_state == 8)
        ChangeState(110, 1);
}

// Sends the unit to the nearest wagon its commander can find. Without a brigade commander, without
// a wagon, or with the wagon within 40 yards, nothing is ordered.
void CUnit::GoResupply(bool forced) {
    auto* hq = dynamic_cast<CUnitBrig*>(m_superior);
    FixedPos distanceSq;
    const CUnit* wagon =
        hq ? CUnitBrig::FindNearestSupport(*hq, kWagonBranch, Location(), distanceSq) : nullptr;
    const FixedPos reach = YardsToUnits(kResupplyYards);
    // Both sides are squared distances, which saves a root. The test on wagon comes first because
    // distanceSq means nothing without one.
    if (!wagon || !(distanceSq > FixedSquare(reach)))
        return;
    GameCommand command = FreshGameCommand();
    command.code = order::kMoveTo;
    command.unitId = m_id;
    command.flags = forced ? order::kFlagForced : 0;
    command.point = wagon->Location();
    ExecuteCommand(command);
    // Changes to the second formation of the class, index 1, so a class with a single formation
    // keeps the one it has.
    if (m_classType && m_classType->formations.size() > 1)
        IssueCommand(order::kForm, m_classType->formations[1], false);
    // m_superior needs no test here: a wagon was found, so the cast to the commander succeeded.
    // The unit runs unless its own and its commander's modifiers add up to less than zero.
    if (OwnModifierSum(kResupplyColumn) + m_superior->OwnModifierSum(kResupplyColumn) >= 0)
        IssueCommand(order::kRun, 0, false);
}
