/*
 * Supplies the default behaviour that the branch classes override or extend. ResetState gives a
 * new unit its starting values, and the queries then derive their answers from those fields, the
 * class type and the shared tables. Position and facing come from figure 0, the lead. Most queries
 * have a neutral answer for a missing class, target or figure, so they can be called on a unit
 * that has not been loaded yet.
 */
#include "game/units/CUnit.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/Arsenal.h"
#include "game/map/BattleMap.h"
#include "game/map/MapCells.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitTypes.h"


// Shared by all units and set again whenever one is constructed: 4 on the campaign map, otherwise
// 1.
int32_t UnitAnimSlowdown = 1;

namespace {

constexpr int kRandAiCountdown = 84;
constexpr int32_t kShockWindow = 64800;
constexpr int32_t kNeverTicks = -5000;

} // namespace

// Text that already fits is returned unchanged; longer text keeps its first kUnitNameSize - 1
// characters.
std::string CutToNameField(const std::string& text) {
    return text.substr(0, kUnitNameSize - 1);
}

CUnit::CUnit() {
    ResetState();
    UnitAnimSlowdown = IsCampaignMap ? 4 : 1;
}

CUnit::~CUnit() = default;

void CUnit::ResetState() {
    m_unitFlags = 0;
    m_flags = 0;
    // No real position is negative, so (-1, -1) means the unit has not been seen. The ids below
    // use -1 in the same way.
    m_lastSeenPos = FixedVec2{FixedPos::FromInt(-1), FixedPos::FromInt(-1)};
    m_primaryId = -1;
    m_offshootId = -1;
    m_targetUnitId = -1;
    m_takeCommand = false;
    m_guardMode = 0;
    m_followUnit = nullptr;
    m_kills = 0;
    m_losses = 0;
    m_ammoStart = 0;
    m_orderCover = FixedPos::FromInt(-1);
    m_drawnMark = 0;
    m_men.clear();
    m_figureSlots = 0;
    m_figureCount = 0;
    m_attrLevel.clear();
    m_attrValue.clear();
    m_superior = nullptr;
    m_meleeTarget = nullptr;
    m_idName.clear();
    m_scriptEvent.fill(0);
    // The sounds are released here so that a reset unit does not go on holding them.
    ReleaseSfxInstance(m_loopSfxSlot);
    ReleaseSfxInstance(m_stateSfxSlot);
    m_hidden = false;
    m_outOfPlay = false;
    m_seen = false;
    m_seenByPlayer = false;
    m_hitFlag = false;
    m_points = 0.0f;
    m_flagHeight = 0.0f;
    m_state = 0;
    m_aiInterval = 3600;
    // The random start between 1200 and 3600 ticks keeps units created together from all coming
    // due in the same pass.
    m_aiCountdown = LoggedRand(1200, 3600, kRandAiCountdown);
    m_moraleLevel = 0;
    m_engaged = false;
    // Placed a full window before time 0, so IsSteady is true from the start: 0 - (-64800) already
    // reaches 64800.
    m_lastShockTime = -kShockWindow;
    m_leaderBonus = 0;
    m_supportBonus = 0;
    m_stateTime = CurrentGameTime;
    m_haltRange = FixedPos{};
    m_blockedTicks = 0;
    m_figureRefreshTicks = 0;
    // A time before the start of the game stands for an event that has not happened.
    m_lastHeightFireTime = kNeverTicks;
    m_lastFlankHitTime = kNeverTicks;
    m_reloadTicks = 7200;
    m_fortMen = 0;
    m_aiValue = 0;
}

// A unit holding a fort counts as still even when its destination lies elsewhere. For others the
// positions must match exactly.
bool CUnit::IsMoving(bool) const {
    if (m_flags & kWorkHoldingFort)
        return false;
    return Location() != m_destination.position;
}

bool CUnit::GetObjective(FixedVec2&) {
    return false;
}

int CUnit::MenPerSprite() const {
    return App.infantryMenPerFigure;
}

FixedVec2 CUnit::Facing() const {
    return m_men.empty() ? FixedVec2{} : m_men[0].pose.facing;
}

FixedVec2 CUnit::Location() const {
    return m_men.empty() ? FixedVec2{} : m_men[0].pose.position;
}

FixedPose CUnit::FormationAnchor() const {
    return m_men.empty() ? FixedPose{} : m_men[0].pose;
}

// Morale above 3 is enough by itself; at a lower level the last shock must be at least
// kShockWindow ticks old.
bool CUnit::IsSteady() const {
    return m_moraleLevel > 3 || CurrentGameTime - m_lastShockTime >= kShockWindow;
}

