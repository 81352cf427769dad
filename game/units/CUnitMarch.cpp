// The march: the speed of a step, and the step that carries the lead figure
// to its next way point or destination and every other figure to its slot
// in the formation around it, ending formed when all stand in place.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/Forts.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/MarchGeometry.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

namespace {

constexpr FixedPos kSpeedFloor = FixedPos::FromRaw(-214748364);
// Compared with squared distances, so it means one map unit. The near limit below works the same
// way: 22500 is 150 units squared.
constexpr int kWayPointReach = 1;
constexpr int kNearDestinationSq = 22500;
constexpr int kMinimumSpeed = 10;
constexpr int kMovementFormation = 1;
constexpr int kBlockedTicks = 1080;
constexpr int kBlockedAheadYards = 20;

bool InFireCycle(uint8_t state) {
    return state >= 2 && state <= 4;
}

// What one tick of the march carries from figure to figure.
struct MarchTick {
    FixedPos walk;
    FixedPos run;
    FixedPose base;
    bool near = false;
    bool leadFormed = false;
    bool leadArrivedNow = false;
    bool onFort = false;
    // Starts true and is cleared by whatever still moves, fires or is held up; if it survives all
    // figures, the unit is formed.
    bool allArrived = true;
    bool blocked = false;
    bool flank = false;
    std::array<FixedVec2, 4> footprint{};
    // The slot pose of each figure handled so far. Later figures hang from these, so an anchor
    // must come before the figures that use it.
    std::array<FixedPose, kMaxFigureSlots> poses{};
};

} // namespace

// Gives the distance covered in the given ticks, not a speed: (speed + speed * modifier) * ticks /
// 360. Speed 100 with a modifier of -0.25 over 36 ticks gives 7.5.
FixedPos CUnit::MoveSpeed(FixedPos& out, FixedPos speed, int ticks, int ignoreTerrain) {
    FixedPos m;
    bool impassable = false;
    if (!ignoreTerrain && Location() != m_destination.position && m_state != 12) {
        const MapBrush* brush = m_cell ? m_cell : BrushUnder();
        const FixedPos terrain = brush ? MapBrush::SpeedMod(*brush) : FixedPos{};
        // A terrain modifier of -1 or less takes away the whole speed. The modifier floor below is
        // then not applied.
        impassable = terrain <= FixedPos::FromInt(-1);
        const FormationDef* formation = EffectiveFormation();
        m = terrain + (formation ? formation->speedModifier : FixedPos{});
        if (!IsCommander() && BranchType() != kBranchCourier && (m_state == 5 || m_state == 6)) {
            // The sum is in percent, so 20 adds 0.2 to the modifier. For artillery in limber state
            // 0 a negative sum is dropped.
            int32_t column = App.unitAttributes->ModifierSum(27, m_attrLevel.data());
            if (IsArtillery() && LimberState() == 0 && column < 0)
                column = 0;
            m += FixedPos::DivInt(FixedPos::FromInt(column), 100);
        }
    }
    if (!impassable && m < kSpeedFloor)
        m = kSpeedFloor;
    FixedPos result = speed + FixedMul(speed, m);
    // The minimum holds for 360 ticks and is applied before scaling, doubling and quartering, so
    // the final step can still come out smaller for a column waiting behind others.
    if (!IsCampaignMap && result < FixedPos::FromInt(kMinimumSpeed))
        result = FixedPos::FromInt(kMinimumSpeed);
    result = FixedPos::DivInt(FixedPos::MulInt(result, ticks), 360);
    if (m_state == 12)
        result = FixedPos::MulInt(result, 2);
    auto* superior = dynamic_cast<CUnitBrig*>(m_superior);
    // Quarter speed applies only while way points remain and the superior reports the front as not
    // clear; detached units are exempt.
    if (!m_waypoints.empty() && superior && !(m_unitFlags & kUnitDetached) &&
        !superior->CheckFrontClear(this))
        result = FixedPos::DivInt(result, 4);
    out = result;
    return out;
}

