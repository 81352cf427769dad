// The sight job of a unit that is not a courier: which enemies are near,
// which of them it can fire at, which friends stand by it and what support
// they lend, and whether the enemy sees it. The other units' seen flags are
// read from the copies the tick took before the pass, so the job's answer
// does not depend on which other jobs have run.
#include "game/app/shared/UiUtilities.h"
#include "game/battle/SightPass.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CheckLOS.h"
#include "game/units/Couriers.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/SightList.h"
#include "game/units/StateTables.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"

#include <vector>

namespace {

constexpr int kCommandSupportColumn = 6;
constexpr int32_t kCommanderReachYards = 80;
constexpr int32_t kWagonReachYards = 40;

struct Candidate {
    const CUnit* unit;
    bool rider;
};

FixedPos CommandRadiusSq(const CUnit& unit) {
    const auto* hq = dynamic_cast<const CUnitBrig*>(&unit);
    return hq ? hq->m_commandRadiusSq : FixedPos{};
}

bool AvailableNow(const CUnit& unit) {
    return !(SightPass::UnitFlags(unit) & (kUnitEliminated | kUnitPlaceholder)) &&
           !unit.m_outOfPlay && !unit.m_hidden;
}

bool InView(const UnitList& list, const CUnit& a, const CUnit& b) {
    return SquaredMapDistance(a.Location(), b.Location()) <= list.visibilitySq;
}

void AddFriend(CUnit& unit, const CUnit& other, FixedPos distanceSq) {
    SightList::AddUnit(unit.m_friendsNear, other, distanceSq);
}

// A friend within reach joins the friends-near list and lends support.
void NoteFriend(CUnit& unit, const CUnit& other) {
    const FixedPos v = NearestDistanceTo(unit, other);
    if (unit.IsPresent() && other.IsPresent()) {
        FixedPos fireSq;
        if (v < unit.FireRangeSq(fireSq)) {
            AddFriend(unit, other, v);
        }
        if (v < other.AttrRangeSquared() && other.m_primaryId == -1) {
            unit.m_supportBonus +=
                StateTables::RangeBandValue(other.m_menNow, other.AttributeLevel(kAttrExperience));
        }
    }
    const bool wagon = unit.BranchType() == kBranchAmmunition;
    if (!unit.IsCommander() && !wagon && other.IsCommander() && v < CommandRadiusSq(other)) {
        unit.m_leaderBonus += other.OwnModifierSum(kCommandSupportColumn);
        AddFriend(unit, other, v);
    }
    if (unit.IsCommander() && !other.IsCommander() && other.BranchType() != kBranchAmmunition &&
        (v < CommandRadiusSq(unit) || v < SquaredYards(kCommanderReachYards))) {
        AddFriend(unit, other, v);
    }
    if (wagon && !other.IsCommander() && v < SquaredYards(kWagonReachYards)) {
        AddFriend(unit, other, v);
    }
}

void AddRiders(const UnitList& list, const CUnit& unit, const CUnit& courier,
               std::vector<Candidate>& out) {
    const auto* couriers = dynamic_cast<const CSoldCour*>(&courier);
    if (!couriers) {
        return;
    }
    for (const auto& rider : couriers->m_couriers) {
        if (!rider->m_outOfPlay && !rider->m_hidden && InView(list, *rider, unit)) {
            out.push_back({rider.get(), true});
        }
    }
}

// The enemies in view in roster order; friends are dealt with on the way.
std::vector<Candidate> CollectCandidates(const UnitList& list, CUnit& unit) {
    std::vector<Candidate> out;
    const int army = unit.m_key.levels[0];
    for (const CUnit* other : list.roster) {
        if (!other || other == &unit) {
            continue;
        }
        const int otherArmy = other->m_key.levels[0];
        const bool enemy = otherArmy != 0 && otherArmy != army;
        if (other->BranchType() == kBranchCourier) {
            if (enemy) {
                AddRiders(list, unit, *other, out);
            }
            continue;
        }
        if (other->IsRouted() || (SightPass::UnitFlags(*other) & kUnitPlaceholder) ||
            other->m_outOfPlay || other->m_hidden || !InView(list, *other, unit)) {
            continue;
        }
        if (!enemy) {
            NoteFriend(unit, *other);
        } else if (AvailableNow(*other)) {
            out.push_back({other, false});
        }
    }
    return out;
}

// An enemy within fire range goes to the enemies-in-fire list unless the
// unit's own troops block the line of fire.
void CheckLineOfFire(CUnit& unit, const CUnit& enemy, FixedPos d) {
    if (unit.m_flags & kWorkHoldingFort) {
        SightList::AddUnit(unit.m_enemiesSeen, enemy, d);
        return;
    }
    // The battery's reach is asked about the point d from its position.
    FixedVec2 reach = unit.Location();
    reach.x += d;
    bool pastFriends = false;
    if (CheckLOS::IsBlocked(unit.m_tiles, enemy.m_tiles, unit.m_id, enemy.m_id,
                            unit.m_key.levels[0], pastFriends, unit.WithinRange(reach),
                            unit.IsArtillery())) {
        SightPass::SetFireBlocked(unit, true);
        return;
    }
    if (pastFriends) {
        unit.m_flags |= kWorkOverFriends;
    }
    SightList::AddUnit(unit.m_enemiesSeen, enemy, d);
}

void SightCandidate(CUnit& unit, const Candidate& candidate) {
    const CUnit& enemy = *candidate.unit;
    const FixedPos d = SightPass::FootprintDistance(unit, enemy);
    const FixedPos close = SightPass::CloseSightDistance();
    const bool shortcut = unit.m_seen && enemy.m_seenAtPass;
    if (shortcut && candidate.rider) {
        return;
    }
    bool los = shortcut;
    if (!shortcut) {
        los = d <= close || SightPass::PairSees(unit, enemy, d, candidate.rider);
        if (los) {
            UnitList::MarkSeenBy(unit, enemy);
        }
        if (candidate.rider) {
            return;
        }
    }
    SightList::AddUnit(unit.m_targets, enemy, d);
    FixedPos range;
    if (!los || !unit.IsPresent() || !enemy.IsPresent() || d > unit.FireRange(range)) {
        return;
    }
    if (shortcut) {
        if (d > close && !SightPass::PairSees(unit, enemy, d, false)) {
            return;
        }
        UnitList::MarkSeenBy(unit, enemy);
    }
    CheckLineOfFire(unit, enemy, d);
}

} // namespace

void UnitList::MarkSeenBy(CUnit& unit, const CUnit& enemy) {
    if (!enemy.IsRouted()) {
        CUnit::SetSeen(unit, true);
    }
}

void UnitList::UnitSightJob(PoolJob* job) {
    const auto& list = *reinterpret_cast<const UnitList*>(job->data[0]);
    CUnit& unit = *reinterpret_cast<CUnit*>(job->data[1]);
    SightPass::ResetSight(unit);
    unit.m_flags &= ~kWorkOverFriends;
    for (const Candidate& candidate : CollectCandidates(list, unit)) {
        SightCandidate(unit, candidate);
    }
}
