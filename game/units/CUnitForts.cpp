// A unit in a fort: entering and leaving it, its figures standing along the
// fort's firing lines, and the cover and damage that follow from them.
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/BattleMap.h"
#include "game/map/Forts.h"
#include "game/map/GroundHeight.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/MarchGeometry.h"
#include "game/units/UnitForts.h"
#include "game/units/UnitPlacement.h"

#include <algorithm>

namespace {

constexpr uint8_t kNoFortSlot = 255;
constexpr int kFiring = 4;
constexpr int kLying = 8;

// Looks under the unit's own cell first and searches by unit id only if that is no fort. The
// result can still be null.
MapBrush* FortOf(const CUnit& unit) {
    if (unit.m_cell && unit.m_cell->IsFort())
        return unit.m_cell;
    return FindFortByUnit(unit.m_id);
}

// A newly placed figure of a firing unit joins the fire cycle.
void StartFiring(CUnit& unit, ManRecord& figure) {
    // A figure already in the cycle keeps its progress instead of starting over.
    if (figure.state == kFiring)
        return;
    if (figure.state == kLying) {
        // A lying man must get up first: he waits the rolled ticks and then takes the pending
        // state. A modifier sum of 10 makes the upper bound 40 * 360 = 14400. A roll of 0 or 1
        // goes straight on to firing.
        const int32_t rise = LoggedRand(
            0, (App.unitAttributes->ModifierSum(22, unit.m_attrLevel.data()) + 30) * 360, -1);
        if (rise > 1) {
            figure.holdTicks = rise;
            figure.pendingState = kFiring;
            return;
        }
    }
    figure.frame = 0;
    // In volley fire every figure starts with no reload left, so they are ready together.
    if (unit.m_flags & kWorkVolley) {
        figure.reloadTicks = 0;
        figure.state = 3;
        return;
    }
    // The random reload spreads the figures' shots over time. With 100 reload ticks, a roll of 60
    // starts in state 3 and a roll of 40 in state 2.
    figure.reloadTicks = LoggedRand(0, unit.m_reloadTicks, -1);
    figure.state = figure.reloadTicks >= unit.m_reloadTicks / 2 ? 3 : 2;
}

} // namespace

void CUnit::EnterFort() {
    if (BranchType() != kBranchInfantry || (m_flags & kWorkHoldingFort))
        return;
    MapBrush* brush = BrushUnder();
    if (!brush || !brush->IsFort() || !CanUseFort(*this, *brush))
        return;
    // The flag is raised before the occupancy update and taken back if that fails, so it stays
    // only on a unit the fort has accepted. The guard above keeps a holder from being entered
    // twice.
    m_flags |= kWorkHoldingFort;
    if (!UpdateFortOccupancy(*brush, m_key.levels[0], m_id, true))
        m_flags &= ~kWorkHoldingFort;
}

// The flag is cleared for any unit, but only infantry that is no commander is taken off a fort's
// occupancy.
void LeaveFort(CUnit& unit) {
    unit.m_flags &= ~kWorkHoldingFort;
    if (unit.BranchType() != kBranchInfantry || unit.IsCommander())
        return;
    MapBrush* under = unit.BrushUnder();
    // A unit that has already stepped off its fort is found through its id instead of the ground
    // beneath it.
    MapBrush* fort = under && under->IsFort() ? under : FindFortByUnit(unit.m_id);
    if (fort)
        UpdateFortOccupancy(*fort, unit.m_key.levels[0], unit.m_id, false);
}

