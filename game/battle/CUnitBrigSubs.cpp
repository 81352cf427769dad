// A headquarters' set-up, command radius, elimination test, and the unit
// operations it answers over the units under its command.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Highlights.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/CHex.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitCreation.h"

#include <algorithm>
#include <array>

namespace {

// Base radius in yards by the number of unused levels after the last used
// one: line unit, brigade level, division, corps, army, side.
constexpr std::array<int64_t, 6> kBaseRadiusYards = {0, 50, 100, 150, 250, 250};
constexpr int kRadiusColumn = 5;
constexpr int kRallyColumn = 7;
constexpr int32_t kHqAiInterval = 5400;
constexpr int32_t kReviewDelay = 5400;
constexpr int32_t kHighlightEliminated = 11;
constexpr int kEffectOnSubordinates = 5;
constexpr int kEffectOnArtillery = 6;

// Counts the zero levels at the end of the key: if the last used level is third from the end, the
// result is 2. An all-zero key gives 0 and with it a base radius of 0. The result indexes
// kBaseRadiusYards, so it must stay below 6.
int UnusedLevelsAfterLast(const OobKey& key) {
    for (int level = OobKey::LevelCount - 1; level >= 0; --level) {
        if (key.levels[level] != 0)
            return OobKey::LevelCount - 1 - level;
    }
    return 0;
}

} // namespace

// Clears the command state, loads the base unit, then derives what depends on the loaded data. The
// radius needs the key and modifiers and the order pose needs the formation anchor, so these must
// follow CUnit::LoadFromOob.
void CUnitBrig::LoadFromOob(const std::string& row) {
    m_safePlace = {FixedPos::FromInt(-1), FixedPos::FromInt(-1)};
    m_headCount = 0;
    m_commandRadiusSq = FixedPos{};
    m_rallyCountdown = m_tacticsCountdown = 0;
    m_engagedSub = m_sightedEnemy = nullptr;
    m_sightedEnemyDist = FixedPos{};
    m_sightedEnemyTime = -5000;
    m_aiValueA = 0;
    m_taskIndex = -1;
    m_taskKind = 0;
    m_rejoining = m_taskAreaSet = 0;
    CUnit::LoadFromOob(row);
    const FixedPos radius = CommandRadius(*this);
    m_orderPose = FormationAnchor();
    m_orderPhase = 0;
    m_orderPersonality = nullptr;
    m_order = nullptr;
    // Stored squared, so that range checks can compare squared distances without a root.
    m_commandRadiusSq = FixedMul(radius, radius);
    m_rallyCountdown = LoggedRand(1, OwnModifierSum(kRallyColumn) * 360, 100);
    m_aiInterval = kHqAiInterval;
    // The random start spreads headquarters loaded together over the interval, so that they do not
    // all fall due at once.
    m_aiCountdown = LoggedRand(0, kHqAiInterval, 101);
    m_nextReviewTime = CurrentGameTime + LoggedRand(0, kReviewDelay, 102);
}

FixedPos CUnitBrig::CommandRadius(const CUnitBrig& hq) {
    const int64_t base = kBaseRadiusYards[static_cast<size_t>(UnusedLevelsAfterLast(hq.m_key))];
    // The modifier is a percentage that can only raise the radius: with a base of 100 yards, 150
    // gives 150 yards, while 60 still gives 100.
    const int64_t yards = std::max(base, base * hq.OwnModifierSum(kRadiusColumn) / 100);
    // Whole yards times the raw units per yard is already a raw fixed-point value, so no further
    // scaling is needed.
    return FixedPos::FromRaw(yards * UnitsPerYard.raw);
}

// With a null unit the question becomes whether any friend is in the radius, answered from the
// closest one. A unit that is not on the friends list counts as outside, and so does one exactly
// on the limit.
bool CUnitBrig::InCommandRadius(const CUnitBrig& hq, const CUnit* unit) {
    const NearUnitList& friends = hq.m_friendsNear;
    if (!unit)
        return friends.closestId >= 0 && friends.closestDistance < hq.m_commandRadiusSq;
    FixedPos distanceSq;
    return friends.DistanceTo(*unit, distanceSq) && distanceSq < hq.m_commandRadiusSq;
}

// Eliminates a headquarters that has lost its own men and has no subordinates, detached or hidden
// units or artillery left. It answers true once: m_outOfPlay then makes later calls return false.
// A player's headquarters in a multiplayer session is exempt.
bool CUnitBrig::CheckEliminated() {
    if (IsPlaceholder() || m_outOfPlay || m_hidden || !m_subordinates.empty() ||
        !m_detachedUnits.empty() || !m_artillery.empty() || !m_hiddenUnits.empty() ||
        m_menStart <= 1 || m_losses <= 0 || (MpSession && App.IsPlayerKey(m_key)))
        return false;
    m_outOfPlay = true;
    if (auto* superior = dynamic_cast<CUnitBrig*>(m_superior)) {
        // Taken off the superior's command before being entered among his routed units.
        RemoveSub(*superior, this, true);
        AddRouted(*superior, this);
    }
    AddHighlight(m_id, kHighlightEliminated);
    return true;
}

bool CUnitBrig::IsMoving(bool withSubordinates) const {
    if (CUnit::IsMoving(false))
        return true;
    // Subordinates are asked with false, so a nested headquarters answers for itself and not for
    // the units below it.
    return withSubordinates && std::any_of(m_subordinates.begin(), m_subordinates.end(),
                                           [](const CUnit* unit) { return unit->IsMoving(false); });
}

