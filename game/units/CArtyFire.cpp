// The battery's fire: the fire mode and target preference, the rolls of a
// round, its casualties through the artillery tables, hits on guns and
// caissons, the spread of casualties over the impact zone, and the visual
// and sound of each impact.
#include "engine/core/CBench.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/Arsenal.h"
#include "game/map/ArtyTables.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapDecals.h"
#include "game/map/MapDecor.h"
#include "game/map/MapEffects.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/ArtyFire.h"
#include "game/units/CArty.h"
#include "game/units/CombatServices.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"

#include <optional>

namespace {

constexpr int kDefaultReachYards = 200;
constexpr int kDoubleCanisterYards = 75;
constexpr int kFiringSound = 4;
constexpr int kImpactPuff = 8;
constexpr int kMissRicochets = 4;
// Compared with a squared distance in map units, so it stands for 200 units and not for yards.
constexpr int kZoneSearchSq = 40000;
constexpr int kMeleeState = 7;
constexpr const char* kEffectsFolder = "Graphics\\Effects\\";

FixedPos YardsToUnits(int32_t yards) {
    return FixedPos::MulInt(UnitsPerYard, yards);
}

FixedPos Squared(FixedPos v) {
    return FixedMul(v, v);
}

// The enemy is in hand-to-hand fight with someone other than the battery.
bool FightsElsewhere(const CUnit& enemy, const CUnit& battery) {
    return enemy.m_state == kMeleeState && enemy.m_meleeTarget != &battery;
}

// The corners of the zone a round sweeps from `start` along `dir` (unit
// length): a solid shot's strip 4 yards wide and 20 long, else a fan 5
// yards deep opening by the slot's half-angle. The fan's side lengths are
// 5 / cos(angle) yards for 50, 26, 45 and 25 degrees.
void ImpactZone(int slot, FixedVec2 start, FixedVec2 dir, FixedVec2 (&zone)[4]) {
    // Scales a unit vector by a length in yards, so a direction that is not normalised would
    // stretch the zone.
    const auto ahead = [&](FixedVec2 along, double yards) {
        return start +
               FixedVec2::Scaled(along, FixedMul(UnitsPerYard, FixedPos::FromDouble(yards)));
    };
    if (slot == kSolid) {
        const FixedVec2 side = FixedVec2::Scaled(FixedVec2::PerpLeft(dir), YardsToUnits(2));
        const FixedVec2 far = ahead(dir, 20.0);
        // The corners go round the outline in order, as a quadrilateral test needs; swapping two
        // of them would make the sides cross.
        zone[0] = start + side;
        zone[1] = far + side;
        zone[2] = far - side;
        zone[3] = start - side;
        return;
    }
    const int degrees = slot == kCanister ? 50 : slot == kShell ? 26 : slot == kShrapnel ? 45 : 25;
    const double edge = slot == kCanister   ? 7.7786
                        : slot == kShell    ? 5.5630
                        : slot == kShrapnel ? 7.0711
                                            : 5.5169;
    FixedVec2 left = dir;
    FixedVec2 right = dir;
    FixedVec2::RotateDeg(left, FixedPos::FromInt(degrees), true);
    FixedVec2::RotateDeg(right, FixedPos::FromInt(degrees), false);
    zone[0] = start;
    zone[1] = ahead(left, edge);
    zone[2] = ahead(dir, 5.0);
    zone[3] = ahead(right, edge);
}

} // namespace

// The reach comes from the superior's attribute levels, not the unit's own; a unit without a
// superior gets 200 yards.
FixedPos CUnit::CommanderRange() const {
    if (!m_superior)
        return YardsToUnits(kDefaultReachYards);
    return YardsToUnits(App.unitAttributes->ModifierSum(28, m_superior->m_attrLevel.data()));
}

FixedPos CArty::CloseDefenceRange() const {
    return YardsToUnits(kDefaultReachYards);
}

const Munition* CArty::CurrentMunition() const {
    return App.artyTables->MunitionAt(App.arsenal->WeaponMunition(m_weapon, m_munition));
}

