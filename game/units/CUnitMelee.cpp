// Hand-to-hand fighting and the per-figure steps of the moving states: the
// pairing of figures with the enemy's, the charge, the blow, and the steps of
// advancing, falling back, retreating and routing figures.
#include "game/app/shared/GameApp.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CUnit.h"
#include "game/units/CombatServices.h"
#include "game/units/FigureStates.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitTypes.h"

#include <array>

namespace {

// Carries a unit's figures through hand-to-hand fighting and the moves around it. PairMeleeFigures
// writes an enemy index into each figure's meleePartner. MeleeStep walks a figure toward that
// partner and, within 3 yards, puts unit and figure into state 7. MeleeBlow rolls for kills, looks
// for a new partner when the old one is gone, and returns the figure to state 6 when the partner
// is too far off. AdvanceStep, RetreatStep and RoutStep move one figure per call; there the others
// copy the facing of figure 0, so it has to be stepped first to give them this tick's direction.
constexpr int kMaxAttackers = 3;
// Measured in map units, not yards; RoutStep takes a unit out of play once a figure is inside this
// border strip.
constexpr int kMeleeEdgeUnits = 20;
constexpr int kRunSpeed = 2;
constexpr int kArtilleryAdvance = 8;

using TakenCounts = std::array<int, kMaxFigureSlots>;

// Squared so that callers can compare it with DistanceSq and need no square root. Yards become map
// units before squaring: 3 yards gives (3 * UnitsPerYard) squared.
FixedPos YardsSq(int yards) {
    const FixedPos d = FixedMul(FixedPos::FromInt(yards), UnitsPerYard);
    return FixedMul(d, d);
}

int Records(const CUnit& unit) {
    return static_cast<int>(unit.m_men.size());
}

bool HasMen(const CUnit& unit, int figure) {
    // The range test comes before the lookup, so a partner of -1 or one past the last record
    // simply counts as having no men.
    return figure >= 0 && figure < Records(unit) && unit.m_men[static_cast<size_t>(figure)].men > 0;
}

// The nearest figure (from index 1, with men) of `unit` to `from`; with
// `taken`, only figures taken fewer than `limit` times. -1 when none.
int NearestFigure(const CUnit& unit, FixedVec2 from, const TakenCounts* taken, int limit) {
    int best = -1;
    FixedPos bestSq;
    for (int j = 1; j < Records(unit); ++j) {
        if (!HasMen(unit, j) || (taken && (*taken)[static_cast<size_t>(j)] >= limit))
            continue;
        const FixedPos d =
            FixedVec2::DistanceSq(from, unit.m_men[static_cast<size_t>(j)].pose.position);
        // The comparison is strict, so of two equally near figures the lower index wins.
        if (best < 0 || d < bestSq) {
            best = j;
            bestSq = d;
        }
    }
    return best;
}

bool IsBattery(const CUnit& unit) {
    return unit.BranchType() == kBranchArtillery && !unit.IsCommander();
}

bool IsWagon(const CUnit& unit) {
    return unit.BranchType() == kBranchAmmunition;
}

// A battery or wagon within reach is taken instead of fought.
bool TakeInstead(CUnit& target, CUnit& taker) {
    // The result of the capture is passed on: on false the callers carry on with the fight as
    // usual.
    if (IsBattery(target))
        return CUnit::CaptureBattery(&target, &taker);
    if (IsWagon(target))
        return CUnit::CaptureWagon(&target, &taker);
    return false;
}

void Face(ManRecord& man, FixedVec2 toward) {
    FixedVec2 direction = toward - man.pose.position;
    // A figure standing exactly on the point has no direction to normalize and keeps its old
    // facing.
    if (FixedVec2::IsZero(direction))
        return;
    FixedVec2::Normalize(direction);
    man.pose.facing = direction;
}

} // namespace

