// Units in forts: who may use one, the nearest usable fort, who holds a fort,
// the men counted in it, and how they are dealt out over its firing lines,
// unit after unit along each line.
#include "game/units/UnitForts.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/SoundEffects.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/BattleMap.h"
#include "game/map/Forts.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapCells.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// r² whole cells as a squared-distance bound.
FixedPos SquaredCells(int64_t cells) {
    // The clamp holds r * r to 2^34 before the fraction shift and turns a negative radius into 0.
    // A radius of 3 cells gives a bound of 9.
    const int64_t limit = int64_t{1} << 17;
    const int64_t r = std::clamp<int64_t>(cells, 0, limit);
    return FixedPos::FromRaw((r * r) << FixedPos::FractionBits);
}

// A garrison unit and its men still to place.
using WorkList = std::vector<std::pair<CUnit*, int32_t>>;

// The fort's manned lines in slot order, up to the first empty slot.
std::vector<std::pair<int, FortLine*>> MannedLines(const MapBrush& fort) {
    // The slot travels with its line because figures remember their slot, which KeepOnLine
    // compares. Slots holding 4, 7, -1, 9 yield two lines when 4 and 7 are valid indexes. The
    // pointers hold only while FortLines is not resized.
    std::vector<std::pair<int, FortLine*>> lines;
    for (int slot = 0; slot < kFortActiveSlots; ++slot) {
        const int32_t index = fort.fortLines[slot];
        if (index < 0 || static_cast<size_t>(index) >= FortLines.size())
            break;
        lines.emplace_back(slot, &FortLines[static_cast<size_t>(index)]);
    }
    return lines;
}

void PlayFortSound(const CUnit& unit, int32_t side, bool entering) {
    if (!App.levelReady)
        return;
    const int32_t slot = entering ? (side == 1 ? kSfxFortEnterSide1 : kSfxFortEnterSide2)
                                  : (side == 1 ? kSfxFortExitSide1 : kSfxFortExitSide2);
    FixedPos height;
    GroundHeightAt(TheMap, height, unit.Location());
    PlayBuiltinSfx(unit.Location(), slot, FixedPos::ToFloat(height));
}

// A garrison unit's figures come off the lines; in play it joins the work.
void TakeIntoWork(CUnit& unit, MapBrush& fort, WorkList& work) {
    // The reset comes before the play check, so a unit that is out of play also gives up its
    // figures on the lines.
    unit.ResetFortFigures();
    if (!unit.IsInPlay())
        return;
    unit.m_cell = &fort;
    work.emplace_back(&unit, unit.m_menNow);
    fort.garrisonMen += unit.m_menNow;
}

// Rebuilds the head count and the work list from the ids on the lines. DealOut can split a unit
// over several lines, so ids already counted are skipped, or its men would count twice. The
// leaving unit is passed over without touching its figures.
void Recount(MapBrush& fort, int32_t leaving, WorkList& work) {
    fort.garrisonMen = 0;
    std::vector<int32_t> counted;
    const auto lines = MannedLines(fort);
    for (const auto& [slot, line] : lines) {
        for (const int32_t id : line->garrison) {
            if (id < 0 || id == leaving ||
                std::find(counted.begin(), counted.end(), id) != counted.end())
                continue;
            counted.push_back(id);
            CUnit* unit = TheUnitList.GetUnit(id);
            if (unit && (unit->m_flags & kWorkHoldingFort))
                TakeIntoWork(*unit, fort, work);
        }
    }
    // The lists are wiped only after every line has been read, since they are the source of the
    // work list. DealOut then fills them afresh.
    for (const auto& [slot, line] : lines)
        std::fill(std::begin(line->garrison), std::end(line->garrison), -1);
}

bool Lists(const MapBrush& fort, int32_t id) {
    for (const auto& [slot, line] : MannedLines(fort)) {
        if (std::find(std::begin(line->garrison), std::end(line->garrison), id) !=
            std::end(line->garrison))
            return true;
    }
    return false;
}

void TakeGarrisonPlace(FortLine& line, int32_t id) {
    for (int32_t& entry : line.garrison) {
        if (entry < 0) {
            entry = id;
            return;
        }
    }
}

// Figures that a remainder of men carried past the line's end stand at it.
void KeepOnLine(const FortLine& line, int slot) {
    const FixedPos length = FixedPos::FromInt(line.length);
    const FixedVec2 end = line.end1 + FixedVec2::Scaled(line.dir, length);
    for (const int32_t id : line.garrison) {
        CUnit* unit = id < 0 ? nullptr : TheUnitList.GetUnit(id);
        if (!unit)
            continue;
        for (ManRecord& figure : unit->m_men) {
            if (figure.fortSlot == slot &&
                FixedVec2::Distance(line.end1, figure.pose.position) > length)
                figure.pose.position = end;
        }
    }
}

