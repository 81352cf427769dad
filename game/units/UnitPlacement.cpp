/*
 * Answers where a unit may stand, pass or turn, and gives the orders that follow from it. The spot
 * tests combine the map brush, forts, map objects and hex tiles; FindOpenSpotNear searches with
 * them, and ValidateRoute uses both to repair a route. Bearings to other units are measured from
 * the lead man and sorted, so that WidestGap can tell whether a unit is surrounded and which way
 * is open. WheelToward executes its orders at once, while MoveToBestGround queues its two
 * commands.
 */
#include "game/units/UnitPlacement.h"
#include "game/units/UnitForts.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/Forts.h"
#include "game/map/GroundHeight.h"
#include "game/units/CUnit.h"
#include "game/units/HqClasses.h"
#include "game/units/MarchGeometry.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kSpotStepYards = 75;
constexpr int kSpotRings = 3;
constexpr int kCornerYards = 300;
constexpr int kAboutFace = 12;
constexpr int kWheelMargin = 10;
constexpr int kSurroundGap = 100;
constexpr int kSurroundYards = 100;
constexpr int kRosterTag = 120;

FixedPos Degrees(int n) {
    return FixedPos::FromInt(n);
}

FixedPos Yards(int n) {
    return FixedPos::MulInt(UnitsPerYard, n);
}

// The first of the two points a unit can take, the nearer to it first (the
// first given on a tie).
bool TryPair(FixedVec2 a, FixedVec2 b, const CUnit& unit, FixedVec2& out) {
    const FixedVec2 at = unit.Location();
    if (FixedVec2::DistanceSq(b, at) < FixedVec2::DistanceSq(a, at))
        std::swap(a, b);
    for (const FixedVec2 p : {a, b}) {
        if (SpotIsFree(p, unit, false)) {
            out = p;
            return true;
        }
    }
    return false;
}

// Ascending bearings from the unit's lead to the listed units that pass.
template <class Pass> std::vector<FixedPos> Bearings(const CUnit& unit, FixedPos limit, Pass pass) {
    std::vector<FixedPos> bearings;
    const FixedPose lead = unit.m_men.empty() ? FixedPose{} : unit.m_men[0].pose;
    for (const auto& [id, distance] : unit.m_targets.entries) {
        const CUnit* other = TheUnitList.GetUnit(id);
        if (!other || distance > limit || !pass(*other))
            continue;
        const FixedPos b = FixedPose::AngleTo(lead, other->Location(), true);
        // Inserted in ascending order, because WidestGap subtracts neighbours. Equal bearings stay
        // in the list and make a gap of zero.
        bearings.insert(std::lower_bound(bearings.begin(), bearings.end(), b), b);
    }
    return bearings;
}

// The anchor bearing and width of the widest gap, the wrap-round gap first.
std::pair<FixedPos, FixedPos> WidestGap(const std::vector<FixedPos>& b) {
    // The list must not be empty; both callers put in a bearing of their own when no unit passes.
    // For 30, 90 and 200 the wrap-round gap is 360 + 30 - 200 = 190, wider than 60 and 110, so the
    // result is {200, 190}.
    FixedPos anchor = b.back();
    FixedPos best = Degrees(360) + b.front() - b.back();
    for (size_t i = 1; i < b.size(); ++i) {
        const FixedPos gap = b[i] - b[i - 1];
        if (gap > best) {
            best = gap;
            anchor = b[i - 1];
        }
    }
    return {anchor, best};
}

// The point the commander's division hands the battery (filtered again
// first when asked); false when it has none.
bool DivisionArtyPoint(CUnit& unit, bool reEvaluate, FixedPose& pose) {
    auto* division = dynamic_cast<CUnitDiv*>(unit.m_superior);
    if (!division)
        return false;
    return reEvaluate ? division->ReEvalArtyPt(unit, pose) : division->GetArtyPt(unit, pose);
}

} // namespace

bool CellIsOpen(const MapBrush& brush) {
    return !(brush.flags & (kBrushNoStanding | kBrushWater));
}