// Works in two passes: first a base pairing, copied from the enemy if he already fights this unit
// and otherwise built from the smaller side, then a partner for own figures still without one.
// Figure 0 stays outside both passes and is tied to the enemy's figure 0.
void CUnit::PairMeleeFigures() {
    if (m_men.empty())
        return;
    m_men[0].meleePartner = 0;
    for (size_t i = 1; i < m_men.size(); ++i)
        m_men[i].meleePartner = -1;
    CUnit* target = m_meleeTarget;
    if (!target || target->m_men.empty())
        return;
    // Equal numbers count as the target being larger, so this unit's figures then do the choosing.
    const bool targetLarger = target->m_menNow >= m_menNow;
    TakenCounts taken{};
    const bool fightsUs =
        (target->m_state == 6 || target->m_state == 7) && target->m_meleeTarget == this;
    if (!fightsUs) {
        const CUnit& smaller = targetLarger ? *this : *target;
        const CUnit& larger = targetLarger ? *target : *this;
        for (int s = 1; s < Records(smaller); ++s) {
            if (!HasMen(smaller, s))
                continue;
            const FixedVec2 at = smaller.m_men[static_cast<size_t>(s)].pose.position;
            // When this unit chooses, the limit of 1 spreads its figures over different enemies.
            // When the enemy's figures choose there is no limit, and a later one can overwrite an
            // earlier: if enemies 1 and 2 are both nearest to own figure 4, figure 4 ends with
            // partner 2.
            const int l = NearestFigure(larger, at, targetLarger ? &taken : nullptr, 1);
            if (l < 0)
                continue;
            if (targetLarger) {
                m_men[static_cast<size_t>(s)].meleePartner = static_cast<int16_t>(l);
                ++taken[static_cast<size_t>(l)];
            } else {
                m_men[static_cast<size_t>(l)].meleePartner = static_cast<int16_t>(s);
                ++taken[static_cast<size_t>(s)];
            }
        }
    } else {
        // Mirrors the enemy's own pairs so both sides agree on who fights whom: if his figure 3
        // has partner 5, own figure 5 gets partner 3.
        for (int t = 1; t < Records(*target); ++t) {
            const int p = target->m_men[static_cast<size_t>(t)].meleePartner;
            if (!HasMen(*target, t) || p <= 0 || p >= Records(*this))
                continue;
            m_men[static_cast<size_t>(p)].meleePartner = static_cast<int16_t>(t);
            ++taken[static_cast<size_t>(t)];
        }
    }
    for (int i = 1; i < Records(*this); ++i) {
        ManRecord& man = m_men[static_cast<size_t>(i)];
        if (man.men <= 0 || man.meleePartner > 0)
            continue;
        // Leftover figures may double up until an enemy has been taken three times; the counts
        // from the first pass are included.
        const int t = NearestFigure(*target, man.pose.position, &taken, kMaxAttackers);
        // With no enemy free the partner becomes 0, not -1. MeleeStep still walks such a figure
        // toward the enemy's figure 0, while MeleeBlow treats 0 as no partner and searches again.
        man.meleePartner = static_cast<int16_t>(t < 0 ? 0 : t);
        if (t > 0)
            ++taken[static_cast<size_t>(t)];
    }
}

// Re-pairs one figure during the fight by counting how often the unit's other figures hold each
// enemy, then taking the nearest one held fewer than three times. On failure the partner is left
// at -1.
bool CUnit::FindMeleePartner(int figure) {
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    // Cleared before the count below, so the figure's old partner does not count against itself.
    man.meleePartner = -1;
    CUnit* target = m_meleeTarget;
    if (!target)
        return false;
    TakenCounts taken{};
    for (int i = 1; i < Records(*this); ++i) {
        const int p = m_men[static_cast<size_t>(i)].meleePartner;
        if (p > 0 && p < kMaxFigureSlots)
            ++taken[static_cast<size_t>(p)];
    }
    int best = -1;
    FixedPos bestSq;
    const int count = std::min<int>(target->m_figureCount, Records(*target));
    for (int j = 1; j < count; ++j) {
        if (!HasMen(*target, j) || taken[static_cast<size_t>(j)] >= kMaxAttackers)
            continue;
        const FixedPos d = FixedVec2::DistanceSq(
            man.pose.position, target->m_men[static_cast<size_t>(j)].pose.position);
        if (best < 0 || d < bestSq) {
            best = j;
            bestSq = d;
        }
    }
    man.meleePartner = static_cast<int16_t>(best);
    return best > 0;
}