// Mans each line in proportion to how full the fort is. With 300 men in a fort of capacity 600 the
// fill is one half, so a line of capacity 200 gets 100 men; at 4 men per figure that is 25
// figures, spaced a 25th of the line apart. The fill stops at 1, so an overfull fort does not push
// a line past its own capacity.
void DealOut(MapBrush& fort, WorkList& work) {
    const FixedPos one = FixedPos::FromInt(1);
    FixedPos fill;
    if (fort.capacity > 0)
        fill = std::min(
            FixedDiv(FixedPos::FromInt(fort.garrisonMen), FixedPos::FromInt(fort.capacity)), one);
    const int32_t perFigure = std::max(App.infantryMenPerFigure, 1);
    size_t next = 0;
    for (const auto& [slot, line] : MannedLines(fort)) {
        auto men = static_cast<int32_t>(
            FixedPos::ToInt(FixedMul(FixedPos::FromInt(line->capacity), fill)));
        if (men <= 0)
            continue;
        const int32_t figures = std::max(men / perFigure, 1);
        const FixedPos step = FixedPos::DivInt(FixedPos::FromInt(line->length), figures);
        // Set once per line and not per unit, because the units stand one after another along it.
        FixedPose start{line->end1, line->dir};
        // The position in the work list and the men still noted carry over to the next line. Two
        // lines of 100 men and units of 150 and 50 put 100 of the first unit on line one, then its
        // other 50 and the whole second unit on line two.
        while (men > 0 && next < work.size()) {
            auto& [unit, noted] = work[next];
            TakeGarrisonPlace(*line, unit->m_id);
            const int32_t placed = std::min(noted, men);
            unit->ManFort(placed, start, step, line->facing, fort, slot);
            noted -= placed;
            men -= placed;
            if (noted <= 0)
                ++next;
        }
        KeepOnLine(*line, slot);
    }
}

} // namespace

// The order of the tests is the rule: couriers pass before the brush is even known to be a fort,
// and commanders pass before the capacity and branch tests. The holding side counts only while men
// are inside. A fort of capacity 500 still admits a unit at 500 men and refuses at 501.
bool CanUseFort(const CUnit& unit, const MapBrush& brush) {
    if (unit.BranchType() == kBranchCourier) {
        return true;
    }
    if (!brush.IsFort()) {
        return false;
    }
    const int32_t side = unit.m_key.levels[0];
    if (brush.garrisonMen != 0 && brush.holdingSide != side) {
        return false;
    }
    if (unit.IsCommander()) {
        return true;
    }
    if (brush.holdingSide == side && brush.capacity < brush.garrisonMen) {
        return false;
    }
    return unit.BranchType() == kBranchInfantry;
}

void FindNearestFort(FixedPos radius, FixedVec2& out, const CUnit& unit) {
    // Cleared first, so every early return and a refused fort report (0, 0).
    out = FixedVec2{};
    if (GridWidth <= 0) {
        return;
    }
    const int64_t cells = FixedPos::ToInt(FixedDiv(radius, GridCellSize));
    CellXY cell;
    PosToCell(cell, unit.Location());
    // The cell goes in as the unit's own and comes back as the fort's, which the terrain lookup
    // below relies on.
    if (!FindNearestRoadPoint(TheMap, cell, kPointFort, -1, SquaredCells(cells))) {
        return;
    }
    const MapBrush& fort = TerrainAtCell(cell);
    if (CanUseFort(unit, fort)) {
        out = {fort.fortX, fort.fortY};
    }
}

bool UpdateFortOccupancy(MapBrush& fort, int32_t side, int32_t unitId, bool entering) {
    // A unit that no line lists has nothing to leave.
    if (!entering && !Lists(fort, unitId))
        return true;
    if (entering) {
        if (fort.garrisonMen != 0 && fort.holdingSide != side)
            return false;
        // Set before the commander branch, so a commander entering an empty fort also claims it.
        // CanUseFort ignores that claim while no men are inside.
        fort.holdingSide = side;
    }
    CUnit* unit = TheUnitList.GetUnit(unitId);
    if (unit)
        PlayFortSound(*unit, side, entering);
    if (unit && unit->IsCommander()) {
        if (entering && (unit->m_flags & kWorkHoldingFort)) {
            unit->ResetFortFigures();
            if (unit->IsInPlay() && !(unit->m_unitFlags & kUnitDetached))
                unit->m_cell = &fort;
        }
        return true;
    }
    WorkList work;
    // The unit's id is left out in both directions: a leaving unit drops from the count, and an
    // entering one that is already listed is not counted twice when it is added below. The
    // newcomer joins the end of the work list and so gets the last places.
    Recount(fort, unitId, work);
    if (entering && unit) {
        if (unit->m_flags & kWorkHoldingFort) {
            unit->ResetFortFigures();
            if (unit->IsInPlay())
                unit->m_cell = &fort;
        }
        work.emplace_back(unit, unit->m_menNow);
        fort.garrisonMen += unit->m_menNow;
    }
    DealOut(fort, work);
    return true;
}

// Men are read afresh from the units, so losses since the last deal shrink the garrison. The id -1
// leaves no unit out.
void RebalanceFortGarrison(MapBrush& fort) {
    WorkList work;
    Recount(fort, -1, work);
    DealOut(fort, work);
}
