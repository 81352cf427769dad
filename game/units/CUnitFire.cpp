// Musket fire: the search for an enemy figure in a firing figure's cone, and
// the rolls of each man's shot.
#include "engine/core/CBench.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/Arsenal.h"
#include "game/map/MapTypes.h"
#include "game/units/CUnit.h"
#include "game/units/CombatServices.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"

#include <optional>

namespace {

constexpr int kConeDegrees = 22;
constexpr int kFortConeDegrees = 44;
constexpr int kFiringSound = 4;

// Filter -1 lets every unit through and 1 stands for infantry and cavalry together; other values
// must equal the branch number.
bool PassesArmFilter(const CUnit& unit, int filter) {
    const int branch = unit.BranchType();
    if (filter == -1)
        return true;
    if (filter == 1)
        return branch == kBranchInfantry || branch == kBranchCavalry;
    return branch == filter;
}

// A formation's fire value when it counts: negative, or the unit is formed.
int32_t FireValue(const CUnit& unit) {
    const FormationDef* formation = unit.EffectiveFormation();
    const int32_t value = formation ? formation->fireModifier : 0;
    // A modifier of -5 applies in any order of the ranks, but +5 becomes 0 until the unit is
    // formed.
    return value < 0 || (unit.m_flags & kWorkFormed) ? value : 0;
}

} // namespace

// Returns the target only when one of its figures beats the best so far. bestSq and targetFigure
// carry over between calls, so a caller can run through several units and end with the nearest
// figure. Figure 0 is never picked.
CUnit* CUnit::PickTargetFigure(int figure, CUnit* target, const FixedVec2 zone[4],
                               FixedPos minimumSq, FixedPos& bestSq, int& targetFigure) {
    const FixedVec2 from = m_men[static_cast<size_t>(figure)].pose.position;
    CUnit* found = nullptr;
    const int slots = std::min<int>(target->m_figureSlots, static_cast<int>(target->m_men.size()));
    for (int j = 1; j < slots; ++j) {
        const ManRecord& man = target->m_men[static_cast<size_t>(j)];
        if (man.men <= 0 || !PointInQuad(man.pose.position, zone))
            continue;
        const FixedPos d = FixedVec2::DistanceSq(from, man.pose.position);
        // Zero in bestSq means nothing found yet. The strict test against the minimum keeps a real
        // distance from being zero, so the two cannot be confused. After a best of 100, a figure
        // at 144 is passed over and one at 81 taken.
        if (d > minimumSq && (d < bestSq || bestSq == FixedPos{})) {
            bestSq = d;
            targetFigure = j;
            found = target;
        }
    }
    return found;
}

// Picks the nearest enemy figure in the cone and leaves its squared distance and number in the out
// parameters. kManInMelee is cleared on entry and set again when the search finds nobody.
CUnit* CUnit::FindFireTarget(int figure, FixedPos& distanceSq, int& targetFigure,
                             FixedPos minimumSq, FixedPos range, int armFilter) {
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    man.flags &= static_cast<uint8_t>(~kManInMelee);
    targetFigure = -1;
    // Must be zero before the search, since PickTargetFigure reads any other value as a distance
    // to beat.
    distanceSq = FixedPos{};
    CUnit* target = nullptr;
    if (!m_enemiesSeen.entries.empty()) {
        // A copy, so turning the facing of a reversed figure for the search does not turn the man
        // himself.
        FixedPose pose = man.pose;
        if (man.flags & kManReversed)
            pose.facing = -pose.facing;
        // The angle is taken to each side of the facing: 44 degrees in all, or 88 from a fort.
        const int cone = (m_flags & kWorkHoldingFort) ? kFortConeDegrees : kConeDegrees;
        FixedPose left = pose;
        FixedPose right = pose;
        FixedVec2::RotateDeg(left.facing, FixedPos::FromInt(cone), true);
        FixedVec2::RotateDeg(right.facing, FixedPos::FromInt(cone), false);
        // The corners run round the quad in order. Its far edges are straight, so between the
        // corners it falls a little short of the range: at range 100 it reaches about 98 midway.
        const FixedVec2 zone[4] = {pose.position, FixedPose::PointAhead(left, range),
                                   FixedPose::PointAhead(pose, range),
                                   FixedPose::PointAhead(right, range)};
        // An assigned target is the only one considered; with none of its figures in the cone the
        // man gets no target, even if others are near. The arm filter does not apply to it.
        if (m_targetUnitId >= 0) {
            CUnit* forced = TheUnitList.GetUnit(m_targetUnitId);
            const bool usable = forced && forced->IsAvailable() &&
                                !(forced->m_unitFlags & kUnitDetached) &&
                                m_enemiesSeen.Contains(*forced);
            // The melee target is dropped only when the assigned unit is unusable. One merely
            // outside this figure's cone leaves it as it was.
            if (!usable)
                m_meleeTarget = nullptr;
            else if ((target = PickTargetFigure(figure, forced, zone, minimumSq, distanceSq,
                                                targetFigure)))
                m_meleeTarget = target;
        } else {
            // The list keeps its own cursor, so it must be rewound or the walk would go on from
            // where the last one stopped.
            m_enemiesSeen.ResetCursor();
            CUnit* unit = nullptr;
            FixedPos listed;
            while (m_enemiesSeen.Next(unit, listed)) {
                if (!PassesArmFilter(*unit, armFilter) || unit->m_state == 7)
                    continue;
                // A non-null answer means this unit holds a nearer figure than those before it, so
                // the last one assigned is the nearest.
                if (CUnit* better =
                        PickTargetFigure(figure, unit, zone, minimumSq, distanceSq, targetFigure))
                    target = better;
            }
        }
    }
    if (!target)
        man.flags |= kManInMelee;
    return target;
}