// Task kinds 1 and 3 to 6 aim at the task point. Kind 0 uses the order's position, but only with
// an order or an order destination set. For other kinds out is left as it was.
bool CUnitBrig::GetObjective(FixedVec2& out) {
    switch (m_taskKind) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        out = m_taskPoint;
        return true;
    case 0:
        if (!m_order && !(m_flags & kWorkOrderDestination))
            return false;
        out = m_orderPose.position;
        return true;
    default:
        return false;
    }
}

void CUnitBrig::UpdateMapCells() {
    // A headquarters occupies one cell; the rest are reset so that no old cell lingers, and off
    // the map even the first stays at its default.
    m_tiles.fill(HexXY{});
    HexXY at;
    if (TheHex && TheHex->TileAt(FormationAnchor().position, &at))
        m_tiles[0] = at;
}

void CUnitBrig::ChangeSpriteState(int replace) {
    CUnit::ChangeSpriteState(replace);
    // Taken after the base call, so the order pose matches the anchor as that call left it.
    if (replace)
        m_orderPose = FormationAnchor();
}

// Each list is walked over a copy, each unit once: a unit that stays listed
// after it was hidden or shown does not hold the walk.
void CUnitBrig::SetHidden(bool hide, int flag) {
    CUnit::SetHidden(hide, flag);
    // Without the flag only the headquarters itself is hidden or shown, not its command.
    if (!flag)
        return;
    if (!hide) {
        // Showing walks m_hiddenUnits alone, while hiding walks the lists of units in service.
        for (CUnit* unit : std::vector<CUnit*>(m_hiddenUnits))
            unit->SetHidden(false, flag);
        return;
    }
    for (CUnit* unit : std::vector<CUnit*>(m_subordinates))
        unit->SetHidden(true, flag);
    for (CUnit* unit : std::vector<CUnit*>(m_artillery))
        unit->SetHidden(true, flag);
    const std::vector<CUnit*> support(m_supportUnits.rbegin(), m_supportUnits.rend());
    for (CUnit* unit : support) {
        // Couriers are left as they are when the command is hidden.
        if (unit->BranchType() != kBranchCourier)
            unit->SetHidden(true, flag);
    }
    for (CUnit* unit : std::vector<CUnit*>(m_detachedUnits))
        unit->SetHidden(true, flag);
}

// Searches the subordinates, then artillery, then support, and returns the first hit. Each unit
// runs its own search, so a nested headquarters is followed down before the next unit is asked.
CUnit* CUnitBrig::FindSubordinateInState() {
    for (const auto* list : {&m_subordinates, &m_artillery, &m_supportUnits}) {
        for (CUnit* unit : *list) {
            if (CUnit* found = unit->FindSubordinateInState())
                return found;
        }
    }
    return nullptr;
}

// The second argument is ignored and replaced by 5 for subordinates and 6 for artillery. The
// result is 0 whatever the units answer.
int CUnitBrig::ApplyEffect(int source, int, int amount) {
    for (CUnit* unit : m_subordinates)
        unit->ApplyEffect(source, kEffectOnSubordinates, amount);
    for (CUnit* unit : m_artillery)
        unit->ApplyEffect(source, kEffectOnArtillery, amount);
    return 0;
}

// One present, deployed subordinate is enough. Artillery is not asked, so a headquarters with guns
// alone is not deployed.
bool CUnitBrig::IsDeployed() const {
    return std::any_of(m_subordinates.begin(), m_subordinates.end(),
                       [](const CUnit* unit) { return unit->IsPresent() && unit->IsDeployed(); });
}

bool CUnitBrig::IsHoldingObjective(int flag) {
    // Artillery speaks for the command only when there are no subordinates.
    const std::vector<CUnit*>& units = m_subordinates.empty() ? m_artillery : m_subordinates;
    for (CUnit* unit : units) {
        if (unit->IsHoldingObjective(1))
            return true;
    }
    // With the flag set, an order with a personality that has reached phase 2 also counts as
    // holding, even if no unit reports it.
    return flag && m_order && m_orderPersonality && m_orderPhase == 2;
}

bool CUnitBrig::IsEngaged() const {
    const std::vector<CUnit*>& units = m_subordinates.empty() ? m_artillery : m_subordinates;
    return std::any_of(units.begin(), units.end(),
                       [](const CUnit* unit) { return unit->IsEngaged(); });
}

// Base and subordinates add to the same collector, so the caller gets one list for the whole
// command.
void CUnitBrig::CollectTargets(NearUnitList& collector) {
    CUnit::CollectTargets(collector);
    for (CUnit* unit : m_subordinates)
        unit->CollectTargets(collector);
}

// Adds up the subordinates only; artillery is not included. The sum starts from zero, whatever out
// held before, and is both stored and returned.
FixedPos CUnitBrig::StrengthValue(FixedPos& out) {
    out = FixedPos{};
    for (CUnit* unit : m_subordinates) {
        FixedPos value;
        out = out + unit->StrengthValue(value);
    }
    return out;
}

// Summed in the same way as StrengthValue, so a command without subordinates yields zero.
FixedPos CUnitBrig::EffectiveFigures(FixedPos& out) {
    out = FixedPos{};
    for (CUnit* unit : m_subordinates) {
        FixedPos value;
        out = out + unit->EffectiveFigures(value);
    }
    return out;
}
