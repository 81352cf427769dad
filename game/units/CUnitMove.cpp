// The movement step of the unit tick, the unit's marks on the AI tile grid,
// and the toggle by which a regiment leaves or rejoins its brigade.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/Forts.h"
#include "game/map/GroundHeight.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitForts.h"
#include "game/units/UnitPlacement.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Moves a unit for one tick and keeps its map data current. UpdateMove plans a way out of water if
// needed, takes the movement step, renews the outline and the cell beneath the unit at intervals,
// and then settles its hold on a fort using that cell. UpdateMapCells marks the tiles the unit
// occupies and those it is heading for. ToggleDetach switches a unit between its brigade and
// independent action by running ordinary commands.
constexpr int kRefreshTicks = 360;
// A tile counts as crowded above this number, so from three figures on.
constexpr int kCrowdedTile = 2;
// Passed in place of the unit's state when the destination is stamped.
constexpr int kReserveCode = 13;
constexpr int kDetachedGuard = 3;

void MoveTrace(const CUnit& unit, const char* word, int ticks) {
    const int32_t morale = unit.AttributeValue(kAttrMorale);
    const FixedPose& d = unit.m_destination;
    const FixedVec2 facing = unit.Facing();
    const FixedVec2 at = unit.Location();
    MpLog("%d,%s,%s,%d,%d,%d,%d,%d,%d,%d,%d,%d,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%d,%u,%u\n",
          CurrentGameTime, word, unit.m_idName.c_str(), unit.m_id, unit.m_menNow,
          unit.m_figureCount, morale, unit.AttributeValue(kAttrFatigue), ticks, unit.m_leaderBonus,
          unit.m_supportBonus, App.unitAttributes->LevelOf(kAttrMorale, morale),
          FixedPos::ToLongLong(d.position.x), FixedPos::ToLongLong(d.position.y),
          FixedPos::ToLongLong(d.facing.x), FixedPos::ToLongLong(d.facing.y),
          FixedPos::ToLongLong(facing.x), FixedPos::ToLongLong(facing.y),
          FixedPos::ToLongLong(at.x), FixedPos::ToLongLong(at.y), unit.m_state, unit.m_flags,
          unsigned{unit.m_unitFlags});
}

int FiguresInSlots(const CUnit& unit) {
    // The smallest of the three counts, so an index below it is valid in m_men.
    return std::min({static_cast<int>(unit.m_figureCount), static_cast<int>(unit.m_figureSlots),
                     static_cast<int>(unit.m_men.size())});
}

void OpenUp(FixedVec2& point, int dx, int dy) {
    const FixedPos two = FixedPos::MulInt(UnitsPerYard, 2);
    point.x += FixedPos::MulInt(two, dx);
    point.y += FixedPos::MulInt(two, dy);
}

void RefreshOutline(CUnit& unit) {
    auto& e = unit.m_extremes;
    CUnit::ResetFootprintBox(e);
    const int inUse = FiguresInSlots(unit);
    // With five or more figures, figure 0 is left out of the outline; a smaller unit needs it to
    // have any extent.
    for (int i = inUse < 5 ? 0 : 1; i < inUse; ++i) {
        const ManRecord& figure = unit.m_men[static_cast<size_t>(i)];
        if (figure.men > 0)
            CUnit::UpdateExtremes(e, figure.pose.position);
    }
    // Neighbouring corners must not coincide. The order matters, as each test sees corners already
    // moved: if all four start at P, the second and fourth end 2 yards off on both axes while the
    // first and third stay at P.
    if (e[1] == e[0])
        OpenUp(e[1], 1, -1);
    if (e[2] == e[1])
        OpenUp(e[2], 1, -1);
    if (e[3] == e[2])
        OpenUp(e[3], 1, -1);
    if (e[0] == e[3])
        OpenUp(e[0], -1, 1);
    unit.m_cell = unit.BrushUnder();
    // An order that asked for more cover than this ground gives is marked with -1.
    if (unit.m_cell && FixedPos::FromInt(unit.m_cell->cover) < unit.m_orderCover)
        unit.m_orderCover = FixedPos::FromInt(-1);
}

void FortUpkeep(CUnit& unit) {
    MapBrush* cell = unit.m_cell;
    if (!cell)
        return;
    const int32_t side = unit.m_key.levels[0];
    if (cell->IsFort()) {
        // Another side now holds the fort, so the unit drops its claim before the occupancy is
        // updated.
        if ((unit.m_flags & kWorkHoldingFort) && cell->holdingSide != side) {
            unit.m_flags &= ~kWorkHoldingFort;
            UpdateFortOccupancy(*cell, side, unit.m_id, false);
        }
        return;
    }
    // Off the fort, the hold is kept as long as the destination is still fort ground.
    if ((unit.m_flags & kWorkHoldingFort) &&
        !TerrainAt(unit.m_destination.position, TheMap).IsFort())
        LeaveFort(unit);
}