// Starts a new manning pass: no men placed, no slots held, and the unit's strength dealt out
// afresh over its figures. Figure 0 always counts as one man outside that strength.
void CUnit::ResetFortFigures() {
    m_fortMen = 0;
    if (m_men.empty())
        return;
    const int records = std::min<int>(m_figureSlots, static_cast<int>(m_men.size()));
    m_men[0].men = 1;
    m_men[0].spriteSet = 0;
    m_men[0].fortSlot = kNoFortSlot;
    m_figureCount = 1;
    // At least one man per figure, or the loop would hand out nobody and count no figure as
    // manned.
    const int32_t perFigure = std::max(MenPerSprite(), 1);
    int32_t left = std::max(m_menNow, 0);
    for (int i = 1; i < records; ++i) {
        ManRecord& figure = m_men[static_cast<size_t>(i)];
        figure.fortSlot = kNoFortSlot;
        figure.men = static_cast<int16_t>(std::min(perFigure, left));
        left -= figure.men;
        if (figure.men > 0)
            ++m_figureCount;
    }
    // Men beyond the full figures are added one by one in turn. With 50 men, 20 to a figure and
    // two figures besides figure 0, both get 20 and the remaining 10 make them 25 each.
    for (int i = 1; left > 0 && records > 1; i = i + 1 < records ? i + 1 : 1, --left)
        ++m_men[static_cast<size_t>(i)].men;
}

// Called once for each stretch of firing line, with m_fortMen carrying the men placed so far from
// call to call. A call with no men or no slot resets the figures and so must come before the
// placing calls.
bool CUnit::ManFort(int32_t men, FixedPose& start, FixedPos step, FixedVec2 facing, MapBrush& fort,
                    int slot) {
    if (!(m_flags & kWorkHoldingFort))
        return false;
    if (men < 1 || slot == kNoFortSlot || !IsInPlay()) {
        ResetFortFigures();
        if (!IsInPlay())
            return false;
        m_cell = &fort;
        return true;
    }
    const int64_t placedBefore = m_fortMen;
    const int64_t limit = placedBefore + men;
    const int inUse = std::min<int>(m_figureCount, static_cast<int>(m_men.size()));
    int64_t sum = 0;
    // Whole figures are placed, so a stretch may take more men than asked. With figures of 20, a
    // first call for 30 places two and sets m_fortMen to 40; the next call skips those two and
    // begins with the third.
    for (int i = 1; i < inUse && sum < limit; ++i) {
        ManRecord& figure = m_men[static_cast<size_t>(i)];
        const int64_t before = sum;
        sum += figure.men;
        if (before < placedBefore)
            continue;
        m_fortMen += figure.men;
        figure.fortSlot = static_cast<uint8_t>(slot);
        figure.pose = FixedPose{start.position, facing};
        figure.flags &= static_cast<uint8_t>(~kManReversed);
        // The start pose belongs to the caller and moves on after each figure, so it ends one step
        // beyond the last man placed.
        StepAlongDir(step, start);
        if (m_state == kFiring)
            StartFiring(*this, figure);
        else
            figure.state = 1;
        if (m_state == 9)
            figure.flags |= kManReversed;
    }
    return true;
}

// A figure on a firing line has the cover of its own slot; others, or a unit whose fort cannot be
// found, have that of the ground, and 0 where there is none.
int32_t CUnit::ManCover(int figure) const {
    const MapBrush* under = BrushUnder();
    const bool inRange = figure >= 0 && static_cast<size_t>(figure) < m_men.size();
    if ((m_flags & kWorkHoldingFort) && inRange &&
        m_men[static_cast<size_t>(figure)].fortSlot != kNoFortSlot) {
        if (const MapBrush* fort = FortOf(*this))
            return FortLineCover(m_men[static_cast<size_t>(figure)].fortSlot, *fort);
    }
    return under ? under->cover : 0;
}

// Holding a fort counts as a flat 100 whatever the fort's state, unlike ManCover, which asks the
// slot.
int32_t CUnit::CoverValue() const {
    if (m_flags & kWorkHoldingFort)
        return 100;
    const MapBrush* under = BrushUnder();
    return under ? under->terrainValue : 0;
}

// Damage goes to the stretch of the fort where this figure stands, so a figure without a slot
// passes none on.
void CUnit::DamageFort(int figure, int32_t amount) {
    if (!(m_flags & kWorkHoldingFort) || figure < 0 || static_cast<size_t>(figure) >= m_men.size())
        return;
    const uint8_t slot = m_men[static_cast<size_t>(figure)].fortSlot;
    MapBrush* fort = FortOf(*this);
    if (slot != kNoFortSlot && fort)
        AddFortDamage(amount, slot, *fort);
}