bool CanEnterTile(FixedVec2 position, const CUnit& unit) {
    if (unit.BranchType() == kBranchCourier || !TheHex)
        return true;
    // States 10 and 12 are retreating and routed. A unit in them is tested against its previous
    // tiles instead of its present ones.
    const bool fleeing = unit.m_state == 10 || unit.m_state == 12;
    return TheHex->CanStandAt(position, unit.m_id, unit.m_key.levels[0],
                              fleeing ? unit.m_tilesPrev : unit.m_tiles);
}

// With `strict` the hex tiles are not asked: ValidateRoute passes true and makes that test itself.
// Without it a present unit skips them as well. On open ground a fort is settled by CanUseFort
// alone, before map objects and tiles are looked at.
bool SpotIsFree(FixedVec2 position, const CUnit& unit, bool strict) {
    const MapBrush& brush = TerrainAt(position, TheMap);
    if (!CellIsOpen(brush))
        return false;
    if (brush.IsFort())
        return CanUseFort(unit, brush);
    if (IsInsideMapObject(position))
        return false;
    return strict || unit.IsPresent() || CanEnterTile(position, unit);
}

bool CanStandAt(const FixedPose& pose, const CUnit& unit) {
    HexXY at;
    if (!TheHex || !TheHex->TileAt(pose.position, &at))
        return false;
    return TheHex->FootprintFree(at, unit.m_id, unit.m_key.levels[0], HexTileList{});
}

// Passing asks less than standing: a no-standing brush does not block here, but water does. A fort
// is decided first, so its brush never reaches the water test.
bool IsPassable(FixedVec2 position, const CUnit& unit) {
    const MapBrush& brush = TerrainAt(position, TheMap);
    if (brush.IsFort())
        return CanUseFort(unit, brush);
    if (IsInsideMapObject(position))
        return false;
    const bool free =
        !TheHex || TheHex->CanEnterFootprint(position, unit.m_id, unit.m_key.levels[0],
                                             unit.m_tiles, unit.IsCommander());
    return free && !(brush.flags & kBrushWater);
}

bool FindOpenSpotNear(const FixedPose& pose, const CUnit& unit, FixedVec2& out, bool aheadBehind) {
    FixedPose p = pose;
    if (FixedVec2::IsZero(p.facing))
        p.facing = FixedVec2::FromInts(0, 1);
    // The sides of a ring are tried before its front and rear, even if those lie nearer to the
    // unit. With `aheadBehind` false the search ends after the first ring's sides. On failure
    // `out` is left untouched.
    for (int i = 1; i <= kSpotRings; ++i) {
        const FixedPos d = Yards(i * kSpotStepYards);
        if (TryPair(FixedPose::PointLeft(p, d), FixedPose::PointRight(p, d), unit, out))
            return true;
        if (!aheadBehind)
            return false;
        if (TryPair(FixedPose::PointAhead(p, d), FixedPose::PointBehind(p, d), unit, out))
            return true;
    }
    return false;
}

// The destination is moved, but way points are dropped. If none of the 3 x 4 = 12 spots is free,
// the destination stays where it was.
void ValidateRoute(CUnit& unit) {
    const auto blocked = [&unit](FixedVec2 p) {
        return !SpotIsFree(p, unit, true) || (!unit.IsPresent() && !CanEnterTile(p, unit));
    };
    if (blocked(unit.Destination().position)) {
        FixedPose pose = unit.OwnDestination();
        FixedVec2 out;
        if (FindOpenSpotNear(pose, unit, out, true)) {
            pose.position = out;
            unit.PlaceDestination(pose, false);
        }
    }
    std::erase_if(unit.m_waypoints, blocked);
}

