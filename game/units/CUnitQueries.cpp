// The small questions the steps of the unit tick, the headquarters and the AI
// callbacks ask of a unit: may it engage that enemy, who attacks it, may the
// player command it, is it seen, how far does it reach.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/Forts.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapEffects.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/SightList.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"
#include "game/units/UnitTypes.h"

namespace {

// Answers questions about a unit by combining its flags, state, attribute levels and sight lists.
// Ids from those lists are looked up in TheUnitList, and one that finds no unit is skipped. Most
// of the methods only read; SetSeen writes the sighting fields of the unit passed to it,
// CollectTargets fills the caller's list and ShowCasualtyEffect spawns effects.
constexpr int kThirdFormation = 2;

bool InOrAtFort(const CUnit& unit) {
    const MapBrush* brush = unit.BrushUnder();
    return (brush && brush->IsFort()) || FindFortByUnit(unit.m_id) != nullptr;
}

} // namespace

// A null unit means the closest enemy in m_enemiesSeen; with none there, the answer is no.
bool CUnit::CanEngageUnit(CUnit* unit, int ignoreFormation) {
    CUnit* enemy = unit ? unit : m_enemiesSeen.ClosestUnit();
    if (!enemy)
        return false;
    // The two sides are tested differently: the enemy is refused on fort ground or when a fort is
    // found by its id, this unit only in the second case. Merely standing on fort ground does not
    // stop it.
    if (InOrAtFort(*enemy) || FindFortByUnit(m_id))
        return false;
    const FormationDef* formation = EffectiveFormation();
    if (!ignoreFormation && formation && formation->holdInMelee)
        return false;
    // An enemy in state 10 can be engaged only if it is artillery in limber state 1 or 3, or if
    // this unit has the unit type flag.
    if (enemy->m_state == 10) {
        const int limber = enemy->LimberState();
        const bool limbering = enemy->IsArtillery() && (limber == 1 || limber == 3);
        if (!limbering && !HasUnitTypeFlag())
            return false;
    }
    return m_menNow > 0 && enemy->m_menNow > 0 && enemy->m_state != 12 &&
           enemy->AttributeLevel(kAttrMorale) >= 2 && !enemy->m_outOfPlay && !enemy->m_hidden;
}

// The unit returned is an enemy in sight, not a subordinate: the first in list order that has this
// unit as its melee target and is in state 6 or 7.
CUnit* CUnit::FindSubordinateInState() {
    for (const auto& [id, distance] : m_enemiesSeen.entries) {
        CUnit* enemy = TheUnitList.GetUnit(id);
        if (enemy && enemy->m_meleeTarget == this && (enemy->m_state == 6 || enemy->m_state == 7))
            return enemy;
    }
    return nullptr;
}

void CUnit::CollectTargets(NearUnitList& collector) {
    for (const auto& [id, distance] : m_targets.entries) {
        if (const CUnit* unit = TheUnitList.GetUnit(id))
            SightList::AddUnit(collector, *unit, distance);
    }
}

bool CUnit::IsHoldingObjective(int) {
    if (IsEngaged())
        return true;
    // This must hold before entry 2 is read below; it rules out a null class or formation and a
    // list with fewer than three entries.
    const bool listed = m_classType && m_formation &&
                        m_classType->formations.size() > static_cast<size_t>(kThirdFormation);
    return listed && m_formation->id == m_classType->formations[kThirdFormation];
}

bool CUnit::CanMarch() const {
    // Fatigue level 0 stops only infantry that is not a commander.
    return AttributeLevel(kAttrFatigue) > 0 || IsCommander() || BranchType() != kBranchInfantry;
}

bool CUnit::IsAvailable() const {
    return !(m_unitFlags & (kUnitEliminated | kUnitPlaceholder)) && !m_outOfPlay && !m_hidden;
}

bool CUnit::IsInPlay() const {
    return !IsPlaceholder() && !m_outOfPlay && !m_hidden;
}

bool CUnit::PlayerCanCommand() const {
    if (m_flags & kWorkLocked)
        return false;
    // The player may command the unit whose key he holds and units below it; a depth of 0 or less
    // is refused.
    if (!OobKey::Equals(m_key, App.playerKey) &&
        OobKey::SubordinateDepth(m_key, App.playerKey) <= 0)
        return false;
    return !MpSession || MpIsLocalCommand(m_key);
}

bool CUnit::IsPlayerSide() const {
    // A player key with 0 in its first level matches every unit.
    return App.playerKey.levels[0] == 0 || m_key.levels[0] == App.playerKey.levels[0];
}

void CUnit::SetSeen(CUnit& unit, bool seen) {
    // A placeholder is never marked as seen, whatever the caller asks. The last position is stored
    // only on the change from seen to unseen, so repeated calls do not overwrite it with later
    // positions.
    if (!seen || unit.IsPlaceholder()) {
        if (unit.m_seen)
            unit.m_lastSeenPos = unit.Location();
        seen = false;
    }
    unit.m_seen = seen;
    unit.m_seenByPlayer = seen;
}

std::string CUnit::LastName() const {
    std::string text = "#{" + m_idName + "_Last}";
    TranslateTags(text, false);
    // Text that still starts with '#' counts as untranslated, and the full m_name is returned
    // uncut.
    return text.empty() || text[0] == '#' ? m_name : CutToNameField(text);
}

void CUnit::ShowCasualtyEffect(const ManRecord& figure, const CUnit& unit) {
    FixedPose pose = figure.pose;
    if (figure.flags & kManReversed)
        pose.facing = -pose.facing;
    FixedPos ground;
    GroundHeightAt(TheMap, ground, pose.position);
    const float height = FixedPos::ToFloat(ground);
    SpawnEffect(unit.IsArtillery() ? 0 : 4, pose, height);
    // A unit holding a fort gets a second effect three yards above the first, with the figure's
    // stored facing even when the figure is reversed.
    if (unit.m_flags & kWorkHoldingFort) {
        FixedPose above = figure.pose;
        SpawnEffect(4, above, height + 3.0f * FixedPos::ToFloat(UnitsPerYard));
    }
}
