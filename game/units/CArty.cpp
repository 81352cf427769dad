/*
 * Runs an artillery battery's limber cycle, ammunition slots and orders on top of the common unit.
 * Orders reach ExecuteCommand, which handles them here or passes them to CUnit. ToggleLimber
 * starts a timed change; Think counts it down and finishes it through SetLimberState, where class
 * and formation are switched. The slot stocks are the source of the round count: m_ammo is their
 * sum and has to be brought up to date whenever they change. On loading, the base part must run
 * first, because AddAmmo shares out the total it leaves in m_ammo.
 */
#include "game/units/CArty.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/Arsenal.h"
#include "game/map/CHex.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/ArtyFire.h"
#include "game/units/FigureStates.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

namespace {

constexpr int kFullLoad = 100;
constexpr int kMaxLoadPass = 999999;
constexpr int kLimberBaseTicks = 21600;
constexpr int kMoveLimberYards = 100;
constexpr int kMovingPieceCode = 13;
constexpr int kMovingFigureCode = 14;

// An unlimbering battery still counts as moving and a limbering one as firing, so class and
// formation switch when a timed change ends, not when it begins.
bool InMovingGroup(int state) {
    return state == kLimbered || state == kUnlimbering;
}

bool IsMoveOrder(int32_t code) {
    switch (code) {
    case CmdForceMove:
    case CmdMoveTo:
    case CmdMoveDir:
    case CmdMovePath:
    case CmdRoadMarch:
    case CmdMoveFwd:
    case CmdMoveFormFwd:
        return true;
    default:
        return false;
    }
}

// With no class, no alternative name or no class table the answer is false, and SetLimberState
// then changes the state alone.
bool HasRelatedClass(const UnitClassType* type) {
    if (!type || type->altClassName.empty() || !UnitRules.unitTypes)
        return false;
    std::string key = type->altClassName;
    return UnitRules.unitTypes->classes.count(StrToUpper(key)) > 0;
}

} // namespace

CArty::CArty() {
    // Virtual dispatch in a constructor stops at the class being built, so an override in a
    // derived class would not run here.
    CArty::ResetState();
}

int CArty::MenPerSprite() const {
    return App.artilleryMenPerFigure;
}

int CArty::UnitTypeParam() const {
    const UnitType* type = m_classType ? m_classType->type : nullptr;
    return type ? type->params[m_limberState == kLimbered ? 11 : 10] : 0;
}

void CArty::ResetState() {
    m_ammoStock.fill(0);
    m_munition = kSolid;
    m_fireMode = kFireAiChoice;
    m_limberState = kLimbered;
    m_limberCountdown = 0;
    m_fixedMunition = -1;
    CUnit::ResetState();
}

void CArty::LoadFromOob(const std::string& row) {
    CUnit::LoadFromOob(row);
    const int32_t rounds = m_ammo;
    m_ammoStock.fill(0);
    // AddAmmo rebuilds m_ammo from the slots, so a weapon without shares ends with no rounds
    // whatever the row gave.
    AddAmmo(rounds);
    const bool firstFormation = m_classType && m_formation && !m_classType->formations.empty() &&
                                m_classType->formations[0] == m_formation->id;
    if (firstFormation)
        SetLimberState(kUnlimbered);
}

void CArty::UpdateMapCells() {
    // Cleared before the early return, so a battery that is hidden or out of play keeps no old
    // cells here.
    m_tiles.fill(HexXY{});
    if ((m_unitFlags & kUnitEliminated) || IsPlaceholder() || m_outOfPlay || m_hidden ||
        m_state == 12 || !TheHex)
        return;
    const bool firing = IsDeployed() && m_limberState == kUnlimbered;
    const int inUse = std::min<int>(m_figureCount, static_cast<int>(m_men.size()));
    const bool atDestination = Location() == m_destination.position;
    for (int i = firing ? 1 : 0; i < inUse; ++i) {
        const ManRecord& figure = m_men[static_cast<size_t>(i)];
        if (figure.men > 0)
            TheHex->StampUnit(m_id, m_key.levels[0], firing ? m_state : kMovingFigureCode,
                              figure.pose, m_tiles, atDestination, false, true);
    }
    if (IsMoving(false)) {
        if (m_tilesPrev[0] == HexXY{})
            m_tilesPrev = m_tiles;
        TheHex->StampUnit(m_id, m_key.levels[0], kMovingPieceCode, OwnDestination(), m_tilesPrev,
                          false, false, true);
    }
}