bool CArty::WithinRange(FixedVec2 point) const {
    // Tests the canister slot whatever slot is selected now, and does not ask whether canister is
    // in stock.
    const Munition* canister =
        App.artyTables->MunitionAt(App.arsenal->WeaponMunition(m_weapon, kCanister));
    return canister && FixedVec2::DistanceSq(Location(), point) <= canister->maxRangeSq;
}

FixedPos CArty::MunitionRange(FixedPos& out) const {
    const Munition* munition = CurrentMunition();
    // Without a munition the range is zero, so callers get a defined value in `out` as well as in
    // the result.
    out = munition ? munition->minRangeSq : FixedPos{};
    return out;
}

FixedPos CArty::FireRangeSq(FixedPos& out) const {
    const Munition* munition = CurrentMunition();
    out = munition ? munition->maxRangeSq : FixedPos{};
    return out;
}

int CArty::FireTarget() const {
    // A near enemy overrides the ordered mode, hold included. With an enemy at 150 yards a battery
    // told to fire at troops gets the AI's choice, and PreferredArm then returns -1, no
    // preference, because the same enemy is within close defence.
    if (m_enemiesSeen.ClosestUnit() && m_enemiesSeen.closestDistance < CloseDefenceRange())
        return kFireAiChoice;
    return m_fireMode;
}

// The arm the AI's choice aims at: troops or batteries by their numbers in
// sight, with a roll weighted three to one for batteries when both are there.
int CArty::PreferredArm(int mode) const {
    // A target already assigned rules out a preference for an arm, so this test precedes the mode.
    if (m_targetUnitId >= 0)
        return -1;
    if (mode == kFireTroops)
        return 1;
    if (mode == kFireBatteries)
        return kBranchArtillery;
    const bool closeDefence =
        m_enemiesSeen.ClosestUnit() && !(CloseDefenceRange() < m_enemiesSeen.closestDistance);
    if (mode != kFireAiChoice || closeDefence)
        return -1;
    int troops = 0;
    int batteries = 0;
    for (const auto& entry : m_enemiesSeen.entries) {
        const CUnit* enemy = TheUnitList.GetUnit(entry.first);
        // Enemies locked in melee with another unit are left out of the count, but those fighting
        // this battery stay in.
        if (!enemy || FightsElsewhere(*enemy, *this))
            continue;
        const int branch = enemy->BranchType();
        troops += branch == kBranchInfantry || branch == kBranchCavalry;
        batteries += branch == kBranchArtillery;
    }
    if (batteries == 0)
        return troops > 0 ? 1 : -1;
    if (troops == 0)
        return kBranchArtillery;
    // With 6 troop units and 2 batteries the roll runs from 0 to 12, and 6 or less picks the
    // batteries.
    return LoggedRand(0, troops + 3 * batteries, 1) <= 3 * batteries ? kBranchArtillery : 1;
}

