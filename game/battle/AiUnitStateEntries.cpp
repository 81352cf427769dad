// Callbacks of a unit's strength, morale, state, type and flag bits.
#include "game/app/shared/GameApp.h"
#include "game/battle/AiUnitEntries.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CArty.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitList.h"
#include "game/units/UnitStates.h"
#include "game/units/UnitTypes.h"

namespace {

// Command code that Rout puts into the record it hands to the unit.
constexpr int kRouteCode = 11;
// Cause passed along with every morale change that comes in through ChangeMorale below.
constexpr int kMoraleCause = 777;
// Windows in game ticks, at 360 ticks per second: 180 seconds make 64800 and 60 seconds make
// 21600.
constexpr int64_t kThreeMinutes = 64800;
constexpr int64_t kOneMinute = 21600;
constexpr uint8_t kManFlagBit3 = 0x08;
constexpr uint32_t kFlagBit5 = 0x20;
constexpr uint32_t kFlagBit7 = 0x80;

// Index check for numbers that come from a plug-in. An index equal to the size is refused, and an
// empty list refuses every index.
bool InList(int32_t n, size_t size) {
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Drops morale to level 0 and sends the unit a rout command unless it is already routed. The
// result is 1 for any real unit, so it does not tell whether a command was issued.
int32_t Rout(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    if (InList(kAttrMorale, unit->m_attrLevel.size()))
        unit->m_attrLevel[kAttrMorale] = 0;
    // Level and value are stored separately, so the value is taken from the table entry for level
    // 0 to keep the pair in agreement.
    if (InList(kAttrMorale, unit->m_attrValue.size()))
        unit->m_attrValue[kAttrMorale] =
            static_cast<int16_t>(App.unitAttributes->LevelValue(kAttrMorale, 0));
    // A unit already in the routed state gets no second command, but its morale fields are still
    // reset.
    if (unit->m_state != kStateRouted) {
        GameCommand route = FreshGameCommand();
        route.code = kRouteCode;
        route.arg = 1;
        route.unitId = unit->m_id;
        unit->ExecuteCommand(route);
    }
    // Set after the command, so both levels end at 0 whatever it did to them. Being equal, they
    // also make MoraleTrend report 0.
    unit->m_moraleLevel = 0;
    unit->m_moraleLevelPrev = 0;
    return 1;
}
// Hands back the pointer it was given, even when no unit stands behind it.
VuxUnit* ClearFollow(VuxUnit* u) {
    if (CUnit* unit = UnitOf(u)) {
        unit->m_followUnit = nullptr;
        unit->m_guardMode = 0;
    }
    return u;
}
// The result is the morale level after the change, not the amount by which it moved.
int32_t ChangeMorale(VuxUnit* u, int32_t v) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    unit->ChangeMorale(kMoraleCause, v);
    return unit->AttributeLevel(kAttrMorale);
}
// Returns the fatigue level read after the addition, not the amount added.
int32_t AddFatigue(VuxUnit* u, int32_t v) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    unit->AddAttribute7(v);
    return unit->AttributeLevel(kAttrFatigue);
}
// Gives null both for a unit without a class and for a class without a type, so callers need a
// single test.
const UnitType* TypeOf(const CUnit& unit) {
    return unit.m_classType ? unit.m_classType->type : nullptr;
}
// Parameter 3 of the type is a loss percentage. With 25 the share is 1 - 0.25 = 0.75, so a unit
// that started with 400 men is below strength at 299 but not at 300, as the comparison is strict.
int32_t BelowStrength(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    const UnitType* type = unit ? TypeOf(*unit) : nullptr;
    if (!type)
        return 0;
    const FixedPos share =
        FixedPos::IntMinus(1, FixedPos::DivInt(FixedPos::FromInt(type->params[3]), 100));
    return TruthOf(FixedPos::FromInt(unit->m_menNow) <
                   FixedMul(share, FixedPos::FromInt(unit->m_menStart)));
}
// An index outside the parameter list reads as 0, which a caller cannot tell from a stored 0.
int32_t TypeParam(VuxUnit* u, int32_t n) {
    const CUnit* unit = UnitOf(u);
    const UnitType* type = unit ? TypeOf(*unit) : nullptr;
    return type && InList(n, type->params.size()) ? type->params[static_cast<size_t>(n)] : 0;
}
int32_t TypeNumber(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    const UnitType* type = unit ? TypeOf(*unit) : nullptr;
    return type ? type->arm : 0;
}
// A battery reports only the stock of the munition it has selected, not the sum of its stocks. If
// that index lies outside the list the answer is 0, with no fallback to the unit's own ammo field,
// which serves units that are not batteries.
int32_t Ammo(VuxUnit* u) {
    if (const CArty* battery = BatteryOf(u))
        return InList(battery->m_munition, battery->m_ammoStock.size())
                   ? battery->m_ammoStock[static_cast<size_t>(battery->m_munition)]
                   : 0;
    const CUnit* unit = UnitOf(u);
    return unit ? unit->m_ammo : 0;
}
// The index selects what is read: -1 asks for the depth of the key, 0 to LevelCount - 1 for one
// level, LevelCount for the spare field. Other values give 0.
int32_t KeyByte(VuxUnit* u, int32_t n) {
    const CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    if (n == -1) {
        // Depth is the index of the last level before the first zero. Levels 1, 2, 3, 0 give 2.
        // Level 0 is not tested, so a key of zeros also gives 0.
        int32_t level = 0;
        // The bound is tested before the read, so a key with every level filled stops at the last
        // one.
        while (level + 1 < OobKey::LevelCount && unit->m_key.levels[level + 1] != 0)
            ++level;
        return level;
    }
    if (n >= 0 && n < OobKey::LevelCount)
        return unit->m_key.levels[n];
    return n == OobKey::LevelCount ? unit->m_key.spare : 0;
}
// Compares the current morale level with the previous one: from 4 to 3 gives -1, from 3 to 4 gives
// 1, and no change gives 0.
int32_t MoraleTrend(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    if (!unit || unit->m_moraleLevel == unit->m_moraleLevelPrev)
        return 0;
    return unit->m_moraleLevel < unit->m_moraleLevelPrev ? -1 : 1;
}
// The column is checked here, before the unit is asked; one out of range reads as 0.
int32_t ModifierSum(VuxUnit* u, int32_t column) {
    const CUnit* unit = UnitOf(u);
    return unit && column >= 0 && column < kModifierColumns ? unit->OwnModifierSum(column) : 0;
}
int32_t FormationSpacing(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    const FormationDef* formation = unit ? unit->EffectiveFormation() : nullptr;
    return formation ? WholeInt(formation->aiDistance) : 0;
}
// Uses EffectiveFormation, as the spacing does, whereas FormationIs and FormationFlag look at
// m_formation directly.
int32_t FormationId(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    const FormationDef* formation = unit ? unit->EffectiveFormation() : nullptr;
    return formation ? formation->id : 0;
}
// Entry n of the class's formation list; false outside it.
bool ClassFormation(const CUnit* unit, int32_t n, int32_t& id) {
    // On failure id is left as it was, so callers must give it a start value.
    if (!unit || !unit->m_classType || !InList(n, unit->m_classType->formations.size()))
        return false;
    id = unit->m_classType->formations[static_cast<size_t>(n)];
    return true;
}
int32_t TypeFormation(VuxUnit* u, int32_t n) {
    int32_t id = 0;
    return ClassFormation(UnitOf(u), n, id) ? id : 0;
}
// The number is a position in the class's formation list, not a formation id. With the list 12,
// 15, asking for 1 is true while the unit's current formation has id 15.
int32_t FormationIs(VuxUnit* u, int32_t n) {
    const CUnit* unit = UnitOf(u);
    int32_t id = 0;
    return TruthOf(ClassFormation(unit, n, id) && unit->m_formation && unit->m_formation->id == id);
}
int32_t FormationFlag(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return unit && unit->m_formation ? TruthOf(unit->m_formation->firingFormation) : 0;
}
// Reads and writes through one entry: -1 only reads, 0 clears, and other values set. The result is
// the state after any write.
int32_t Engaged(VuxUnit* u, int32_t v) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    if (v != -1)
        unit->m_engaged = v != 0;
    return TruthOf(unit->m_engaged);
}
// Works by the same -1 rule as Engaged but on a separate field, so writing one leaves the other
// alone.
int32_t WasEngaged(VuxUnit* u, int32_t v) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    if (v != -1)
        unit->m_wasEngaged = v != 0;
    return TruthOf(unit->m_wasEngaged);
}
// The sum is made in 64 bits so that a late time plus the window does not wrap. The end is
// exclusive: from 1000 with a window of 21600, tick 22599 is still inside and 22600 is not.
bool Within(GameTick since, int64_t window) {
    return int64_t{CurrentGameTime} < int64_t{since} + window;
}
// An order cover of exactly -1 marks that none is set. A null unit answers 0, not 1.
int32_t NoOrderCover(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && unit->m_orderCover == FixedPos::FromInt(-1));
}
int32_t ManFlag3(VuxUnit* u, int32_t n) {
    const CUnit* unit = UnitOf(u);
    if (!unit || !InList(n, unit->m_men.size()))
        return 0;
    return TruthOf((unit->m_men[static_cast<size_t>(n)].flags & kManFlagBit3) != 0);
}
// Both limits matter: a record at or beyond m_figureSlots counts as not alive even if it still
// holds men, and the list size guards the access itself.
int32_t ManAlive(VuxUnit* u, int32_t n) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && n >= 0 && n < unit->m_figureSlots && InList(n, unit->m_men.size()) &&
                   unit->m_men[static_cast<size_t>(n)].men > 0);
}
// Only the first man's record decides; the empty test must come before it is read.
int32_t LeadFacingRear(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && !unit->m_men.empty() && (unit->m_men[0].flags & kManReversed) != 0);
}
int32_t AttributeLevel(VuxUnit* u, int32_t i) {
    const CUnit* unit = UnitOf(u);
    return unit ? unit->AttributeLevel(i) : 0;
}
int32_t AttributeValue(VuxUnit* u, int32_t i) {
    const CUnit* unit = UnitOf(u);
    return unit ? unit->AttributeValue(i) : 0;
}
// Returns 1 while the volley bit is set, 2 when just the due bit is set, and 0 otherwise. With
// both bits set, 1 wins.
int32_t VolleyState(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    if (unit->m_flags & kWorkVolley)
        return 1;
    return unit->m_flags & kWorkVolleyDue ? 2 : 0;
}
int32_t FlagBit(VuxUnit* u, uint32_t bit, int32_t n) {
    CUnit* unit = UnitOf(u);
    return unit ? BitGetSet(unit->m_flags, bit, n) : 0;
}
// The unit flags are one byte while BitGetSet works on a 32-bit word, so the byte is widened,
// changed and stored back.
int32_t Shaken(VuxUnit* u, int32_t n) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    uint32_t word = unit->m_unitFlags;
    const int32_t bit = BitGetSet(word, kUnitShaken, n);
    // The cast keeps the low eight bits, so kUnitShaken has to lie within them for a set to last.
    unit->m_unitFlags = static_cast<uint8_t>(word);
    return bit;
}