int CUnit::MeleeBlowTicks() const {
    if (!m_meleeTarget)
        return 1000;
    const int row = UnitTypeParamByKind(0);
    const int column = m_meleeTarget->UnitTypeParamByKind(2);
    // The row comes from this unit's type and the column from the target's, whose kind 2 picks the
    // odd index of its pair. A table value of 5 with a modifier of -1 gives 4 seconds, or 1440
    // ticks. The floor of 2 seconds makes 720 ticks the shortest blow, and the 64-bit sum cannot
    // overflow.
    const int64_t seconds = int64_t{App.stateTables->StateGridValue(row, column)} +
                            App.unitAttributes->ModifierSum(23, m_attrLevel.data());
    return static_cast<int>(std::max<int64_t>(seconds, 2) * 360);
}

namespace {

// A missing class or type reads as 0. The index itself is not checked, so callers must pass a
// valid row.
int32_t TypeParam(const UnitClassType* type, int index) {
    return type && type->type ? type->type->params[static_cast<size_t>(index)] : 0;
}

} // namespace

int CUnit::UnitTypeParam() const {
    return TypeParam(m_classType, 10);
}

// One parameter serves both pair indexes: a value of 4 gives 8 for kind 1, 9 for kind 2 and 4 for
// the others.
int CUnit::UnitTypeParamByKind(int kind) const {
    const int p = TypeParam(m_classType, 8);
    return kind == 1 ? 2 * p : kind == 2 ? 2 * p + 1 : p;
}

bool CUnit::HasUnitTypeFlag() const {
    return TypeParam(m_classType, 7) != 0;
}

bool CUnit::IsActive() const {
    return IsInPlay();
}

// The range is set even when there is no target, so callers must test the returned pointer.
CUnit* CUnit::CurrentTarget(FixedPos& range) const {
    range = m_targets.ClosestDistanceOrFar();
    return m_targets.ClosestUnit();
}

bool CUnit::WithinRange(FixedVec2) const {
    return false;
}

// Whole rounds only: 250 rounds for 100 men give 2. A unit with no men gives 0 instead of dividing
// by zero.
int CUnit::RoundsPerMan() const {
    return m_menNow > 0 ? m_ammo / m_menNow : 0;
}

int CUnit::AddAmmo(int rounds) {
    m_ammo += rounds;
    return m_ammo;
}

bool CUnit::NeedsResupply(int& shortfall) const {
    shortfall = 0;
    return false;
}

bool CUnit::IsPresent() const {
    return m_state != 12 && m_menNow > 0;
}

bool CUnit::IsRouted() const {
    return m_moraleLevel <= 0;
}

// Of the states 2 to 11, this leaves 2, 3, 4, 6, 7, 9 and 11.
bool CUnit::IsDeployed() const {
    return m_state >= 2 && m_state <= 11 && m_state != 5 && m_state != 8 && m_state != 10;
}

// The last range band is the farthest one, hence the index kRangeBands - 1.
FixedPos CUnit::FireRange(FixedPos& out) const {
    out = App.arsenal->WeaponRange(m_weapon, kRangeBands - 1);
    return out;
}

FixedPos CUnit::MunitionRange(FixedPos& out) const {
    out = FixedPos{};
    return out;
}

FixedPos CUnit::FireRangeSq(FixedPos& out) const {
    out = App.arsenal->WeaponMaxRangeSq(m_weapon);
    return out;
}

int32_t CUnit::AttributeLevel(int i) const {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. An index outside the loaded levels reads as 0.
    return i >= 0 && static_cast<size_t>(i) < m_attrLevel.size()
               ? m_attrLevel[static_cast<size_t>(i)]
               : 0;
}

int32_t CUnit::AttributeValue(int i) const {
    return i >= 0 && static_cast<size_t>(i) < m_attrValue.size()
               ? m_attrValue[static_cast<size_t>(i)]
               : 0;
}

MapBrush* CUnit::BrushUnder() const {
    if (TheMap.cells.empty() || GridWidth <= 0)
        return nullptr;
    CellXY cell;
    PosToCell(cell, Location());
    // Cells are stored with x as the major index: with a width of 100, cell (2, 5) is entry 205.
    const size_t index =
        static_cast<size_t>(cell.x) * static_cast<size_t>(GridWidth) + static_cast<size_t>(cell.y);
    return index < TheMap.cells.size() ? TheMap.Brush(TheMap.cells[index].brush) : nullptr;
}

const char* CUnit::ClassName() const {
    // The pointer belongs to the class type's name, so it must not be kept longer than that type.
    return m_classType ? m_classType->name.c_str() : "";
}