// Picks a target, spends the rounds, then rolls for the hit and for cover before casualties are
// worked out. False means that nothing was spent; a miss still returns true, because the round was
// fired.
bool CArty::Shoot(int figure) {
    CBench bench("UnitUpdate,Shoot");
    if (m_ammo <= 0 || m_limberState != kUnlimbered || figure < 0 ||
        static_cast<size_t>(figure) >= m_men.size())
        return false;
    // Puts the battery in its class's first formation before it fires. If the drill table has no
    // such entry, the present formation stays.
    if (m_classType && !m_classType->formations.empty() && m_classType->formations[0] >= 0 &&
        (!m_formation || m_formation->id != m_classType->formations[0]))
        if (const FormationDef* first = App.drills->ById(m_classType->formations[0]))
            m_formation = first;
    const int mode = FireTarget();
    const Munition* munition = CurrentMunition();
    const size_t slot = static_cast<size_t>(m_munition);
    // A negative slot turns into a huge index in the cast above, so the size test rejects it too.
    if (slot >= m_ammoStock.size() || m_ammoStock[slot] <= 0 || !munition)
        return false;
    const int arm = PreferredArm(mode);
    FixedPos range = munition->maxRange;
    // Hold shortens the reach to the commander's range but never extends it past the munition's
    // own.
    if (mode == kFireHold && CommanderRange() < range)
        range = CommanderRange();
    FixedPos distanceSq;
    int targetFigure = -1;
    CUnit* target =
        FindFireTarget(figure, distanceSq, targetFigure, munition->minRangeSq, range, arm);
    if (!target || targetFigure < 0 || target->m_men[static_cast<size_t>(targetFigure)].men <= 0)
        return false;
    const int cover = CombatServices.manCover(*target, targetFigure);
    // The chance is counted in thousandths: 250 passes on rolls of 1 to 250. The sum is made in 64
    // bits so that a large modifier cannot overflow it.
    const int64_t chance = int64_t{App.arsenal->WeaponAccuracy(m_weapon)} + OwnModifierSum(3);
    const int32_t elev = App.stateTables->ElevationModifier(target->m_height, m_height, distanceSq);
    if (elev > 0)
        m_lastHeightFireTime = CurrentGameTime;
    m_stateTime = CurrentGameTime;
    // Canister is doubled at 75 yards or less, provided that two rounds are left in the slot.
    const bool doubleShot = slot == kCanister &&
                            distanceSq <= Squared(YardsToUnits(kDoubleCanisterYards)) &&
                            m_ammoStock[slot] > 1;
    const int spent = doubleShot ? 2 : 1;
    // Stock and total drop together to keep m_ammo equal to the sum of the slots. This comes
    // before the rolls, so a miss costs as much as a hit.
    m_ammoStock[slot] -= spent;
    m_ammo -= spent;
    bool markWanted = false;
    bool anyFell = false;
    if (LoggedRand(1, 1000, 2) <= chance) {
        target->DamageFort(targetFigure, 1);
        // A positive elevation modifier weakens cover by half its value. With cover 30 and a
        // modifier of 10 the limit is 25, and a roll of 26 or more gets through.
        if (LoggedRand(1, 100, 3) > cover - elev / 2) {
            const FixedPos distance = FixedSqrt(distanceSq);
            const int experience = AttributeLevel(kAttrExperience);
            const int table = App.arsenal->WeaponFireTable(m_weapon);
            const FormationDef* formation = target->EffectiveFormation();
            const FixedPos spacing = formation ? formation->meanSpacing : FixedPos{};
            const bool cavalry = target->BranchType() == kBranchCavalry;
            int32_t casualties = 0;
            int32_t morale = 0;
            // Canister has its own tables and leaves `morale` at zero. The other kinds go by the
            // target's arm and hand back a morale loss through the last argument.
            if (slot == kCanister)
                casualties = cavalry ? CanisterCasualtiesCavalry(distance, *munition, doubleShot)
                                     : CanisterCasualties(distance, *munition, doubleShot);
            else if (cavalry)
                casualties =
                    ArtyCasualtiesCavalry(spacing, *munition, experience, distance, table, morale);
            else if (target->IsArtillery())
                casualties = ArtyCasualtiesBattery(*munition, experience, distance, table, morale);
            else
                casualties =
                    ArtyCasualtiesInfantry(spacing, *munition, experience, distance, table, morale);
            // Applied apart from the casualties, so a round that fells nobody can still shake the
            // target.
            if (morale > 0)
                target->ChangeMorale(1, -morale);
            if (casualties > 0) {
                target->DamageFort(targetFigure, casualties);
                // Infantry in state 8 loses half, rounded down: 5 becomes 2. A single casualty is
                // kept, as halving would make it zero. The fort above has already taken the full
                // number.
                if (casualties > 1 && target->BranchType() == kBranchInfantry &&
                    target->m_state == 8)
                    casualties /= 2;
                markWanted = target->IsArtillery()
                                 ? HitBattery(casualties, *target, targetFigure, anyFell)
                                 : false;
                if (!target->IsArtillery()) {
                    const int32_t before = target->m_menNow;
                    int hitFigure = -1;
                    markWanted = ApplyHits(casualties, *target, hitFigure);
                    // Looks at the target's own losses only; men felled in other units within the
                    // zone do not set it.
                    anyFell = target->m_menNow < before;
                }
            }
        }
    }
    SfxEntry* sound = m_classType ? m_classType->sounds[kFiringSound] : nullptr;
    if (sound && sound->soundId < 0 && m_men.size() > 1)
        PlaySfx(sound, std::optional<FixedVec2>(m_men[1].pose.position),
                FixedPos::ToFloat(m_height));
    // With no loss in the target the round is shown as a miss: four scattered impacts for
    // canister, one for the other kinds.
    if (!anyFell) {
        const FixedPose& at = target->m_men[static_cast<size_t>(targetFigure)].pose;
        const bool ricochets = slot == kCanister;
        // The effect is called before markWanted is tested; the other way round, the short circuit
        // would skip it once a mark was wanted.
        for (int i = 0; i < (ricochets ? kMissRicochets : 1); ++i)
            markWanted = ImpactEffect(false, ricochets, at) || markWanted;
    }
    if (markWanted)
        AddGroundMark(target->m_men[static_cast<size_t>(targetFigure)].pose.position);
    return true;
}