// A read of one unit value; 0 for a null unit.
template <auto Read> int32_t Query(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    // The cast turns yes/no readers into 0 or 1 and brings other values to the table's int32_t.
    return unit ? static_cast<int32_t>(Read(*unit)) : 0;
}
// The field is a template argument, so each instance is a plain function that fits a table slot
// and needs no stored state.
template <auto Field> int32_t ValueField(VuxUnit* u, int32_t v) {
    CUnit* unit = UnitOf(u);
    return unit ? GetSetByValue(unit->*Field, v) : 0;
}
// Fixes the bit at compile time, since the table's signature has room only for the unit and n.
template <uint32_t Bit> int32_t Flag(VuxUnit* u, int32_t n) {
    return FlagBit(u, Bit, n);
}

// Each lambda captures nothing and serves as a template argument, so every Query instance has its
// own address to put into the table.
void FillStrengthEntries(AiCallbackTable& t) {
    t.AiUnitRout = Rout;
    t.AiUnitClearFollow = ClearFollow;
    t.AiUnitChangeMorale = ChangeMorale;
    t.AiUnitAddFatigue = AddFatigue;
    t.AiUnitBelowStrength = BelowStrength;
    t.AiUnitTypeParam = TypeParam;
    t.AiUnitAmmo = Ammo;
    t.AiUnitKeyByte = KeyByte;
    t.AiUnitPrimaryId = Query<[](const CUnit& c) { return c.m_primaryId; }>;
    t.AiUnitState = Query<[](const CUnit& c) { return c.m_state; }>;
    t.AiUnitMen = Query<[](const CUnit& c) { return c.m_menNow; }>;
    // Read from the attribute list, while the trend entry compares m_moraleLevel with
    // m_moraleLevelPrev.
    t.AiUnitMoraleLevel = Query<[](const CUnit& c) { return c.AttributeLevel(kAttrMorale); }>;
    t.AiUnitPrevMoraleLevel = Query<[](const CUnit& c) { return c.m_moraleLevelPrev; }>;
    t.AiUnitLimberState = Query<[](const CUnit& c) { return c.LimberState(); }>;
    t.AiUnitKind = Query<[](const CUnit& c) { return c.BranchType(); }>;
    t.AiUnitInitialMen = Query<[](const CUnit& c) { return c.m_menStart; }>;
    t.AiUnitBlockedTicks = Query<[](const CUnit& c) { return c.m_blockedTicks; }>;
    t.AiUnitStateTime = Query<[](const CUnit& c) { return c.m_stateTime; }>;
    t.AiUnitFigureCount = Query<[](const CUnit& c) { return c.m_figureCount; }>;
    t.AiUnitMoraleTrend = MoraleTrend;
    t.AiUnitLeaderBonus = Query<[](const CUnit& c) { return c.m_leaderBonus; }>;
    t.AiUnitSupportBonus = Query<[](const CUnit& c) { return c.m_supportBonus; }>;
    t.AiUnitModifierSum = ModifierSum;
    // This entry and the next two can also change the unit, unlike the Query entries around them.
    t.AiUnitShockTime = ValueField<&CUnit::m_lastShockTime>;
    t.AiUnitGuardMode = ValueField<&CUnit::m_guardMode>;
    t.AiUnitAiValue = ValueField<&CUnit::m_aiValue>;
    t.AiUnitFormationSpacing = FormationSpacing;
    t.AiUnitFormationId = FormationId;
    t.AiUnitTypeFormation = TypeFormation;
}