bool RunOrder(CUnit& unit, int32_t code) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.unitId = unit.m_id;
    return unit.ExecuteCommand(command);
}

bool HasDuplicate(const CUnit& unit) {
    // The cast yields null without a superior or when he is no CUnitBrig, and then there is no
    // duplicate.
    const auto* hq = dynamic_cast<const CUnitBrig*>(unit.m_superior);
    if (!hq)
        return false;
    const auto duplicate = [&](const CUnit* sub) { return sub && sub->m_primaryId == unit.m_id; };
    return std::any_of(hq->m_subordinates.begin(), hq->m_subordinates.end(), duplicate) ||
           std::any_of(hq->m_detachedUnits.begin(), hq->m_detachedUnits.end(), duplicate);
}

} // namespace

void CUnit::UpdateMove(int ticks) {
    if (ticks <= 0)
        return;
    MoveTrace(*this, "UPDATEMV", ticks);
    const bool marching = m_state == 0 || m_state == 5;
    const MapBrush* under = BrushUnder();
    // A marching unit on water with no waypoints gets a path before it steps; one already at its
    // destination does not.
    if (marching && Location() != m_destination.position && under && (under->flags & kBrushWater) &&
        m_waypoints.empty())
        PlanGridPath();
    if (marching)
        MoveStep(ticks);
    // The outline is renewed on the first call that finds the counter used up. At 100 ticks a call
    // it runs 260, 160, 60, -40, and the fifth call refreshes.
    if (m_figureRefreshTicks > 0) {
        m_figureRefreshTicks -= ticks;
    } else {
        m_figureRefreshTicks = kRefreshTicks;
        RefreshOutline(*this);
    }
    MoveTrace(*this, "ENDUPDATE_MV", ticks);
    FortUpkeep(*this);
}

void CUnit::UpdateMapCells() {
    // Cleared before the early return, so a unit that is out of play or hidden keeps no old tiles.
    m_tiles.fill(HexXY{});
    if ((m_unitFlags & kUnitEliminated) || IsPlaceholder() || m_outOfPlay || m_hidden ||
        m_state == 12 || !TheHex)
        return;
    // (tile index, figure) in figure order within each tile.
    std::vector<std::pair<int32_t, int>> byTile;
    const int inUse = FiguresInSlots(*this);
    byTile.reserve(static_cast<size_t>(inUse));
    for (int i = 0; i < inUse; ++i) {
        const ManRecord& figure = m_men[static_cast<size_t>(i)];
        if (figure.men > 0)
            byTile.emplace_back(TheHex->TileIndexAt(figure.pose.position), i);
    }
    // A stable sort keeps figures in index order within a tile, so the last entry of a group is
    // its highest figure.
    std::stable_sort(byTile.begin(), byTile.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool atDestination = Location() == m_destination.position;
    const auto stamp = [&](int figure) {
        TheHex->StampUnit(m_id, m_key.levels[0], m_state, m_men[static_cast<size_t>(figure)].pose,
                          m_tiles, atDestination, IsCommander(), IsArtillery());
    };
    bool stamped = false;
    for (size_t i = 0; i < byTile.size();) {
        size_t end = i;
        while (end < byTile.size() && byTile[end].first == byTile[i].first)
            ++end;
        // Crowded tiles are stamped once, with the pose of their last figure. Figures on tiles 7,
        // 7, 9, 9, 9 stamp tile 9 alone.
        if (end - i > kCrowdedTile) {
            stamp(byTile[end - 1].second);
            stamped = true;
        }
        i = end;
    }
    // A thinly spread unit still needs a mark, so the group with the lowest tile index is stamped
    // instead.
    if (!stamped && !byTile.empty()) {
        size_t end = 0;
        while (end < byTile.size() && byTile[end].first == byTile[0].first)
            ++end;
        stamp(byTile[end - 1].second);
    }
    if (IsMoving(false)) {
        // An empty list starts from the current tiles before the destination is stamped.
        if (TileListEmpty(m_tilesPrev))
            m_tilesPrev = m_tiles;
        TheHex->StampUnit(m_id, m_key.levels[0], kReserveCode, OwnDestination(), m_tilesPrev, false,
                          IsCommander(), IsArtillery());
    }
}

bool CUnit::ToggleDetach() {
    m_followUnit = nullptr;
    // A unit with a primary id or a duplicate in the brigade takes this branch whatever its guard
    // mode, so it can rejoin here but not detach.
    if (m_guardMode == kDetachedGuard || m_primaryId > 0 || HasDuplicate(*this)) {
        m_guardMode = 0;
        if (m_unitFlags & kUnitDetached)
            RunOrder(*this, CmdAttach);
        return true;
    }
    // The unit is halted before it is detached. The flag test below avoids a second detach order,
    // just as the one above avoids a needless attach.
    RunOrder(*this, CmdStop);
    m_guardMode = kDetachedGuard;
    if (!(m_unitFlags & kUnitDetached))
        RunOrder(*this, CmdDetach);
    return true;
}