// Needs a current munition, which Shoot has checked before it calls. Either a gun is struck or the
// casualties are spread, and only the second case can go on to blow the caisson.
bool CArty::HitBattery(int casualties, CUnit& target, int targetFigure, bool& anyFell) {
    const Munition* munition = CurrentMunition();
    const int64_t crewSkill = int64_t{AttributeLevel(kAttrExperience)} * 5;
    const int32_t before = target.m_menNow;
    bool markWanted = false;
    // The firing battery's experience adds 5 per level to the munition's figure. Level 4 with a
    // figure of 80 hits on a roll below 100. A munition with a zero figure skips the roll,
    // whatever the experience.
    if (munition->gunHitPercent > 0 && target.m_men.size() > 1 &&
        LoggedRand(0, 1000, 216) < crewSkill + munition->gunHitPercent) {
        markWanted = ImpactEffect(true, false, target.m_men[1].pose);
        // Empties the whole crew of figure 1, crediting each kill. It stops early if KillMan
        // refuses, which keeps the loop from running forever.
        while (target.m_men[1].men > 0 && target.KillMan(1, m_id, FixedPos{}))
            AddKillsUpChain(1);
    } else {
        int hitFigure = targetFigure;
        markWanted = ApplyHits(casualties, target, hitFigure);
        // The slot stocks belong to CArty, so the target has to be cast before they can be
        // reached.
        auto* battery = dynamic_cast<CArty*>(&target);
        if (battery && munition->caissonPercent > 0 &&
            LoggedRand(0, 1000, 216) < crewSkill + munition->caissonPercent) {
            markWanted = ImpactEffect(true, false, target.m_men[0].pose) || markWanted;
            // Each slot keeps two thirds, rounded down: 10 rounds become 6, and a single round is
            // lost. The recount then brings the target's m_ammo back in line.
            for (int32_t& stock : battery->m_ammoStock)
                stock = stock * 2 / 3;
            battery->RecountAmmo();
        }
    }
    anyFell = target.m_menNow < before;
    return markWanted;
}