FixedPos CArty::MoveSpeed(FixedPos& out, FixedPos speed, int ticks, int ignoreTerrain) {
    // The base still runs with a zero speed, so `out` is filled on this path too.
    return CUnit::MoveSpeed(out, IsChangingLimber() ? FixedPos{} : speed, ticks, ignoreTerrain);
}

void CArty::Think(int ticks, bool fullPass) {
    if (m_outOfPlay || m_hidden)
        return;
    if (m_state == 12 && (m_limberState == kLimbering || m_limberState == kUnlimbered))
        SetLimberState(kLimbered);
    if (IsChangingLimber()) {
        m_limberCountdown -= ticks;
        if (m_limberCountdown <= 0)
            SetLimberState(m_limberState == kLimbering ? kLimbered : kUnlimbered);
    }
    CUnit::Think(ticks, fullPass);
}

bool CArty::IsChangingLimber() const {
    return m_limberState == kLimbering || m_limberState == kUnlimbering;
}

// Each point of the modifier adds 360 ticks to the base, and state 10 takes a quarter off. A
// modifier of 2 gives 720 + 21600 = 22320 ticks, or 16740 in state 10.
int CArty::LimberTime() const {
    const int column = App.unitAttributes->ModifierSum(21, m_attrLevel.data());
    const int ticks = column * 360 + kLimberBaseTicks;
    return m_state == 10 ? static_cast<int>(static_cast<float>(ticks) * 0.75f) : ticks;
}

void CArty::SetLimberState(int state) {
    if (HasRelatedClass(m_classType) && InMovingGroup(state) != InMovingGroup(m_limberState)) {
        SwitchAltClass(0);
        IssueCommand(CmdFormType, InMovingGroup(state) ? 1 : 0, false);
    }
    // Written last, because the group test above compares the new state with the old one.
    m_limberState = state;
}

void CArty::ToggleLimber() {
    // A captured battery can neither start limbering nor break off unlimbering, but it may still
    // unlimber.
    if ((m_unitFlags & kUnitCaptured) &&
        (m_limberState == kUnlimbered || m_limberState == kUnlimbering))
        return;
    m_limberCountdown = LimberTime();
    switch (m_limberState) {
    case kLimbered:
        m_limberState = kUnlimbering;
        break;
    case kUnlimbered:
        m_limberState = kLimbering;
        break;
    // A toggle during a change cancels it at once instead of timing the way back. Both states lie
    // in the same group, so no class switch follows.
    case kLimbering:
        SetLimberState(kUnlimbered);
        break;
    default:
        SetLimberState(kLimbered);
        break;
    }
}

