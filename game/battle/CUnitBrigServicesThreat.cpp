// Threats to a headquarters, for the AI plug-in: whether the commander must
// get away from a close enemy, the post behind his weakest unit, and the
// enemy the command should turn to.
#include "game/app/shared/CommandVocabulary.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/map/AiSmallOps.h"
#include "game/map/CHex.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitStates.h"
#include "game/units/UnitTypes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Moves a threatened commander out of danger and picks the enemy his command should turn to.
// WithdrawIfThreatened tests the closest target, then tries a post behind one of his units through
// TakePostBehind, and falls back on his superior, a safe place or a retreat. TakePostBehind
// searches nested headquarters recursively and then moves only the one that was asked. PickEnemy
// merges the subordinates' targets into m_targets, scores them by compass quarter and names an
// enemy only if the command should change its front.
constexpr int kCloseThreatYards = 40;
constexpr int kThreatYards = 200;
constexpr int kBrigadeLevel = 4;
constexpr int kDivisionLevel = 3;
constexpr int kWithdrawReason = 12278;
constexpr int kAttrPostRun = 13;
constexpr int kMinMorale = 3;
constexpr int kMinMen = 2;
constexpr int kQuarters = 4;
constexpr int64_t kFacedQuarterMargin = 2000;
constexpr double kPostShare = 0.9;

bool IsFrontTile(FixedVec2 at) {
    return TheHex && TheHex->IsFrontTile(at);
}

void MoveTo(CUnit& unit, FixedVec2 point) {
    GameCommand move = CommandFor(unit, CmdMoveTo, 0);
    move.point = point;
    unit.ExecuteCommand(move);
}

// Whether the target is close enough to the headquarters to drive it off.
bool ThreatenedBy(const CUnitBrig& hq, const CUnit& target) {
    // NearestDistanceTo gives a squared distance, hence the root before comparing with yards.
    const FixedPos d = FixedSqrt(NearestDistanceTo(hq, target));
    if (d < YardsToUnits(kCloseThreatYards))
        return true;
    const bool near = d < YardsToUnits(kThreatYards);
    const CUnit* friendNear = hq.m_friendsNear.ClosestUnit();
    FixedPos theirs;
    // Between 40 and 200 yards, a closest friend who has the target on his own list shields the
    // headquarters unless the headquarters is the nearer of the two.
    if (friendNear && friendNear->m_targets.DistanceTo(target, theirs))
        return near && d < theirs;
    return near;
}

// Whether X replaces Y as the unit to stand behind.
bool Replaces(const CUnit& x, const CUnit& y, bool preferDeployed) {
    const bool xDeployed = x.IsDeployed(), yDeployed = y.IsDeployed();
    const bool weaker = x.AttributeValue(kAttrMorale) < y.AttributeValue(kAttrMorale);
    // With the preference set, a deployed unit beats one that is not, and morale decides between
    // equals. Without it, a deployed choice gives way to the next candidate whatever its morale.
    if (preferDeployed)
        return (xDeployed && !yDeployed) || ((!yDeployed || xDeployed) && weaker);
    return yDeployed || weaker;
}

// The post R behind Y (ahead of a unit falling back), moved aside off a
// front tile; none off the map or on the front.
std::optional<FixedVec2> PostBehind(const CUnit& y, FixedPos r) {
    const FixedPose anchor = y.FormationAnchor();
    FixedPos distance = r;
    FixedVec2 post;
    if (y.m_state == kStateFallingBack) {
        post = FixedPose::PointAhead(anchor, r);
    } else if (y.IsDeployed() && y.m_meleeTarget) {
        // In a melee the post lies on the side away from the opponent, measured from where the
        // unit is heading.
        FixedVec2 away = y.Location() - y.m_meleeTarget->Location();
        FixedVec2::Normalize(away);
        post = y.OwnDestination().position + FixedVec2::Scaled(away, r);
    } else {
        // Halving the distance here also halves the sidesteps tried below.
        distance = FixedPos::DivInt(r, 2);
        post = FixedPose::PointBehind(anchor, distance);
    }
    if (!IsPointOnMap(post))
        return std::nullopt;
    for (const FixedVec2 aside :
         {FixedPose::PointRight(anchor, distance), FixedPose::PointLeft(anchor, distance)}) {
        // Stops at the first post off the front: right is tried only if the post itself is on a
        // front tile, left only if right is too. The check after the loop covers the left one.
        if (!IsFrontTile(post))
            break;
        post = aside;
    }
    if (IsFrontTile(post))
        return std::nullopt;
    return post;
}