void FillQueryEntries(AiCallbackTable& t) {
    t.AiUnitIsArtillery = Query<[](const CUnit& c) { return c.IsArtillery(); }>;
    t.AiUnitCanMarch = Query<[](const CUnit& c) { return c.CanMarch(); }>;
    // Either flag alone is enough to count as off the field.
    t.AiUnitIsOffField = Query<[](const CUnit& c) { return c.m_hidden || c.m_outOfPlay; }>;
    t.AiUnitEngaged = Engaged;
    t.AiUnitIsRouted = Query<[](const CUnit& c) { return c.IsRouted(); }>;
    t.AiUnitViewBlocked =
        Query<[](const CUnit& c) { return (c.m_unitFlags & kUnitFireBlocked) != 0; }>;
    t.AiUnitIsSteady = Query<[](const CUnit& c) { return c.IsSteady(); }>;
    t.AiUnitIsPresent = Query<[](const CUnit& c) { return c.IsPresent(); }>;
    t.AiUnitIsHuman = Query<[](const CUnit& c) { return c.IsHumanCommanded(); }>;
    // The test is inverted: 1 means the detached bit is clear. A null unit still gives 0.
    t.AiUnitNotDetached =
        Query<[](const CUnit& c) { return (c.m_unitFlags & kUnitDetached) == 0; }>;
    t.AiUnitFlankHitRecently = Query<[](const CUnit& c) { return c.FlankHitRecently(); }>;
    t.AiUnitIsCommander = Query<[](const CUnit& c) { return c.IsCommander(); }>;
    t.AiUnitIsAvailable = Query<[](const CUnit& c) { return c.IsAvailable(); }>;
    // This entry and AiUnitWithin1Min measure from the same shock time, so the shorter window
    // implies the longer. Writing through AiUnitShockTime moves both.
    t.AiUnitWithin3Min =
        Query<[](const CUnit& c) { return Within(c.m_lastShockTime, kThreeMinutes); }>;
    t.AiUnitHasCover = Query<[](const CUnit& c) { return c.HasCover(); }>;
    t.AiUnitHeightFireRecently = Query<[](const CUnit& c) { return c.FiredFromHeightRecently(); }>;
    t.AiUnitWithin1Min =
        Query<[](const CUnit& c) { return Within(c.m_lastShockTime, kOneMinute); }>;
    t.AiUnitInState10 = Query<[](const CUnit& c) { return c.m_state == kStateRetreating; }>;
    t.AiUnitIsActive = Query<[](const CUnit& c) { return c.IsActiveState(); }>;
    t.AiUnitNoOrderCover = NoOrderCover;
    t.AiUnitWasEngaged = WasEngaged;
}