// Returns true only when the old facing has been stored as the destination's facing. Even when it
// returns false, the lead figure of an infantry unit may already have been turned toward the
// target.
bool CUnit::FlankDecision(FixedVec2 target, bool again) {
    if (BranchType() != kBranchInfantry || m_men.empty())
        return false;
    ManRecord& lead = m_men[0];
    const FixedVec2 previous = lead.pose.facing;
    if (target != lead.pose.position)
        lead.pose.facing = DirectionTo(lead.pose.position, target);
    if (m_state != 0 || lead.pose.position == m_destination.position)
        return false;
    const bool destinationFaces = !FixedVec2::IsZero(m_destination.facing);
    if (!again && destinationFaces)
        return false;
    const double angle = FixedPos::ToDouble(BearingTo(previous, lead.pose.position, target));
    const bool alert = !m_enemiesSeen.entries.empty() || (m_unitFlags & kUnitFireBlocked);
    // The angle runs from the old facing to the target. At 60 degrees an alert unit keeps its
    // front and marches by the flank, while one that is not alert does neither; at 200 the figures
    // countermarch.
    if (alert && ((angle > 22.5 && angle < 92) || (angle > 268 && angle < 337.5)))
        m_unitFlags |= kUnitFlankMarch;
    else if (angle > 92 && angle < 268)
        CountermarchFigures();
    if ((m_unitFlags & kUnitFlankMarch) && !destinationFaces) {
        // Keeping the old facing as the destination's lets the unit move sideways without turning
        // its front away.
        m_destination.facing = previous;
        return true;
    }
    return false;
}

void CUnit::CountermarchFigures() {
    if (IsCommander())
        return;
    const int branch = BranchType();
    const FormationDef* formation = EffectiveFormation();
    if ((branch != kBranchInfantry && branch != kBranchCavalry) || !formation)
        return;
    const int inUse = std::min<int>(m_figureCount, static_cast<int>(m_men.size()));
    for (int i = 0; i < inUse; ++i) {
        const int partner = formation->slots[static_cast<size_t>(formation->Wrap(i))].partnerSlot;
        // Where two slots name each other as partners, the pair is swapped only at the lower
        // index; a second swap would undo the first. For 3 and 8 the swap happens at 3 and is
        // skipped at 8.
        if (partner <= i || partner >= inUse)
            continue;
        ManRecord& a = m_men[static_cast<size_t>(i)];
        ManRecord& b = m_men[static_cast<size_t>(partner)];
        if (a.men > 0 && b.men > 0)
            std::swap(a.pose, b.pose);
    }
}