bool WheelToward(CUnit& unit, const CUnit& target) {
    if (unit.m_flags & kWorkHoldingFort)
        return true;
    if (unit.m_men.empty())
        return false;
    // Bearings grow to the left: 270 means a wheel right by 360 - 270 = 90.
    FixedPos a = FixedPose::AngleTo(unit.m_men[0].pose, target.Location(), true);
    if (a > Degrees(135) && a < Degrees(225) && unit.CanAboutFace()) {
        GameCommand about = FreshGameCommand();
        about.code = kAboutFace;
        about.unitId = unit.m_id;
        unit.ExecuteCommand(about);
        // The stored bearing is turned by half a circle to match the new facing: a target at 150
        // becomes 330, which leaves a wheel right of 30.
        a = a < Degrees(180) ? a + Degrees(180) : a - Degrees(180);
    }
    GameCommand wheel = FreshGameCommand();
    wheel.unitId = unit.m_id;
    wheel.code = a > Degrees(180) ? CmdWheelRight : CmdWheelLeft;
    wheel.amount = a > Degrees(180) ? Degrees(360) - a : a;
    if (a <= Degrees(kWheelMargin) || a >= Degrees(360 - kWheelMargin))
        return false;
    unit.ExecuteCommand(wheel);
    return true;
}

int CompassQuarter(const FixedPose* pose, const CUnit& unit) {
    FixedPose anchor = unit.FormationAnchor();
    if (!unit.m_men.empty() && (unit.m_men[0].flags & kManReversed))
        anchor.facing = -anchor.facing;
    const FixedVec2 point =
        pose ? pose->position : FixedPose::PointAhead(anchor, FixedPos::FromInt(100));
    // Measured against a fixed westward facing, not the unit's own: quarter 0 centres on west and
    // 2 on east. A bearing of 44 gives 0, 45 gives 1, 225 gives 3 and 315 gives 0 again.
    const FixedPose west{anchor.position, FixedVec2::FromInts(-1, 0)};
    const FixedPos a = FixedPose::AngleTo(west, point, false);
    if (a < Degrees(45) || a >= Degrees(315))
        return 0;
    return a < Degrees(135) ? 1 : a < Degrees(225) ? 2 : 3;
}

// A unit with a support or leader bonus never counts as surrounded. Otherwise the widest gap must
// be under 100 degrees: units at 0, 90, 180 and 270 leave 90 and surround it, while three units
// cannot, since one of their gaps is at least 120.
bool CUnit::IsSurrounded() const {
    if (m_supportBonus > 0 || m_leaderBonus > 0)
        return false;
    std::vector<FixedPos> bearings = Bearings(*this, Yards(kSurroundYards),
                                              [](const CUnit& other) { return other.IsPresent(); });
    if (bearings.empty())
        bearings.push_back(FixedPos::FromInt(1));
    return WidestGap(bearings).second < Degrees(kSurroundGap);
}

FixedPos EscapeBearing(const CUnit& unit, FixedPos limit, bool& surrounded) {
    surrounded = false;
    // The campaign map skips this test. Elsewhere a surrounded unit gets bearing 0, which is also
    // a possible direction, so callers must look at `surrounded`.
    if (!IsCampaignMap) {
        surrounded = unit.IsSurrounded();
        if (surrounded)
            return FixedPos{};
    }
    std::vector<FixedPos> bearings = Bearings(unit, limit, [](const CUnit&) { return true; });
    if (bearings.empty())
        bearings.push_back(FixedPos{});
    FixedPos answer;
    if (bearings.size() == 1) {
        answer = bearings[0] + Degrees(180);
    } else {
        const auto [anchor, gap] = WidestGap(bearings);
        // Half the widest gap past its anchor: bearings 300 and 350 leave 310 from 350 round to
        // 300, so 350 + 155 = 505, brought back to 145 below.
        answer = anchor + FixedPos::DivInt(gap, 2);
    }
    if (answer >= Degrees(360))
        answer -= Degrees(360);
    return answer;
}