void CUnit::MeleeBlow(int figure) {
    CUnit* target = m_meleeTarget;
    if (!target)
        return;
    // An enemy not yet in a melee state is flagged to decide at once, even if this blow comes to
    // nothing.
    if (target->m_state != 6 && target->m_state != 7)
        target->m_flags |= kWorkDecideNow;
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    const int partner = man.meleePartner;
    // The partner may have lost its last man since the pairing. A replacement sends the figure to
    // state 6 to close in, none sends it to state 1; either way no blow falls in this call.
    if (partner <= 0 || partner >= target->m_figureSlots || !HasMen(*target, partner)) {
        if (FindMeleePartner(figure))
            SetFigureState(107, 6, figure, false, false);
        else
            SetFigureState(106, 1, figure, false, false);
        return;
    }
    ManRecord& enemy = target->m_men[static_cast<size_t>(partner)];
    if (FixedVec2::DistanceSq(man.pose.position, enemy.pose.position) > YardsSq(3)) {
        SetFigureState(108, 6, figure, false, false);
        return;
    }
    if (TakeInstead(*target, *this))
        return;
    // Strength is compared with a roll asked for between 1 and 1000, so it works as a chance in
    // thousandths: 150 lets about 15 blows in 100 kill.
    int64_t strength = int64_t{App.stateTables->StateGridValue(UnitTypeParamByKind(0),
                                                               target->UnitTypeParamByKind(1))} +
                       OwnModifierSum(4);
    // A negative formation value counts in any case, a positive one only while the unit is formed.
    // With +20 an unformed unit gets 0; with -20 it gets -20, which for the target raises the
    // attacker's strength by 20.
    const auto meleeValue = [](const CUnit& unit) {
        const FormationDef* formation = unit.EffectiveFormation();
        const int32_t value = formation ? formation->stateModifier : 0;
        return value < 0 || (unit.m_flags & kWorkFormed) ? value : 0;
    };
    strength -= meleeValue(*target);
    strength += meleeValue(*this);
    const FixedPos bearing = FixedPose::AngleTo(enemy.pose, man.pose.position, true);
    // Every man in the figure gets one try. The enemy's men are read again each round because
    // KillMan lowers them, and the loop ends when the figure is empty.
    for (int i = 0; i < man.men && enemy.men > 0; ++i) {
        if (LoggedRand(1, 1000, 89) <= strength && target->KillMan(partner, m_id, bearing))
            AddKillsUpChain(1);
    }
}

void CUnit::MeleeStep(int ticks, int figure) {
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    CUnit* target = m_meleeTarget;
    const int partner = man.meleePartner;
    // A partner of 0 passes this test, unlike in MeleeBlow, and leads the figure toward the
    // enemy's figure 0.
    if (partner == -1 || !target || partner >= Records(*target) || !HasMen(*target, partner))
        return;
    const ManRecord& enemy = target->m_men[static_cast<size_t>(partner)];
    const FixedVec2 at = man.pose.position;
    const FixedVec2 there = enemy.pose.position;
    const FixedPos distanceSq = FixedVec2::DistanceSq(at, there);
    if (distanceSq > YardsSq(3)) {
        MpLog("%d,MELEEARRIVE2,%d,%d,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f\n", CurrentGameTime, partner,
              figure, FixedPos::ToFloat(FixedVec2::Distance(at, there)), FixedPos::ToFloat(there.x),
              FixedPos::ToFloat(there.y), FixedPos::ToFloat(at.x), FixedPos::ToFloat(at.y));
        const FormationDef* formation = EffectiveFormation();
        // A formation that holds in melee lets the enemy come to it: the figure neither turns nor
        // steps.
        if (formation && formation->holdInMelee)
            return;
        Face(man, there);
        if (figure == 0) {
            const FixedVec2 facing = Facing();
            MpLog("%d,MELEEMOVE,%d,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f\n",
                  CurrentGameTime, partner, FixedPos::ToFloat(there.x), FixedPos::ToFloat(there.y),
                  FixedPos::ToFloat(at.x), FixedPos::ToFloat(at.y),
                  FixedPos::ToFloat(man.pose.facing.x), FixedPos::ToFloat(man.pose.facing.y),
                  FixedPos::ToFloat(facing.x), FixedPos::ToFloat(facing.y));
        }
        FixedPos step;
        MoveSpeed(step, man.baseSpeed, ticks, 0);
        CombatServices.stepFigure(*this, figure, step);
        return;
    }
    MpLog("%d,MELEEARRIVE1,%d,%d,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f\n", CurrentGameTime, partner, figure,
          FixedPos::ToFloat(FixedVec2::Distance(at, there)), FixedPos::ToFloat(there.x),
          FixedPos::ToFloat(there.y), FixedPos::ToFloat(at.x), FixedPos::ToFloat(at.y));
    if (TakeInstead(*target, *this))
        return;
    if (m_state != 7)
        ChangeState(101, 7);
    if (man.state != 7)
        SetFigureState(101, 7, figure, true, false);
    // Cleared first so that an old mark does not linger; KillMan hands this mark to the morale
    // calculation when a man of the figure falls.
    man.flags &= static_cast<uint8_t>(~kManReversed);
    if (m_state == 9)
        man.flags |= kManReversed;
}