// Returns true once a target is found, even if every shot misfires or misses; false means no
// ammunition or no target.
bool CUnit::Shoot(int figure) {
    CBench bench("UnitUpdate,Shoot");
    if (m_ammo <= 0)
        return false;
    const FixedPos range =
        m_weapon >= 0 ? App.arsenal->WeaponRange(m_weapon, kRangeBands - 1) : FixedPos{};
    FixedPos distanceSq;
    int targetFigure = -1;
    CUnit* target = FindFireTarget(figure, distanceSq, targetFigure, FixedPos{}, range, -1);
    if (!target || targetFigure < 0)
        return false;
    const ManRecord& shooter = m_men[static_cast<size_t>(figure)];
    ManRecord& victim = target->m_men[static_cast<size_t>(targetFigure)];
    const int cover = CombatServices.manCover(*target, targetFigure);
    int64_t fire = int64_t{App.arsenal->WeaponAccuracy(m_weapon)} + OwnModifierSum(3);
    const int32_t height =
        App.stateTables->ElevationModifier(target->m_height, m_height, distanceSq);
    int64_t kill =
        int64_t{App.arsenal->WeaponHitChance(distanceSq, m_weapon)} + OwnModifierSum(2) + height;
    // The target's formation value works against the shot and the shooter's for it: 20 against 50
    // raises the kill chance by 30 points in the thousand.
    kill -= FireValue(*target);
    kill += FireValue(*this);
    if ((m_flags & kWorkHoldingFort) && m_cell) {
        fire += m_cell->fortValue;
        kill += m_cell->fortValue;
    }
    if (height > 0)
        m_lastHeightFireTime = CurrentGameTime;
    const FixedPos bearing = FixedPose::AngleTo(victim.pose, shooter.pose.position, true);
    bool wentOff = false;
    for (int man = 0; man < shooter.men; ++man) {
        // Checked for each man, because ammunition belongs to the whole unit and an earlier shot
        // may have emptied the victim figure.
        if (m_ammo <= 0 || victim.men <= 0)
            break;
        // Spent before the first roll, so a misfire costs a round as well.
        --m_ammo;
        m_stateTime = CurrentGameTime;
        // Three rolls follow one another: going off, cover, kill. With fire 850 a roll of 851 or
        // more misfires; cover 30 stops rolls up to 30; kill 250 needs 250 or less. Each is drawn
        // only if the one before it passed, so changing their order changes the random sequence.
        if (LoggedRand(1, 1000, 86) > fire)
            continue;
        wentOff = true;
        if (LoggedRand(1, 100, 87) <= cover)
            continue;
        // KillMan runs only on a winning roll, and the chain of command is credited only when it
        // reports success.
        if (LoggedRand(1, 1000, 88) <= kill && target->KillMan(targetFigure, m_id, bearing))
            AddKillsUpChain(1);
    }
    SfxEntry* sound = m_classType ? m_classType->sounds[kFiringSound] : nullptr;
    // One sound serves the whole figure, and a volley in which every shot misfired is silent.
    if (wentOff && sound && sound->soundId < 0)
        PlaySfx(sound, std::optional<FixedVec2>(Location()), FixedPos::ToFloat(m_height));
    return true;
}