bool CArty::ApplyHits(int casualties, CUnit& target, int& figure) {
    const int figures = std::min<int>(target.m_figureCount, static_cast<int>(target.m_men.size()));
    figure = -1;
    // Figure 0 cannot be picked as the point of impact, so a unit with no other figure takes no
    // hits here.
    if (figures < 2)
        return false;
    const int rolled = LoggedRand(1, figures - 1, 439);
    for (int i = 0; i < figures - 1 && figure < 0; ++i) {
        // Starts at the rolled figure and wraps round until it finds a manned one. With 5 figures
        // and a roll of 4 the order is 4, 1, 2, 3.
        const int candidate = 1 + (rolled - 1 + i) % (figures - 1);
        if (target.m_men[static_cast<size_t>(candidate)].men > 0)
            figure = candidate;
    }
    if (figure < 0 || m_men.empty())
        return false;
    const FixedVec2 impact = target.m_men[static_cast<size_t>(figure)].pose.position;
    FixedVec2 dir = impact - m_men[0].pose.position;
    FixedVec2::Normalize(dir);
    // The zone begins 2 yards short of the struck figure, on the battery's side, so that the
    // figure lies inside it and not on its edge.
    const FixedVec2 start = impact - FixedVec2::Scaled(dir, YardsToUnits(2));
    FixedVec2 zone[4];
    ImpactZone(m_munition, start, dir, zone);
    bool markWanted = false;
    // Goes through the enemies in sight, not just the target, so neighbours caught in the zone
    // suffer too.
    for (const auto& entry : m_enemiesSeen.entries) {
        CUnit* enemy = TheUnitList.GetUnit(entry.first);
        // A coarse test on the unit's location, made before the figures are checked one by one.
        if (!enemy ||
            FixedVec2::DistanceSq(enemy->Location(), start) > FixedPos::FromInt(kZoneSearchSq))
            continue;
        const int count =
            std::min<int>(enemy->m_figureCount, static_cast<int>(enemy->m_men.size()));
        for (int j = 1; j < count; ++j) {
            ManRecord& man = enemy->m_men[static_cast<size_t>(j)];
            if (man.men <= 0 || !PointInQuad(man.pose.position, zone))
                continue;
            // Rolled afresh for each figure in the zone, so the total can exceed `casualties`:
            // with 3 casualties and two figures inside, up to 6 men may fall.
            const int hits = LoggedRand(1, casualties, 245);
            for (int k = 0; k < hits && man.men > 0; ++k) {
                if (!enemy->KillMan(j, m_id, FixedPos{}))
                    break;
                AddKillsUpChain(1);
                // With canister, kills after a figure's first are drawn as scattered ricochets
                // instead of direct hits.
                const bool ricochet = k > 0 && m_munition == kCanister;
                markWanted = ImpactEffect(!ricochet, ricochet, man.pose) || markWanted;
            }
        }
    }
    return markWanted;
}

bool CArty::ImpactEffect(bool hit, bool ricochet, const FixedPose& pose) const {
    const Munition* munition = CurrentMunition();
    FixedPose at = pose;
    // A ricochet is scattered to both sides of the pose on each axis. A plain miss is shifted 500
    // to 1000 units along the facing, forward or back, and a hit stays on the figure.
    if (ricochet && !hit) {
        at.position.x += FixedPos::FromInt(RandRange(-234, 266));
        at.position.y += FixedPos::FromInt(RandRange(-234, 266));
    } else if (!hit) {
        const int sign = RandRange(0, 1) ? 1 : -1;
        at.position = at.position +
                      FixedVec2::Scaled(at.facing, FixedPos::FromInt(sign * RandRange(500, 1000)));
    }
    FixedPos ground;
    GroundHeightAt(TheMap, ground, at.position);
    // Settled before the view and option tests, so the answer is the same whether or not the
    // effect is shown.
    const bool mark = hit || (munition && munition->explodes);
    const float height = FixedPos::ToFloat(ground) + (mark ? 75.0f : RandRange(100, 1000));
    // The view test is skipped on the campaign map. Returning here drops the sound as well as the
    // smoke.
    if (!munition || (!IsCampaignMap && !IsInViewQuad(TheMap, at.position)) ||
        OptionValue("showsmoke") == 0)
        return mark;
    if (munition->impactPuff)
        SpawnEffect(kImpactPuff, at, height);
    GfxSprite* sprite = FindSprite(kEffectsFolder, munition->effectSpriteName, false);
    // A missing sprite leaves out only the picture; the sound below still plays.
    if (sprite && TheUnitList.mapDecor)
        AddMapSprite(*TheUnitList.mapDecor, at.position, sprite, height);
    PlaySfx(GetSfx(munition->soundName), std::optional<FixedVec2>(at.position), height);
    return mark;
}