namespace {

FixedPos ClassSpeed(const CUnit& unit, size_t which) {
    return unit.m_classType ? unit.m_classType->speeds[which] : FixedPos{};
}

bool IsMovementFormation(const CUnit& unit, const FormationDef* formation) {
    const UnitClassType* type = unit.m_classType;
    return formation && type && type->formations.size() > kMovementFormation &&
           type->formations[kMovementFormation] == formation->id;
}

// Lead figure: to the next way point, or onto the destination.
void MarchLead(CUnit& unit, MarchTick& tick) {
    ManRecord& lead = unit.m_men[0];
    const FixedPos reach = FixedPos::FromInt(kWayPointReach);
    // Several way points may be passed in one tick. Each new leg drops the flank march and decides
    // it afresh from the new direction.
    while (!unit.m_waypoints.empty() &&
           FixedVec2::DistanceSq(lead.pose.position, unit.m_waypoints.front()) < reach) {
        unit.m_waypoints.erase(unit.m_waypoints.begin());
        unit.m_unitFlags &= static_cast<uint8_t>(~kUnitFlankMarch);
        unit.FlankDecision(unit.m_waypoints.empty() ? unit.m_destination.position
                                                    : unit.m_waypoints.front(),
                           true);
    }
    const FixedVec2 target =
        unit.m_waypoints.empty() ? unit.m_destination.position : unit.m_waypoints.front();
    tick.near = unit.m_waypoints.empty() && FixedVec2::DistanceSq(lead.pose.position, target) <
                                                FixedPos::FromInt(kNearDestinationSq);
    // Kept from before the turn toward the target, because the arrival below measures how far the
    // front swings round.
    const FixedVec2 oldFacing = lead.pose.facing;
    if (lead.pose.position != target)
        lead.pose.facing = DirectionTo(lead.pose.position, target);
    if (FixedVec2::DistanceSq(lead.pose.position, target) < reach && unit.m_waypoints.empty()) {
        tick.leadArrivedNow = lead.state != 1;
        lead.pose = unit.m_destination;
        lead.flags &= static_cast<uint8_t>(~kManReversed);
        lead.state = 1;
        if (unit.m_state == 9)
            lead.flags |= kManReversed;
        const double turn = FixedPos::ToDouble(BearingTo(
            oldFacing, lead.pose.position, lead.pose.position + unit.m_destination.facing));
        // After the snap the lead already has the destination's facing, so the next tick measures
        // no turn and the figures are not swapped back.
        if (turn > 92 && turn < 268)
            unit.CountermarchFigures();
        tick.onFort = TerrainAt(unit.m_destination.position, TheMap).IsFort();
        CUnit::ResetFootprintBox(tick.footprint);
    } else {
        const FixedPos distance = FixedVec2::Distance(lead.pose.position, target);
        // Capped at the remaining distance so that the lead cannot overshoot its target.
        const FixedPos step = std::min(unit.m_state == 5 ? tick.run : tick.walk, distance);
        if (step > FixedPos{})
            unit.StepFigure(0, nullptr, nullptr, step);
        tick.allArrived = false;
    }
    tick.leadFormed = lead.state == 1;
}

FixedPos BaseStep(const MarchTick& tick, const ManRecord& figure, FixedPos previous,
                  MarchTick& out) {
    switch (figure.state) {
    case 0:
        return tick.walk;
    case 5:
    case 9:
    case 11:
        return tick.run;
    case 8:
        out.allArrived = false;
        return FixedPos{};
    default:
        // Other states inherit the step of the figure before. If figure 4 is in state 8 and yields
        // 0, figure 5 in state 2 gets 0 as well, while figure 6 in state 0 is back at the walk.
        return previous;
    }
}

// The slot of figure i and whether the figure holds its place this tick.
bool FigureTarget(CUnit& unit, const FormationDef& formation, int i, MarchTick& tick,
                  FixedPose& target, FixedPos& step, bool& arcStep) {
    ManRecord& figure = unit.m_men[static_cast<size_t>(i)];
    const int anchor = formation.AnchorSlot(i);
    const FixedPose& anchorPose = tick.poses[static_cast<size_t>(anchor)];
    const FormationSlot& slot = formation.slots[static_cast<size_t>(formation.Wrap(i))];
    // Once the lead stands on a fort, the others stay where they are and take no slots.
    if (tick.onFort && tick.leadFormed) {
        target = figure.pose;
        return true;
    }
    target.position = formation.SlotPosition(i, anchorPose, {}, {}, MapSize);
    if (tick.leadFormed || (tick.near && !slot.snapSlot)) {
        target.facing = tick.base.facing;
        // In units of five or more figures, slots hung directly from the lead do not widen the
        // footprint; in smaller units and for commanders every slot does.
        if (anchor != 0 || unit.m_figureCount < 5 || unit.IsCommander())
            CUnit::UpdateExtremes(tick.footprint, target.position);
        // A figure in the middle of firing is not moved, and it keeps the unit from counting as
        // formed until it is done.
        if (InFireCycle(figure.state) && figure.men > 0) {
            tick.allArrived = false;
            return true;
        }
        return false;
    }
    target.facing = tick.flank ? unit.m_destination.facing : tick.base.facing;
    if (figure.state == 1)
        return true;
    const ManRecord& leader = unit.m_men[static_cast<size_t>(anchor)];
    if (slot.direction == 'B' && leader.state != 1 && !tick.flank) {
        const FixedPos arc = CUnit::WheelArcPoint(figure.pose.position, leader.pose.position,
                                                  target.position, formation.DepthOffset(i));
        // The figure may go no further than the arc toward its slot allows. The flag stops
        // MarchFigure from adding its catch-up bonus on top of that limit.
        step = std::clamp(arc, FixedPos{}, step);
        arcStep = true;
    }
    return false;
}

FixedVec2 TurnedRight(FixedVec2 facing, int angle) {
    if (angle > 0)
        FixedVec2::RotateDeg(facing, FixedPos::FromInt(angle), false);
    return facing;
}

void MarchFigure(CUnit& unit, const FormationDef& formation, int i, MarchTick& tick,
                 FixedPos& baseStep) {
    ManRecord& figure = unit.m_men[static_cast<size_t>(i)];
    baseStep = BaseStep(tick, figure, baseStep, tick);
    FixedPos step = baseStep;
    bool arcStep = false;
    FixedPose target;
    const bool holds = FigureTarget(unit, formation, i, tick, target, step, arcStep);
    // Recorded before any return, because later figures may use this one as their anchor.
    tick.poses[static_cast<size_t>(i)] = target;
    if (holds)
        return;
    const FormationSlot& slot = formation.slots[static_cast<size_t>(formation.Wrap(i))];
    const int anchor = formation.AnchorSlot(i);
    // Empty figures and snap slots are placed straight onto their target without marching, so they
    // never delay the arrival.
    if (figure.men <= 0 || slot.snapSlot) {
        figure.pose = target;
        return;
    }
    const FixedPos distance = FixedVec2::Distance(figure.pose.position, target.position);
    const FixedPos one = FixedPos::FromInt(1);
    // Closer than one unit, the anchor's facing is used instead of a direction taken from so short
    // a gap.
    figure.pose.facing = distance >= one ? DirectionTo(figure.pose.position, target.position)
                                         : tick.poses[static_cast<size_t>(anchor)].facing;
    if (distance < one && tick.leadFormed) {
        figure.flags &= static_cast<uint8_t>(~kManReversed);
        figure.state = 1;
        figure.pose.facing = TurnedRight(tick.base.facing, slot.angle);
        return;
    }
    // While the lead still marches, figures hurry to their places: a step of 4 becomes 6 when more
    // than 2 yards off, 4.8 when nearer. In the movement formation, or for 'A' slots, the gain is
    // only 5 percent, to 4.2.
    if (!tick.leadFormed && !IsMovementFormation(unit, &formation) && slot.direction != 'A')
        FixedMulDoubleInPlace(step, distance > FixedPos::MulInt(UnitsPerYard, 2) ? 1.5 : 1.2);
    else if (!tick.leadFormed && step < distance && !arcStep)
        FixedMulDoubleInPlace(step, 1.05);
    // When the lead is in place the rest close up at double step; the cap on distance below stops
    // them from running past their slots.
    if (tick.leadFormed)
        step = FixedPos::MulInt(step, figure.men > 0 ? 2 : 50);
    step = std::min(step, distance);
    if (unit.m_state == 0 && figure.state == 5)
        figure.state = 0;
    if (step > FixedPos{}) {
        tick.allArrived = false;
        // Blocking is reported only once the lead has formed, so an obstacle met earlier on the
        // way does not end the march.
        unit.StepFigure(i, &target, tick.leadFormed ? &tick.blocked : nullptr, step);
    }
    if (slot.direction == 'A')
        figure.pose.facing =
            TurnedRight(tick.poses[static_cast<size_t>(anchor)].facing, slot.angle);
}

} // namespace