// Leaves out enemies that are out of play, running, badly shaken or down to fewer than two men, so
// they do not draw the command round.
bool Counts(const CUnit& enemy) {
    const bool routing = enemy.m_state == kStateFallingBack || enemy.m_state == kStateRetreating ||
                         enemy.m_state == kStateRouted;
    return !enemy.m_outOfPlay && !routing && enemy.AttributeLevel(kAttrMorale) >= kMinMorale &&
           enemy.m_menNow >= kMinMen;
}

struct Bucket {
    CUnit* nearest = nullptr;
    FixedPos nearestDistance;
    int64_t men = 0;
    // Men times whole-unit distance.
    int64_t weighted = 0;

    // Men, less their average distance, less the nearest distance. 500 men at 100 and 300 at 200
    // give 800 - 137 - 100 = 563. It divides by men, so call it only for a bucket that has some.
    int64_t Score() const { return men - weighted / men - FixedPos::ToInt(nearestDistance); }
};

} // namespace

bool CUnitBrig::WithdrawIfThreatened() {
    if (IsHumanCommanded())
        return false;
    const CUnit* target = m_targets.ClosestUnit();
    if (!(target && ThreatenedBy(*this, *target))) {
        // Even without a threat, a commander standing still on a front tile has to leave it.
        if (IsMoving(false) || !IsFrontTile(Location()))
            return false;
    }
    const int level = OobKey::Level(m_key);
    if (level <= kDivisionLevel || m_friendsNear.entries.empty()) {
        IssueCommand(CmdGetAway, 0, false);
        return true;
    }
    // The move has been ordered by now; a brigade in an active state still reports false so that
    // its other work goes on.
    if (TakePostBehind(false, false, false))
        return !(level == kBrigadeLevel && IsActiveState());
    FixedVec2 destination;
    // No post was found: go to the superior if he is in play, else to a safe place, else retreat.
    // Each way ends in the running state.
    if (m_superior && m_superior->IsInPlay()) {
        MoveTo(*this, m_superior->Location());
    } else if (GetSafePlace(*this, destination)) {
        MoveTo(*this, destination);
    } else {
        IssueCommand(CmdRetreat, 1, false);
    }
    ChangeState(kWithdrawReason, kStateRunning);
    return true;
}

CUnit* CUnitBrig::TakePostBehind(bool preferDeployed, bool force, bool findOnly) {
    CUnit* choice = nullptr;
    for (CUnit* sub : m_subordinates) {
        CUnit* candidate = sub;
        if (auto* hq = dynamic_cast<CUnitBrig*>(sub))
            candidate = hq->TakePostBehind(preferDeployed, false, true);
        if (!candidate || candidate->m_primaryId >= 1)
            continue;
        if (!choice || Replaces(*candidate, *choice, preferDeployed))
            choice = candidate;
    }
    if (!choice || findOnly)
        return choice;
    FixedPos distanceSq;
    // A commander who already has the chosen unit inside his command radius stays put, and the
    // null result tells the caller that no post was taken.
    if (!force && m_friendsNear.DistanceTo(*choice, distanceSq) && distanceSq < m_commandRadiusSq)
        return nullptr;
    const std::optional<FixedVec2> post = PostBehind(*choice, CommandPostDistance());
    if (!post)
        return nullptr;
    const FixedPos close = YardsToUnits(kCloseThreatYards);
    // Within 40 yards of the post he counts as being there, so no new move is ordered.
    if (FixedVec2::DistanceSq(Location(), *post) <= FixedMul(close, close))
        return choice;
    const auto& formations =
        choice->m_classType ? choice->m_classType->formations : std::vector<int32_t>{};
    const bool third =
        formations.size() > 2 && choice->m_formation && choice->m_formation->id == formations[2];
    // A unit that is moving, or in the third formation of its class, is followed to its own
    // location instead of the post.
    MoveTo(*this, third || choice->IsMoving(false) ? choice->Location() : *post);
    if (OwnModifierSum(kAttrPostRun) >= 0 || !choice->IsDeployed() || force)
        IssueCommand(CmdRun, 0, false);
    return choice;
}