void FillFigureEntries(AiCallbackTable& t) {
    t.AiManFlag3 = ManFlag3;
    t.AiManAlive = ManAlive;
    t.AiUnitFormationIs = FormationIs;
    t.AiLeadManFacingRear = LeadFacingRear;
    t.AiUnitAttributeLevel = AttributeLevel;
    t.AiUnitAttributeValue = AttributeValue;
    t.AiUnitTypeNumber = TypeNumber;
    // Opposite of AiUnitNoWaypoints for a real unit, but both give 0 for a null one.
    t.AiUnitHasWaypoints = Query<[](const CUnit& c) { return !c.m_waypoints.empty(); }>;
    t.AiUnitIsFortUnit = Query<[](const CUnit& c) { return (c.m_flags & kWorkHoldingFort) != 0; }>;
    t.AiFormationFlag = FormationFlag;
    t.AiUnitTookCasualties = Query<[](const CUnit& c) { return c.m_hitFlag; }>;
    t.AiUnitFlag7 = Flag<kFlagBit7>;
    t.AiUnitVolleyState = VolleyState;
    t.AiUnitFlag5 = Flag<kFlagBit5>;
    t.AiUnitShaken = Shaken;
    t.AiUnitAttackMarch = Flag<kWorkOffMarch>;
    t.AiUnitId = Query<[](const CUnit& c) { return c.m_id; }>;
    t.AiUnitTakeCommand = Query<[](const CUnit& c) { return c.m_takeCommand; }>;
    t.AiUnitLocked = Query<[](const CUnit& c) { return (c.m_flags & kWorkLocked) != 0; }>;
    t.AiUnitNoWaypoints = Query<[](const CUnit& c) { return c.m_waypoints.empty(); }>;
}

} // namespace

// Each group assigns different entries and reads none, so the three calls may run in any order.
void FillUnitStateEntries(AiCallbackTable& table) {
    FillStrengthEntries(table);
    FillQueryEntries(table);
    FillFigureEntries(table);
}
