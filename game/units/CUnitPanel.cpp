// The selected unit on the battle screen's information panel: its values
// published as predefined UI variables, its chain of command, and the small
// texts every unit answers: its label, its status key and its list of
// targets.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/Arsenal.h"
#include "game/map/Forts.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPanelText.h"
#include "game/units/UnitServices.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

namespace {

// Copies a unit's values into the VariableStore, where the panel finds them by index or by name,
// and builds the unit's short texts. InfoPanel runs PublishUiVars first and then adds the fuller
// set of attributes, weapon, skills and state, while PublishUiVars alone gives the shorter set. An
// index can hold a number and a text side by side, and several do. Values that do not apply are
// mostly written as 0 or empty text, so that those of the unit shown before do not remain.
// StatusTextIdWith picks the status used by both the panel and the label.
constexpr int kMaxBand = 4;
constexpr int kOptimalBand = 1;
// Passed to LevelValue as a level, to get the top value of an attribute for the panel's maximum.
constexpr int kPastEveryLevel = 10000;
constexpr int kChainLevels = 5;
constexpr int kPlayerSlots = 20;
constexpr int kShownTargets = 6;

VariableStore& Store() {
    return *App.variables;
}

int32_t KeyDepth(const OobKey& key) {
    int32_t depth = 0;
    // Counts the filled levels below the side and stops at the first zero: {1, 2, 3, 0, 0, 0}
    // gives 2, and {1, 2, 0, 4, 0, 0} gives 1. The limit of 5 keeps the index at 5 or below.
    while (depth < 5 && key.levels[static_cast<size_t>(depth) + 1] != 0)
        ++depth;
    return depth;
}

std::string TerrainText(const MapBrush* brush) {
    if (!brush)
        return {};
    std::string name = brush->name;
    // Only a name that begins with "IDS_" is a text key; other names are shown as they stand.
    if (name.rfind("IDS_", 0) == 0)
        LocalizeText(name, false, true);
    return name;
}

void PublishFort(const CUnit& unit, const MapBrush* brush) {
    VariableStore& store = Store();
    // The brush is part of the test, so the lines below read it only when there is one. For a unit
    // outside a fort they write zeros and an empty name over the last fort's values.
    const bool holding = (unit.m_flags & kWorkHoldingFort) != 0 && brush;
    store.SetNumberByIndex(kVarFortcapacityMAX, holding ? brush->capacity : 0);
    store.SetNumberByIndex(kVarFortcapacity, holding ? brush->garrisonMen : 0);
    store.SetNumberByIndex(kVarFortdamageMAX, holding ? brush->maxDamage : 0);
    store.SetNumberByIndex(kVarFortdamage, holding ? FortDamage(*brush) : 0);
    store.SetTextByIndex(kVarFortname, holding ? brush->name : std::string());
}

// "#myid" goes to the settings file; the panel refills every frame, so it
// is written only when the selection changed.
void PublishMyId() {
    int32_t id = -1;
    // With nothing selected, the last id stays in the store.
    if (!TheUnitList.GetSelectedUnit(&id))
        return;
    int32_t shown = 0;
    if (Store().FindNumber("#myid", shown) && shown == id)
        return;
    Store().SetNumber("#myid", id);
}

// Gives the same position that FormType takes as its argument: with formations {4, 9, 11}, a unit
// in formation 9 gives 1. The result is -1 if the class or formation is missing or the formation
// is not in the list.
int FormationPosition(const CUnit& unit) {
    if (!unit.m_classType || !unit.m_formation)
        return -1;
    const std::vector<int32_t>& list = unit.m_classType->formations;
    const auto it = std::find(list.begin(), list.end(), unit.m_formation->id);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int32_t AiType(const CUnit& unit) {
    // Keeps only the low eight bits of arm, so 0x203 would give 3; a unit without a class or type
    // gives 0.
    return unit.m_classType && unit.m_classType->type ? unit.m_classType->type->arm & 0xFF : 0;
}

void PublishFlagsAndTypes(CUnit& unit, const MapBrush* brush) {
    VariableStore& store = Store();
    // The sense is turned round: 1 means that the unit is not moving.
    store.SetNumberByIndex(kVarHalt, unit.IsMoving(false) ? 0 : 1);
    store.SetNumberByIndex(kVarUseroads, unit.m_waypoints.empty() ? 0 : 1);
    store.SetNumberByIndex(kVarVisible, unit.m_seen ? 1 : 0);
    store.SetTextByIndex(kVarVisible, PanelText(unit.m_seen ? "IDS_Yes" : "IDS_No"));
    // Set for the player's own unit as well as for one whose command has been taken.
    store.SetNumberByIndex(kVarTakecomm,
                           OobKey::Equals(unit.m_key, App.playerKey) || unit.m_takeCommand);
    store.SetNumberByIndex(kVarHidden, unit.m_hidden ? 1 : 0);
    // Outside a multiplayer session the sides "#player1side" to "#player20side" are set to 0, so
    // none are left from an earlier session.
    if (MpSession)
        UnitServices.publishPlayers();
    else
        for (int n = 1; n <= kPlayerSlots; ++n)
            store.SetNumberLocal(FormatBounded("#player%dside", n), 0);
    store.SetNumberByIndex(kVarDefbonus, brush && brush->cover != 0 ? 1 : 0);
    store.SetTextByIndex(kVarMpplayername, "");
    store.SetNumberByIndex(kVarFormtype, FormationPosition(unit));
    store.SetNumberByIndex(kVarUnitAItype, AiType(unit));
    // The same type as above, but published as 0 unless the unit is a commander.
    store.SetNumberByIndex(kVarOnlyoffAItype, unit.IsCommander() ? AiType(unit) : 0);
}

std::string LevelText(int attribute, int level) {
    const char* name = App.unitAttributes->LevelName(level, attribute, false);
    // The name may be null, and a std::string must not be built from a null pointer.
    std::string text = name ? name : "";
    LocalizeText(text, false, true);
    return text;
}

int Level(const CUnit& unit, int attribute) {
    return unit.AttributeLevel(attribute);
}

void PublishAttributes(const CUnit& unit) {
    VariableStore& store = Store();
    const UnitAttributeTable& table = *App.unitAttributes;
    store.SetTextByIndex(kVarMorale, LevelText(kAttrMorale, Level(unit, kAttrMorale)));
    store.SetTextByIndex(kVarFatigue, LevelText(kAttrFatigue, Level(unit, kAttrFatigue)));
    store.SetTextByIndex(kVarExplvl, LevelText(kAttrExperience, Level(unit, kAttrExperience)));
    store.SetNumberByIndex(kVarMoralemin, 0);
    store.SetNumberByIndex(kVarMoralemax, table.LevelValue(kAttrMorale, kPastEveryLevel));
    store.SetNumberByIndex(kVarFatiguemin, 0);
    store.SetNumberByIndex(kVarFatiguemax, table.LevelValue(kAttrFatigue, kPastEveryLevel));
    store.SetNumberByIndex(kVarExpmax, table.LevelValue(kAttrExperience, kPastEveryLevel));
}

void PublishNames(const CUnit& unit) {
    VariableStore& store = Store();
    const CUnit* superior = unit.m_superior;
    // A unit with no superior shows its own second name in place of the superior's.
    store.SetTextByIndex(kVarName2, superior ? superior->SecondName() : unit.SecondName());
    std::string name3;
    // A split-off part shows a fixed text here instead of the name two levels up. With neither,
    // the empty text clears the name of the unit shown before.
    if (unit.m_primaryId > 0)
        name3 = PanelText("IDS_Split_Regiment");
    else if (superior && superior->m_superior)
        name3 = superior->m_superior->SecondName();
    store.SetTextByIndex(kVarName3, name3);
}

void PublishWeapon(const CUnit& unit) {
    const Weapon* weapon = App.arsenal->At(unit.m_weapon);
    if (unit.m_weapon < 0 || !weapon)
        return;
    VariableStore& store = Store();
    const FixedPos maxYards = App.arsenal->WeaponRangeYards(unit.m_weapon, kMaxBand);
    const FixedPos optYards = App.arsenal->WeaponRangeYards(unit.m_weapon, kOptimalBand);
    store.SetTextByIndex(kVarWeapon, weapon->displayName);
    store.SetTextByIndex(kVarWeapon2, weapon->text);
    store.SetNumberByIndex(kVarWeaponmax, static_cast<int32_t>(FixedPos::ToInt(maxYards)));
    store.SetNumberByIndex(kVarWeaponopt, static_cast<int32_t>(FixedPos::ToInt(optYards)));
    // The same index as the number above, here as text with the word for yards added.
    store.SetTextByIndex(kVarWeaponmax, FormatBounded("%3.0f %s", FixedPos::ToDouble(maxYards),
                                                      PanelText("IDS_YARDS").c_str()));
}

void PublishSeconds(int index, int32_t ticks) {
    // There are 360 ticks to a second and the division drops the rest: 900 ticks show as 2
    // seconds, and 359 as 0.
    const int32_t seconds = ticks / 360;
    Store().SetNumberByIndex(index, seconds);
    Store().SetTextByIndex(index,
                           FormatBounded("%d %s", seconds, PanelText("IDS_SECONDS").c_str()));
}

void PublishSkills(const CUnit& unit) {
    VariableStore& store = Store();
    const UnitAttributeTable& table = *App.unitAttributes;
    // Skills are the attributes after morale, numbered from 1. The second one fills "#skill2cur"
    // with its value, "$skill2cur" with its level's name and "#skill2max" with its top value.
    for (int i = kAttrMorale + 1; i < table.Count(); ++i) {
        const int n = i - kAttrMorale;
        const std::string cur = FormatBounded("skill%dcur", n);
        store.SetNumberLocal("#" + cur, unit.AttributeValue(i));
        store.SetLocal("$" + cur, LevelText(i, Level(unit, i)));
        store.SetNumberLocal(FormatBounded("#skill%dmax", n), table.LevelValue(i, 1000));
    }
}

bool IsResting(const CUnit& unit) {
    // Commanders and couriers never count as resting. The empty test must come before the level
    // data is handed to ModifierSum below.
    if (unit.IsCommander() || unit.BranchType() == kBranchCourier || unit.m_attrLevel.empty())
        return false;
    const MapBrush* brush = unit.BrushUnder();
    const int32_t modifier = App.unitAttributes->ModifierSum(24, unit.m_attrLevel.data());
    // Only a change above zero counts as rest; a unit whose fatigue stands still is not resting.
    return App.stateTables->FatigueChange(unit.m_state, unit.UnitTypeParam(),
                                          brush ? brush->blocksLowDetail : 0, modifier) > 0;
}

std::string YesNo(bool yes) {
    // The key is wrapped in "#{...}" and LocalizeText gets false as its last argument, unlike the
    // bare keys elsewhere, so the two forms should not be mixed.
    std::string text = yes ? "#{IDS_Yes}" : "#{IDS_No}";
    LocalizeText(text, false, false);
    return text;
}

void PublishState(const CUnit& unit) {
    VariableStore& store = Store();
    store.SetNumberByIndex(kVarResting, IsResting(unit) ? 1 : 0);
    store.SetNumberByIndex(kVarLeaderbonus, unit.m_leaderBonus > 0);
    store.SetNumberByIndex(kVarUnitbonus, unit.m_supportBonus > 0);
    store.SetTextByIndex(kVarLeaderbonus, YesNo(unit.m_leaderBonus > 0));
    store.SetTextByIndex(kVarUnitbonus, YesNo(unit.m_supportBonus > 0));
    // The same three conditions give "IDS_Rallying" in StatusTextIdWith, so a change here belongs
    // there too. The two can still differ, since the status text may stop at an earlier case such
    // as being engaged.
    const bool rallying =
        unit.IsRecovered() && unit.Attribute8Level() < 8 && unit.m_leaderBonus > 0;
    store.SetNumberByIndex(kVarRallying, rallying ? 1 : 0);
    // The flag marks a detached unit, so the value is turned round to say attached.
    store.SetNumberByIndex(kVarAttached, (unit.m_unitFlags & kUnitDetached) ? 0 : 1);
    store.SetNumberByIndex(kVarBlocked, (unit.m_unitFlags & kUnitFireBlocked) ? 1 : 0);
    store.SetNumberByIndex(kVarShootover, (unit.m_flags & kWorkOverFriends) ? 1 : 0);
    store.SetNumberByIndex(kVarFlankfire, unit.FlankHitRecently() ? 1 : 0);
    store.SetNumberByIndex(kVarElevbonus, unit.FiredFromHeightRecently() ? 1 : 0);
    store.SetNumberByIndex(kVarAmmostart, unit.m_ammoStart);
    store.SetNumberByIndex(kVarTargets, static_cast<int32_t>(unit.m_enemiesSeen.entries.size()));
    store.SetNumberByIndex(kVarMencaparty, unit.m_menTransferred);
    int32_t deserted = 0;
    int32_t killed = 0;
    int32_t wounded = 0;
    // Fills its arguments in the order deserted, killed, wounded; mixing them up would compile
    // without complaint, since all three have the same type.
    unit.SplitLosses(deserted, killed, wounded);
    store.SetNumberByIndex(kVarCaskilled, killed);
    store.SetNumberByIndex(kVarCaswound, wounded);
    store.SetNumberByIndex(kVarCasdesert, deserted);
}

std::string DistanceLine(const char* format, const CUnit& unit, FixedPos distance) {
    const int32_t yards =
        UnitsPerYard > FixedPos{}
            ? static_cast<int32_t>(FixedPos::ToInt(FixedDiv(distance, UnitsPerYard)))
            : 0;
    return FormatBounded(format, unit.Name(), yards, PanelText("IDS_YARDS").c_str());
}

CUnit* PrimaryTarget(const CUnit& unit) {
    // An ordered target comes first, then the melee opponent, then the closest enemy seen. Once a
    // target id is set, its lookup is returned as it is, without falling back to the other two.
    if (unit.m_targetUnitId >= 0)
        return TheUnitList.GetUnit(unit.m_targetUnitId);
    if (unit.m_meleeTarget)
        return unit.m_meleeTarget;
    return unit.m_enemiesSeen.ClosestUnit();
}

} // namespace

void CUnit::PublishUiVars() {
    VariableStore& store = Store();
    const MapBrush* brush = m_cell;
    store.SetTextByIndex(kVarSelunitID, FormatBounded("%d", int{m_id}));
    store.SetNumberByIndex(kVarVolley, (m_flags & kWorkVolley) ? 1 : 0);
    store.SetTextByIndex(kVarTerrain, TerrainText(brush));
    store.SetTextByIndex(kVarTerrainid, brush ? brush->name : std::string());
    PublishMyId();
    store.SetTextByIndex(kVarTxtid, m_idName);
    // A commander is published as 0 whatever his branch, so kVarOfficer is what marks him out.
    store.SetNumberByIndex(kVarUnittype, IsCommander() ? 0 : BranchType());
    store.SetNumberByIndex(kVarInfort, (m_flags & kWorkHoldingFort) ? 1 : 0);
    store.SetNumberByIndex(kVarNormx, m_pictFirst);
    store.SetNumberByIndex(kVarNormy, m_pictLast);
    store.SetNumberByIndex(kVarTerrainval, brush ? brush->id : 0);
    store.SetNumberByIndex(kVarRank, KeyDepth(m_key));
    store.SetNumberByIndex(kVarSide, m_key.levels[0]);
    store.SetNumberByIndex(kVarOfficer, IsCommander() ? 1 : 0);
    store.SetTextByIndex(kVarMen, MenText(m_menNow));
    store.SetNumberByIndex(kVarMenstart, m_menStart);
    store.SetTextByIndex(kVarStatus, PanelText(StatusTextId()));
    store.SetNumberByIndex(kVarMendead, m_losses);
    store.SetNumberByIndex(kVarEnemydead, m_kills);
    store.SetTextByIndex(kVarName, m_name);
    store.SetNumberByIndex(kVarRegstate, m_state);
    PublishFort(*this, brush);
    PublishFlagsAndTypes(*this, brush);
}

void CUnit::InfoPanel() {
    // Comes first because it fills the basic values, to which the lines below add the rest.
    PublishUiVars();
    VariableStore& store = Store();
    const FormationDef* formation = EffectiveFormation();
    store.SetNumberByIndex(kVarFormnum, formation ? formation->id : 0);
    store.SetTextByIndex(kVarGrade, FormatBounded("%3.1f", static_cast<double>(m_points)));
    PublishAttributes(*this);
    PublishNames(*this);
    store.SetNumberByIndex(kVarMencur, m_menNow);
    store.SetNumberByIndex(kVarMencas, m_losses);
    // This index already holds the number set by PublishUiVars, which says whether the unit is a
    // commander; the text beside it names the superior.
    store.SetTextByIndex(kVarOfficer, m_superior ? m_superior->Name() : "");
    store.SetNumberByIndex(kVarAmmo, m_ammo);
    store.SetNumberByIndex(kVarAmmoman, RoundsPerMan());
    store.SetTextByIndex(kVarAmmostr, FormatBounded("%d", m_ammo));
    store.SetNumberByIndex(kVarMoralecur, EffectiveMorale());
    store.SetNumberByIndex(kVarFatiguecur, AttributeValue(kAttrFatigue));
    store.SetNumberByIndex(kVarExpcur, AttributeValue(kAttrExperience));
    store.SetNumberByIndex(kVarMoralelvl, AttributeLevel(kAttrMorale));
    store.SetNumberByIndex(kVarFatiguelvl, AttributeLevel(kAttrFatigue));
    // Men lost over men at the start: a unit that began with 400 and now has 350 shows "50/400".
    store.SetTextByIndex(kVarCasstart, FormatBounded("%d/%d", m_menStart - m_menNow, m_menStart));
    PublishWeapon(*this);
    PublishSeconds(kVarReloadsec, m_reloadTicks);
    PublishSeconds(kVarStabsec, MeleeBlowTicks());
    // Shows guarding rather than plain following: GuardSel sets the mode to 1 and FollowNone
    // clears it, while Follow does not touch it.
    store.SetNumberByIndex(kVarFollow, m_guardMode);
    PublishSkills(*this);
    PublishState(*this);
}

void CUnit::SetChainVariables() {
    VariableStore& store = Store();
    // All five places are first set to -1, so a short chain leaves no ids from the last unit. They
    // run from the direct superior upwards: with two superiors, the first two hold ids and the
    // other three stay at -1. The indexes must follow kVarSellead1 without a gap.
    for (int i = 0; i < kChainLevels; ++i)
        store.SetNumberByIndex(kVarSellead1 + i, -1);
    const CUnit* above = m_superior;
    for (int i = 0; i < kChainLevels && above; ++i, above = above->m_superior)
        store.SetNumberByIndex(kVarSellead1 + i, above->m_id);
}

void CUnit::FormatLabel(std::string& out) {
    out = m_name;
    // The status is added only for units on the player's own side, as in "Name-Resting"; others
    // show just their name.
    if (m_key.levels[0] == App.playerKey.levels[0])
        out += "-" + PanelText(StatusTextId());
}

const char* CUnit::StatusTextId() const {
    return StatusTextIdWith(nullptr, true);
}

// The first case that fits wins, so the order of the tests ranks the states: a unit both engaged
// and detached reads as engaged. The result is a text key, which callers still have to translate,
// as PanelText does for the label.
const char* CUnit::StatusTextIdWith(const char* (*ownKey)(const CUnit&), bool coverKey) const {
    // A unit out of play has just two answers, and the eliminated flag picks between them,
    // whatever its state.
    if (m_outOfPlay)
        return (m_unitFlags & kUnitEliminated) ? "IDS_Captured" : "IDS_UATT_ROUTED";
    if (m_state == 12)
        return "IDS_UATT_ROUTED";
    if (m_state == 10)
        return "IDS_Retreating";
    // The caller's own key ranks below routed and retreating but above the rest. A null function,
    // or a null answer from it, goes on to the tests below.
    if (const char* own = ownKey ? ownKey(*this) : nullptr)
        return own;
    if (IsEngaged())
        return "IDS_Engaged";
    if (m_unitFlags & kUnitDetached)
        return "IDS_Detached";
    if (IsRecovered() && Attribute8Level() < 8 && m_leaderBonus > 0)
        return "IDS_Rallying";
    // Level 1 is the same level at which MoraleAllows takes nothing but a retreat from a unit that
    // is not a commander.
    if (AttributeLevel(kAttrMorale) == 1)
        return "IDS_UATT_BROKEN";
    if (IsMoving(false))
        return "IDS_Moving";
    // State 8 is the one the Cover order tests for lying down; a caller passing false for coverKey
    // gets the resting text instead.
    return coverKey && m_state == 8 ? "IDS_Taking_Cover" : "IDS_Resting";
}

std::string CUnit::TargetingText() {
    std::vector<std::string> lines;
    // Next walks the list from a cursor it shares between calls, so the walk has to be started
    // again here.
    m_enemiesSeen.ResetCursor();
    const CUnit* primary = PrimaryTarget(*this);
    FixedPos distance;
    // The primary target gets its own line only if it is among the enemies seen, which is also
    // where its distance comes from.
    const bool primaryShown = primary && m_enemiesSeen.DistanceTo(*primary, distance);
    if (primaryShown)
        lines.push_back(
            DistanceLine(m_targetUnitId >= 0 ? "Targeting: %s %d %s" : "Primary Target: %s %d %s",
                         *primary, distance));
    CUnit* other = nullptr;
    int written = 0;
    while (m_enemiesSeen.Next(other, distance)) {
        // It already has the first line, so it is neither listed again nor counted towards the
        // limit.
        if (primaryShown && other == primary)
            continue;
        // After six other targets a single closing line stands in for the remaining ones.
        if (written == kShownTargets) {
            lines.push_back(
                FormatBounded("%d Other Target(s)",
                              static_cast<int>(m_enemiesSeen.entries.size()) - kShownTargets));
            break;
        }
        lines.push_back(DistanceLine("%s %d %s", *other, distance));
        ++written;
    }
    // With nobody in the list, the closest unit in the separate m_targets list is named instead,
    // if there is one.
    if (m_enemiesSeen.entries.empty()) {
        lines.emplace_back("No Valid Targets in Weapon Range");
        if (const CUnit* closest = m_targets.ClosestUnit())
            lines.push_back(DistanceLine("Closest Visible Unit: %s %d %s", *closest,
                                         m_targets.closestDistance));
    }
    std::string text;
    for (const std::string& line : lines) {
        // Each line goes both to the debug lines and into the returned text, where every line, the
        // last included, ends in a newline.
        App.debugLines.push_back(line);
        text += line + "\n";
    }
    return text;
}
