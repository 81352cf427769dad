// Callbacks of the arms (batteries, cavalry, ammunition wagons), weapon
// reach, commanders' near units, and the unit's relation to the player.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/AiUnitEntries.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/fixed/SaturatingFixed.h"
#include "game/map/Arsenal.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/ArtyFire.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitServices.h"

namespace {

// Answers the AI's questions about weapon reach, guns, cavalry, ammunition and a unit's tie to the
// player, and takes a few settings and requests back. Each callback turns its opaque handle into a
// CUnit, or through BatteryOf and CavalryOf into the class of the arm, and answers 0 or null when
// that gives nothing. So a question about guns put to a cavalry regiment is answered rather than
// refused. Distances cross this border in yards and are turned into map units on the way in and
// back on the way out.
constexpr size_t kLongBand = 3;

// Relabels the pointer for the table's opaque type: nothing is copied, null stays null, and the
// const goes because the handle type has none.
VuxMunition* MunitionHandle(const Munition* munition) {
    return reinterpret_cast<VuxMunition*>(const_cast<Munition*>(munition));
}

// A battery's range hangs on its current munition and is 0 when no munition is found for it. Other
// units, a commander of artillery included, go by FireRange.
int32_t WeaponRange(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    if (const CArty* battery = BatteryOf(u)) {
        const Munition* munition = ArtyMunitionFor(battery->m_weapon, battery->m_munition);
        return munition ? WholeYards(munition->maxRange) : 0;
    }
    FixedPos range;
    return WholeYards(unit->FireRange(range));
}
// Reads entry 3 of the weapon's range table whatever munition a battery has chosen, so for the
// same guns it can differ from WeaponRange.
int32_t WeaponReach(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    const Weapon* weapon = unit ? App.arsenal->At(unit->m_weapon) : nullptr;
    return weapon ? WholeYards(weapon->ranges[kLongBand]) : 0;
}
// A 0 stands both for cavalry whose m_mounted is 0 and for a unit that is no cavalry regiment; the
// caller cannot tell the two apart.
int32_t CavMode(VuxUnit* u) {
    const CCav* cavalry = CavalryOf(u);
    return cavalry ? cavalry->m_mounted : 0;
}
// Passing -1 only reads m_remountTime. Other values, 0 included, are stored and come back as the
// answer.
int32_t CavValue(VuxUnit* u, int32_t v) {
    CCav* cavalry = CavalryOf(u);
    return cavalry ? GetSetByValue(cavalry->m_remountTime, v) : 0;
}
int32_t FireTarget(VuxUnit* u) {
    const CArty* battery = BatteryOf(u);
    return battery ? battery->FireTarget() : 0;
}
int32_t CommanderRange(VuxUnit* u) {
    const CArty* battery = BatteryOf(u);
    return battery ? WholeYards(battery->CommanderRange()) : 0;
}
void ToggleLimber(VuxUnit* u) {
    if (CArty* battery = BatteryOf(u))
        battery->ToggleLimber();
}
int32_t FixedMunition(VuxUnit* u) {
    const CArty* battery = BatteryOf(u);
    return battery ? battery->m_fixedMunition : 0;
}
int32_t MunitionSlot(VuxUnit* u, int32_t v) {
    CArty* battery = BatteryOf(u);
    if (!battery)
        return 0;
    // Only a valid slot is stored, since m_munition later feeds the munition lookup. A value
    // outside, such as -1, turns the call into a plain read.
    if (v >= 0 && v < kMunitionKinds)
        battery->m_munition = v;
    return battery->m_munition;
}
VuxMunition* MunitionForRange(VuxUnit* u, int32_t yards, VuxUnit* target) {
    CArty* battery = BatteryOf(u);
    if (!battery)
        return nullptr;
    // Without a target there is nothing to choose for: the answer is the munition in use, and
    // `yards` is ignored.
    if (!target)
        return MunitionHandle(ArtyMunitionFor(battery->m_weapon, battery->m_munition));
    // The chooser gets a copy of the stocks, so nothing it does to the array can touch the
    // battery's ammunition.
    int32_t stocks[kMunitionKinds];
    for (int i = 0; i < kMunitionKinds; ++i)
        stocks[i] = battery->m_ammoStock[static_cast<size_t>(i)];
    const CUnit* enemy = UnitOf(target);
    // The fourth argument is true for an enemy that is not holding a fort. The range is saturated
    // so that a huge yard count stays at the end of the scale.
    return MunitionHandle(ChooseArtyMunition(
        stocks, YardsToUnitsSaturated(yards), enemy->BranchType(),
        (enemy->m_flags & kWorkHoldingFort) == 0, battery->m_munition, battery->m_weapon,
        battery->m_fixedMunition, battery->AttributeLevel(kAttrExperience)));
}
int32_t EnoughNear(VuxUnit* u, int32_t* sqYards, int32_t n) {
    const CUnit* unit = UnitOf(u);
    if (!unit || !unit->IsCommander() || !sqYards)
        return 0;
    // The caller gives squared yards, so 10000 means 100 yards. It is rooted first and squared
    // again after scaling, because one multiplication by UnitsPerYard would convert only one of
    // the two factors. Zero or less counts as distance 0 and never reaches the root.
    const FixedPos yards = *sqYards > 0 ? FixedSqrt(FixedPos::FromInt(*sqYards)) : FixedPos{};
    const FixedPos distance = FixedMulSaturated(yards, UnitsPerYard);
    return TruthOf(EnoughNearUnits(*unit, SquareSaturated(distance), n));
}
int32_t WagonResupply(VuxUnit* w, VuxUnit* u) {
    CUnit* wagon = UnitOf(w);
    CUnit* unit = UnitOf(u);
    if (!wagon || !unit)
        return 0;
    // A wagon is kept from resupplying itself. The answer is the first unit's branch whether or
    // not anything was handed over.
    if (wagon->BranchType() == kBranchAmmunition && unit != wagon)
        CUnit::Resupply(0, *unit, *wagon);
    return wagon->BranchType();
}
int32_t NeedsResupply(VuxUnit* u, int32_t* shortfall) {
    const CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    int32_t lacking = 0;
    const bool needs = unit->NeedsResupply(lacking);
    // Written even when the answer is no, but left alone when the unit is missing.
    if (shortfall)
        *shortfall = lacking;
    return TruthOf(needs);
}
bool IsPlayerKey(const CUnit& unit) {
    return OobKey::Equals(unit.m_key, App.playerKey);
}
int32_t IsPlayers(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    // Wider than IsPlayerUnit: during a multiplayer session a key that MpFindPlayerByKey finds
    // counts too. The session is tested first, so the lookup is skipped outside one.
    return TruthOf(unit && (IsPlayerKey(*unit) || (MpSession && MpFindPlayerByKey(unit->m_key))));
}
int32_t PlayerKeyMatch(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    const OobKey& player = App.playerKey;
    // A 0 in the player's first level matches every side. With player levels 0 and 3 at places 0
    // and 2, a unit with 1 and 3 matches; with 2 and 3 in the player's key it does not. Place 1
    // plays no part.
    return TruthOf((player.levels[0] == 0 || player.levels[0] == unit->m_key.levels[0]) &&
                   player.levels[2] == unit->m_key.levels[2]);
}
int32_t PlayerCanCommand(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && unit->PlayerCanCommand());
}
int32_t IsPlayerUnit(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && IsPlayerKey(*unit));
}
char* Name(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return unit ? const_cast<char*>(unit->Name()) : nullptr;
}

} // namespace

void FillUnitArmEntries(AiCallbackTable& t) {
    t.AiUnitWeaponRange = WeaponRange;
    t.AiUnitWeaponReach = WeaponReach;
    t.AiCavMode = CavMode;
    t.AiCavValue = CavValue;
    t.AiArtyFireTarget = FireTarget;
    t.AiArtyCommanderRange = CommanderRange;
    t.AiArtyCommanderRange2 = CommanderRange;
    t.AiArtyToggleLimber = ToggleLimber;
    t.AiArtyFixedMunition = FixedMunition;
    t.AiArtyMunition = MunitionSlot;
    t.AiArtyMunitionForRange = MunitionForRange;
    t.AiHqEnoughNearUnits = EnoughNear;
    t.AiWagonResupply = WagonResupply;
    t.AiUnitNeedsResupply = NeedsResupply;
    t.AiUnitIsPlayers = IsPlayers;
    t.AiUnitPlayerKeyMatch = PlayerKeyMatch;
    t.AiUnitPlayerCanCommand = PlayerCanCommand;
    t.AiUnitIsPlayerUnit = IsPlayerUnit;
    t.AiUnitName = Name;
}