CUnit* CUnitBrig::PickEnemy() {
    if (m_subordinates.empty())
        return nullptr;
    int64_t quarterSum = 0;
    for (CUnit* sub : m_subordinates) {
        quarterSum += sub->CompassQuarterOf(nullptr);
        for (const auto& [id, distance] : sub->m_targets.entries) {
            CUnit* enemy = TheUnitList.GetUnit(id);
            FixedPos held;
            if (!enemy || !Counts(*enemy))
                continue;
            // Keeps the smaller distance when several units report the same enemy. This changes
            // m_targets for later callers too.
            if (!m_targets.DistanceTo(*enemy, held) || held > distance)
                m_targets.Add(enemy->m_id, distance);
        }
    }
    // The average quarter, rounded down: 0, 1, 1 and 3 give 5 / 4 = 1. The empty list was turned
    // away above, so the division is sound.
    const int64_t faced = quarterSum / static_cast<int64_t>(m_subordinates.size());
    std::array<Bucket, kQuarters> buckets{};
    for (const auto& [id, distance] : m_targets.entries) {
        // The check is repeated because m_targets also holds the headquarters' own entries, which
        // the first loop did not filter.
        CUnit* enemy = TheUnitList.GetUnit(id);
        if (!enemy || !Counts(*enemy))
            continue;
        Bucket& bucket = buckets[static_cast<size_t>(CompassQuarterOf(enemy) & 3)];
        if (!bucket.nearest || distance < bucket.nearestDistance) {
            bucket.nearest = enemy;
            bucket.nearestDistance = distance;
        }
        bucket.men += enemy->m_menNow;
        bucket.weighted += int64_t{enemy->m_menNow} * FixedPos::ToInt(distance);
    }
    int best = -1;
    for (int q = 0; q < kQuarters; ++q) {
        const Bucket& bucket = buckets[static_cast<size_t>(q)];
        if (bucket.men > 0 &&
            (best < 0 || bucket.Score() > buckets[static_cast<size_t>(best)].Score()))
            best = q;
    }
    if (best < 0)
        return nullptr;
    const Bucket& own = buckets[static_cast<size_t>(faced & 3)];
    // Another quarter must beat the faced one by at least 2000: at 900 faced against 2500
    // elsewhere, 2500 is below 2900 and the front stays.
    if (own.men > 0 &&
        buckets[static_cast<size_t>(best)].Score() < own.Score() + kFacedQuarterMargin)
        best = static_cast<int>(faced);
    // Null also means that the best enemy is already in the faced quarter and no turn is needed.
    return best == faced ? nullptr : buckets[static_cast<size_t>(best)].nearest;
}

FixedPos CUnitBrig::CommandPostDistance() const {
    return FixedMulDouble(kPostShare, RallyDistance());
}

void CUnitBrig::MoveHeadquartersTo(FixedVec2 position) {
    GameCommand move = CommandFor(*this, CmdMoveTo, 0);
    move.point = position;
    // The qualified call runs the base unit's handling directly and passes by any override in the
    // headquarters class.
    CUnit::ExecuteCommand(move);
}