// Returns true only when a march step was carried out. A unit that is crowded, holding a fort,
// unable to march or in a state other than 0 and 5 is left where it is.
bool CUnit::MoveStep(int ticks) {
    if (ticks <= 0 || m_men.empty())
        return false;
    if (!(m_flags & kWorkUncrowded) && !IsCommander() && TheHex &&
        TheHex->IsCrowded(Location(), m_id, m_key.levels[0], m_tiles))
        return false;
    MarchTick tick;
    MoveSpeed(tick.walk, ClassSpeed(*this, 0), ticks, false);
    MoveSpeed(tick.run, ClassSpeed(*this, 2), ticks, false);
    if (m_flags & kWorkHoldingFort)
        return false;
    if (m_state == 5 && !CanMarch()) {
        ChangeState(105, 0);
        return false;
    }
    if (m_state != 0 && m_state != 5)
        return false;
    ResetFootprintBox(tick.footprint);
    // The lead goes first: it can change the flank flag and its own pose, and both are read right
    // after for the base of the formation.
    MarchLead(*this, tick);
    tick.flank = (m_unitFlags & kUnitFlankMarch) != 0;
    // Within 150 units of the end the formation is laid out around the destination instead of the
    // moving lead, so the figures head for their final places early.
    tick.base = tick.near ? m_destination : m_men[0].pose;
    if (tick.flank)
        tick.base.facing = m_destination.facing;
    tick.poses[0] = tick.base;
    const FormationDef* formation = EffectiveFormation();
    const int inUse = std::min({static_cast<int>(m_figureCount), static_cast<int>(m_figureSlots),
                                static_cast<int>(m_men.size()), kMaxFigureSlots});
    FixedPos baseStep = m_state == 5 ? tick.run : tick.walk;
    for (int i = 1; formation && i < inUse; ++i)
        MarchFigure(*this, *formation, i, tick, baseStep);
    FixedVec2 quad[4] = {tick.footprint[0], tick.footprint[1], tick.footprint[2],
                         tick.footprint[3]};
    // The unit's own footprint is tested only when all have arrived, the box of slots only on the
    // tick the lead arrives. A failure on either, or a blocked figure, ends the march with a new
    // destination 20 yards ahead of the lead.
    if (tick.blocked || (tick.allArrived && !CheckFootprint(0)) ||
        (tick.leadArrivedNow && !CheckFootprintQuad(quad))) {
        m_blockedTicks = kBlockedTicks;
        const ManRecord& lead = m_men[0];
        FixedPose ahead = lead.pose;
        ahead.position =
            FixedPose::PointAhead(lead.pose, FixedPos::MulInt(UnitsPerYard, kBlockedAheadYards));
        SetDestinationPlacement(ahead);
        ChangeState(106, 0);
    } else if (tick.allArrived) {
        m_flags |= kWorkFormed;
        ChangeState(1081, 1);
        // MarchLead sets onFort only on arrival, so a unit that merely crosses a fort does not
        // enter it.
        if (tick.onFort && !(m_flags & kWorkHoldingFort))
            EnterFort();
    }
    return true;
}
