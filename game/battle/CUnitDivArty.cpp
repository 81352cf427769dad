// The division's artillery points: candidate battery positions gathered in
// a box behind the play's target, filtered for reach and safety, and handed
// out one battery at a time, nearest good ground with most targets first.
#include "engine/core/CBench.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/HqClasses.h"
#include "game/units/ManoeuvreOps.h"

#include <algorithm>

namespace {

// Finds firing positions for the division's batteries. Gathering fills m_artyPoints and filters it
// at once; each request then scores the points still free for one battery and hands out the best.
// The taken flag links the steps: the filter rebuilds it, and a granted point sets it on itself
// and its neighbours. A later re-evaluation filters again, at most once per interval, before it
// asks for a point.
constexpr int kBoxDepthYards = 500;
constexpr int kFrontages = 3;
constexpr GameTick kFilterInterval = 216000;
constexpr int kOwnGunsYards = 125;
constexpr int kArtyTooCloseYards = 300;
constexpr int kReachYards = 1600;
constexpr int32_t kDistanceWeight = 200;
constexpr int32_t kValueWeight = 50;
const FixedPos kNotAllowed = FixedPos::FromInt(-1);

// A battery at the top of attribute 5 takes only the boldest points, one at
// 0 only the safest; below half no bold point, above half no safe one.
bool KindAllowed(int32_t kind, int level, int top) {
    const int half = top / 2;
    return !((level < half && kind == 2) || (level > half && kind == 0) ||
             (level == top && kind != 2) || (level == 0 && kind != 0));
}

// Deployed foot and horse do not count as targets for the guns.
bool CountsAsTarget(const CUnit& unit) {
    const int branch = unit.BranchType();
    return !((branch == kBranchInfantry || branch == kBranchCavalry) && unit.IsDeployed());
}

void ScorePoint(ArtyPoint& point, FixedVec2 from, FixedPos tooCloseSq, FixedPos reachSq,
                NearUnitList& targets) {
    // The list is walked again for every point, so its cursor must go back to the start first.
    targets.ResetCursor();
    CUnit* unit = nullptr;
    FixedPos listed;
    while (targets.Next(unit, listed)) {
        const FixedPos d = FixedVec2::DistanceSq(from, unit->Location());
        // One unit this close rules the point out, whatever its branch or deployment. The count is
        // left partial, which does no harm because taken points are never scored.
        if (d < tooCloseSq) {
            point.taken = 1;
            return;
        }
        if (d <= reachSq && CountsAsTarget(*unit))
            ++point.targets;
    }
}

// Nearest, highest and richest in targets. A term whose divisor is 0 (one
// distance only, no valued point) adds nothing.
FixedPos Score(const ArtyPoint& point, FixedPos largest, FixedPos spread, FixedPos topValue) {
    // The nearest point earns 200, the farthest 0, and the most valuable 50. Three targets at the
    // nearest point with half the top value give 3 + 200 + 25 = 228. Distances are squared, so the
    // scale between the ends is not linear in yards.
    FixedPos score = FixedPos::FromInt(point.targets);
    if (spread.raw != 0)
        score += FixedDiv(FixedPos::MulInt(largest - point.score, kDistanceWeight), spread);
    if (topValue.raw != 0)
        score += FixedDiv(FixedPos::MulInt(point.value, kValueWeight), topValue);
    return score;
}

} // namespace

void CUnitDiv::GatherArtyPoints(FixedVec2 target, FixedVec2 facing, FixedPos frontage) {
    const FixedPos depth = YardsToUnits(kBoxDepthYards);
    // Three frontages to either side make the box six frontages wide; it runs from 500 to 1000
    // yards behind the target.
    const FixedPos side = FixedPos::MulInt(frontage, kFrontages);
    const FixedVec2 p1 = FixedPose::PointBehind({target, facing}, depth);
    const FixedVec2 p2 = FixedPose::PointBehind({p1, facing}, depth);
    const FixedVec2 corners[4] = {
        FixedPose::PointLeft({p1, facing}, side), FixedPose::PointRight({p1, facing}, side),
        FixedPose::PointLeft({p2, facing}, side), FixedPose::PointRight({p2, facing}, side)};
    // A time of 0 lifts the interval check, so the new points are filtered now and do not wait for
    // the old timer.
    m_lastArtyFilterTime = 0;
    GatherArtyPts(m_artyPoints, corners, facing);
    NearUnitList targets;
    CollectTargets(targets);
    FilterArty(targets, false);
}