// Figure 0 steers for the destination and alone decides on arrival; the rest take its facing and
// keep stepping.
void CUnit::RetreatStep(int ticks, int figure) {
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    if (figure == 0) {
        const FixedVec2 goal = m_destination.position;
        Face(man, goal);
        if (FixedVec2::DistanceSq(man.pose.position, goal) <= YardsSq(3)) {
            // Within 3 yards of the goal, a morale level of 2 or more leads to state 0, a lower
            // one to state 1.
            if (m_moraleLevel > 1)
                ChangeState(103, 0);
            else
                ChangeState(102, 1);
            return;
        }
    } else {
        man.pose.facing = m_men[0].pose.facing;
    }
    FixedPos step;
    MoveSpeed(step, man.baseSpeed, ticks, 1);
    CombatServices.stepFigure(*this, figure, step);
}

// Routing figures have no goal: they run along their facing until one of them reaches the border
// strip, which takes the whole unit out of play.
void CUnit::RoutStep(int ticks, int figure) {
    if (IsPlaceholder() || m_outOfPlay || m_hidden)
        return;
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    const FixedPos edge = FixedPos::FromInt(kMeleeEdgeUnits);
    const FixedPos far = FixedPos::FromInt(GetMapExtent()) - edge;
    const FixedVec2 at = man.pose.position;
    // On a map 1000 units wide the strip begins below 20 and above 980. The two sound slots are
    // released here because later calls return at the top.
    if (at.x < edge || at.y < edge || at.x > far || at.y > far) {
        ReleaseSfxInstance(m_loopSfxSlot);
        ReleaseSfxInstance(m_stateSfxSlot);
        m_outOfPlay = true;
        return;
    }
    if (figure > 0)
        man.pose.facing = m_men[0].pose.facing;
    // A zero facing would give the step no direction, so a fixed one stands in.
    if (FixedVec2::IsZero(man.pose.facing))
        man.pose.facing = FixedVec2::FromInts(0, 1);
    FixedPos step;
    MoveSpeed(step, man.baseSpeed, ticks, 1);
    CombatServices.stepFigure(*this, figure, step);
}

void CUnit::AdvanceStep(int ticks, int figure) {
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    const FixedVec2 goal = m_destination.position;
    if (figure == 0) {
        Face(man, goal);
        const FixedPos leadSq = FixedVec2::DistanceSq(man.pose.position, goal);
        if (leadSq <= YardsSq(3)) {
            ChangeState(104, 0);
            return;
        }
        // The leader turns but waits while figure 1 is farther from the goal than he is, so the
        // column can close up. Within 5 yards of the goal he no longer waits.
        if (m_figureCount > 1 && m_men.size() > 1 &&
            FixedVec2::DistanceSq(m_men[1].pose.position, goal) > leadSq && leadSq > YardsSq(5))
            return;
    } else {
        man.pose.facing = m_men[0].pose.facing;
        // Figures in states 2 to 4 that still have men stay where they are while the others
        // advance.
        if (man.state >= 2 && man.state <= 4 && man.men > 0)
            return;
    }
    // Without a class type the speed is zero.
    const FixedPos speed = m_classType ? m_classType->speeds[kRunSpeed] : FixedPos{};
    FixedPos step;
    MoveSpeed(step, speed, ticks, 0);
    if (IsArtillery())
        step = FixedMul(step, FixedPos::FromInt(kArtilleryAdvance));
    CombatServices.stepFigure(*this, figure, step);
}