void CArty::RecountAmmo() {
    int64_t total = 0;
    for (int32_t stock : m_ammoStock)
        total += stock;
    m_ammo = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Tops up the slots without clearing them first, so a caller that wants a fresh load must zero
// them, as LoadFromOob does. A negative count adds nothing.
int CArty::AddAmmo(int rounds) {
    m_ammo = 0;
    int64_t left = std::max(rounds, 0);
    bool anyShare = false;
    for (int i = 0; i < kMunitionKinds; ++i)
        anyShare = anyShare || App.arsenal->WeaponArtyPercent(m_weapon, i) > FixedPos{};
    // Without a share no slot has a target, and the loop below would run through all its passes
    // for nothing.
    if (!anyShare)
        left = 0;
    // Targets grow by a tenth of a full load per pass, which keeps the mix near the weapon's
    // shares even when rounds run out. With shares 0.5, 0.25 and 0.25 and 12 rounds, the first
    // pass gives 5, 3 and 3, and the second puts the last round in the first slot.
    for (int k = 10; k <= kMaxLoadPass && left > 0; k += 10) {
        for (size_t i = 0; i < m_ammoStock.size() && left > 0; ++i) {
            const FixedPos share = App.arsenal->WeaponArtyPercent(m_weapon, static_cast<int>(i));
            const int64_t target = (share.raw * k + FixedPos::One / 2) / FixedPos::One;
            if (target > 0 && m_ammoStock[i] < target) {
                const int64_t take = std::min(left, target - m_ammoStock[i]);
                m_ammoStock[i] += static_cast<int32_t>(take);
                left -= take;
            }
        }
    }
    RecountAmmo();
    const auto fullest = std::max_element(m_ammoStock.begin(), m_ammoStock.end());
    const int slot = static_cast<int>(fullest - m_ammoStock.begin());
    // The chosen slot is kept while it has rounds; otherwise the fullest takes over, the lowest
    // index winning a tie.
    if (m_munition < 0 || m_munition >= kMunitionKinds ||
        m_ammoStock[static_cast<size_t>(m_munition)] == 0)
        m_munition = slot;
    return slot;
}

// The result and the shortfall are separate tests, and a surplus in one slot does not offset a
// lack in another. With two shares of 0.5, stocks of 95 and 10 leave a shortfall of 40 but return
// false, since the total is 105 and neither is empty.
bool CArty::NeedsResupply(int& shortfall) const {
    shortfall = 0;
    bool emptySlot = false;
    int64_t total = 0;
    for (size_t i = 0; i < m_ammoStock.size(); ++i) {
        total += m_ammoStock[i];
        const FixedPos share = App.arsenal->WeaponArtyPercent(m_weapon, static_cast<int>(i));
        const int32_t wanted = static_cast<int32_t>(FixedPos::ToInt(FixedPos::MulInt(share, 100)));
        if (wanted <= 0)
            continue;
        shortfall += std::max(wanted - m_ammoStock[i], 0);
        if (m_ammoStock[i] < 1)
            emptySlot = true;
    }
    return emptySlot || total < kFullLoad;
}

int CArty::RoundsPerMan() const {
    const int guns = LiveFigureCount() - 1;
    return guns > 0 ? m_ammo / guns : 0;
}

bool CArty::ExecuteCommand(GameCommand& command) {
    if (!AcceptsCommand(command))
        return false;
    if (SyncTracing()) {
        const FixedVec2 point = command.point;
        const FixedVec2 facing = command.point2;
        MpLog("%d,COMMANDART,%s,%s,%d,%lld,%lld,%lld,%lld\n", CurrentGameTime, Name(),
              std::string(CommandName(command.code)).c_str(), m_id, FixedPos::ToLongLong(point.x),
              FixedPos::ToLongLong(point.y), FixedPos::ToLongLong(facing.x),
              FixedPos::ToLongLong(facing.y));
    }
    // Taken before the base handles the order, so the tests below see the state the order found.
    const bool deployed = m_limberState == kUnlimbered || m_limberState == kUnlimbering;
    switch (command.code) {
    case CmdRetreat:
        if (deployed)
            ToggleLimber();
        return CUnit::ExecuteCommand(command);
    case CmdAdvance:
    case CmdCharge:
    case CmdTakeCover:
    case CmdOnlyLayDown:
    case CmdOnlyRiseUp:
        return false;
    case CmdRoute:
        // A rout limbers at once, with no countdown and no check for capture.
        SetLimberState(kLimbered);
        return CUnit::ExecuteCommand(command);
    case CmdSetAmmo: {
        const int slot = ArtyTables::MunitionKindByName(CommandTextOf(command.text));
        // A negative lookup result selects slot 0 and leaves m_fixedMunition negative, the value
        // that also stands for no fixed slot.
        m_munition = std::max(slot, 0);
        m_fixedMunition = slot;
        return true;
    }
    case CmdFireHold:
    case CmdFireTroops:
    case CmdFireCavalry:
    case CmdFireArty:
    case CmdFireAi: {
        // Indexed by the distance from CmdFireHold, so the entries must keep the order of the
        // command codes.
        static constexpr int kModes[] = {kFireHold, kFireTroops, kFireCavalry, kFireBatteries,
                                         kFireAiChoice};
        m_fireMode = kModes[command.code - CmdFireHold];
        if (command.code == CmdFireAi)
            m_fixedMunition = -1;
        m_targetUnitId = -1;
        return true;
    }
    case CmdLimber:
        ToggleLimber();
        return true;
    case CmdOnlyLimber:
        if (deployed)
            ToggleLimber();
        return true;
    case CmdOnlyUnlimber:
        if (!deployed)
            ToggleLimber();
        return true;
    default:
        break;
    }
    if (!IsMoveOrder(command.code))
        return CUnit::ExecuteCommand(command);
    const bool accepted = CUnit::ExecuteCommand(command);
    const FixedPos reach = FixedPos::MulInt(UnitsPerYard, kMoveLimberYards);
    // Only an accepted order to a point more than 100 yards off limbers the guns; a shorter move
    // leaves them deployed. Both sides are squared, which saves a root.
    if (accepted && deployed &&
        FixedVec2::DistanceSq(Location(), m_destination.position) > FixedMul(reach, reach))
        ToggleLimber();
    return accepted;
}