void CUnitDiv::FilterArty(NearUnitList& targets, bool checkOwnArtillery) {
    CBench bench("FilterArty,All");
    if ((m_lastArtyFilterTime > 0 && CurrentGameTime - m_lastArtyFilterTime < kFilterInterval) ||
        m_artillery.empty())
        return;
    m_lastArtyFilterTime = CurrentGameTime;
    const FixedPos ownSq = SquaredYards(kOwnGunsYards);
    const FixedPos tooCloseSq = SquaredYards(kArtyTooCloseYards);
    const FixedPos reachSq = SquaredYards(kReachYards);
    for (auto point = m_artyPoints.rbegin(); point != m_artyPoints.rend(); ++point) {
        point->targets = 0;
        // Each filter run frees points handed out earlier; only guns standing within 125 yards,
        // when checked, or the tests in ScorePoint take them again.
        point->taken = 0;
        const FixedVec2 at = point->pose.position;
        if (checkOwnArtillery) {
            for (const CUnit* guns : m_artillery) {
                if (FixedVec2::DistanceSq(at, guns->Location()) < ownSq)
                    point->taken = 1;
            }
        }
        ScorePoint(*point, at, tooCloseSq, reachSq, targets);
        // Free points therefore have at least one target, which GetArtyPt relies on when it reads
        // a score of 0 as unusable.
        if (point->targets == 0)
            point->taken = 1;
    }
}

bool CUnitDiv::GetArtyPt(CUnit& battery, FixedPose& out) {
    CBench bench("GetArtyPt,All");
    if (m_artyPoints.empty())
        return false;
    const int top = App.unitAttributes->LevelOf(kAttrStyle, kTopLevel);
    const int level = battery.AttributeLevel(kAttrStyle);
    const FixedVec2 from = battery.Location();
    FixedPos topValue;
    FixedPos largest;
    FixedPos smallest = kNotAllowed;
    for (ArtyPoint& point : m_artyPoints) {
        if (point.taken)
            continue;
        // The score field first holds the squared distance, with -1 for a kind this battery may
        // not use; the second loop replaces it with the real score. Both passes are needed because
        // the score depends on the extremes over all allowed points.
        point.score = kNotAllowed;
        if (!KindAllowed(point.kind, level, top))
            continue;
        point.score = FixedVec2::DistanceSq(from, point.pose.position);
        topValue = std::max(topValue, point.value);
        largest = std::max(largest, point.score);
        if (smallest == kNotAllowed || point.score < smallest)
            smallest = point.score;
    }
    const FixedPos spread = largest - smallest;
    ArtyPoint* best = nullptr;
    for (ArtyPoint& point : m_artyPoints) {
        // Taken is tested first because such points skipped the first loop and still carry an old
        // score.
        if (point.taken || point.score == kNotAllowed)
            point.score = FixedPos{};
        else
            point.score = Score(point, largest, spread, topValue);
        // On equal scores the earlier point stays.
        if (!best || point.score > best->score)
            best = &point;
    }
    if (!best || best->score.raw == 0)
        return false;
    out = best->pose;
    best->taken = 1;
    const FixedPos spacingSq = SquaredYards(kOwnGunsYards);
    // Neighbours within 125 yards go too, so the next battery is not placed on top of this one.
    for (ArtyPoint& point : m_artyPoints) {
        if (FixedVec2::DistanceSq(point.pose.position, best->pose.position) < spacingSq)
            point.taken = 1;
    }
    return true;
}

bool CUnitDiv::ReEvalArtyPt(CUnit& battery, FixedPose& out) {
    MpLog("%d,REEVALARTY,%d\n", CurrentGameTime, m_id);
    if (!m_play)
        return false;
    CBench bench("ReEvalArtyPt,All");
    NearUnitList targets;
    CollectTargets(targets);
    FilterArty(targets, true);
    return GetArtyPt(battery, out);
}