void NextMapCorner(const CUnit& unit, FixedVec2& target, bool force) {
    const FixedPos size = FixedPos::FromInt(MapSize);
    const FixedPos half = FixedPos::FromInt(MapSize / 2);
    const FixedPos low = Yards(kCornerYards);
    const FixedPos high = size - low;
    const FixedVec2 at = unit.Location();
    int quarter = at.x <= half ? (at.y <= half ? 1 : 3) : (at.y <= half ? 2 : 4);
    const auto edge = [&](FixedPos v) { return v == low || v == high; };
    // A target that is not yet one of the corner points is kept unless `force` is set.
    if (!(edge(target.x) && edge(target.y)) && !force)
        return;
    // The order is 1, 2, 3, 4, 1, so the steps 2 to 3 and 4 to 1 change both coordinates. A unit
    // at low x and low y is in quarter 1 and is sent to high x and low y.
    quarter = quarter % 4 + 1;
    target = {quarter == 1 || quarter == 3 ? low : high, quarter <= 2 ? low : high};
}

bool MoveToBestGround(CUnit& unit, int32_t radius, bool reEvaluate) {
    GameCommand command = FreshGameCommand();
    command.code = CmdMoveDir;
    command.flags = CommandFlagPassDown | CommandFlagDirection;
    command.unitId = unit.m_id;
    MpLog("%d,MOVETOBESTGROUND,%d,%d\n", CurrentGameTime, radius, reEvaluate ? 1 : 0);
    FixedPose pose{unit.Location(), unit.Facing()};
    if (!DivisionArtyPoint(unit, reEvaluate, pose)) {
        // std::clamp needs a lower bound no greater than the upper, so a negative sample count is
        // raised to 0 first.
        const int32_t samples = std::max(TerrainSampleCount(), 0);
        if (!FindHighGroundNear(pose.position, std::clamp(radius, 0, samples)))
            return false;
    }
    command.point = pose.position;
    command.point2 = pose.facing;
    App.QueueCommands(1, &command);
    // The same command is reused, so the form order keeps the flags, unit and points of the move
    // queued before it. Its argument is the class's first formation, or -1 when there is none.
    command.code = CmdForm;
    const UnitClassType* type = unit.m_classType;
    command.arg = type && !type->formations.empty() ? type->formations[0] : -1;
    App.QueueCommands(1, &command);
    return true;
}

// The result is a squared distance. The two locations give the first value, so units without
// extremes still get an answer.
FixedPos NearestDistanceTo(const CUnit& a, const CUnit& b) {
    FixedPos best = FixedVec2::DistanceSq(a.Location(), b.Location());
    for (const FixedVec2& p : a.m_extremes)
        for (const FixedVec2& q : b.m_extremes)
            best = std::min(best, FixedVec2::DistanceSq(p, q));
    return best;
}

bool EnoughNearUnits(const CUnit& unit, FixedPos limitSq, int n) {
    int count = 0;
    for (const auto& [id, distance] : unit.m_friendsNear.entries) {
        const CUnit* other = TheUnitList.GetUnit(id);
        if (!other || distance >= limitSq || other->IsCommander())
            continue;
        const int branch = other->BranchType();
        if ((branch == kBranchInfantry || branch == kBranchArtillery) && ++count >= n)
            return true;
    }
    return false;
}

void TakeRosterName(CUnit& unit) {
    const auto& roster = ReplacementRoster;
    if (roster.empty())
        return;
    // Keys beyond the roster take its last entry: side 7 in a roster of 3 uses index 2. Side 0
    // gets no name.
    const size_t side = std::min<size_t>(unit.m_key.levels[0], roster.size() - 1);
    if (side == 0 || roster[side].empty())
        return;
    const auto& armies = roster[side];
    const auto& names = armies[std::min<size_t>(unit.m_key.levels[1], armies.size() - 1)];
    if (names.empty())
        return;
    // Drawn after the early returns, so a unit without a name list uses up no random number.
    const int pick = LoggedRand(0, static_cast<int>(names.size()) - 1, kRosterTag);
    unit.m_name = names[static_cast<size_t>(pick)].substr(0, kUnitNameSize - 1);
}
