// The unit phases of the battle tick: thinking with the AI round robin,
// moving and settling, and drawing with the battle recording.
#include "engine/core/CBench.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/SoundEffects.h"
#include "game/battle/SbcCampaign.h"
#include "game/battle/UnitListTick.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"

#include <utility>

namespace {

// A unit taken off the field lets go of its sounds and its fort.
void ReleaseRemoved(CUnit& unit) {
    // RunAiPass calls this in each unfrozen battle frame while the unit is out of play or hidden,
    // so each release has its own test.
    if (unit.m_loopSfxSlot.Slot() >= 0)
        ReleaseSfxInstance(unit.m_loopSfxSlot);
    if (unit.m_stateSfxSlot.Slot() >= 0)
        ReleaseSfxInstance(unit.m_stateSfxSlot);
    if (unit.m_flags & kWorkHoldingFort)
        LeaveFort(unit);
}

// Campaign frames are always marked frozen, so the pause is tested here instead.
void MoveCampaignArmies(const UnitList& list, const TickFrame& frame) {
    if (!RunningSbcCampaign || frame.paused)
        return;
    RunningSbcCampaign->Update(frame.ticks);
    for (CampaignArmy& entry : RunningSbcCampaign->armies) {
        if (CUnit* unit = tick::CampaignArmyUnit(list, entry)) {
            // Read before the move, so that a stop is reported only in the step that takes the
            // army from moving to standing.
            const bool marching = unit->IsMoving(false);
            unit->UpdateMove(frame.ticks);
            unit->UpdateState(frame.ticks);
            if (marching && !unit->IsMoving(false))
                RunningSbcCampaign->NoteArmyStopped(unit->m_id);
        }
    }
}

void DrawCampaignArmies(const UnitList& list) {
    if (!RunningSbcCampaign)
        return;
    for (CampaignArmy& entry : RunningSbcCampaign->armies) {
        if (CUnit* unit = tick::CampaignArmyUnit(list, entry))
            unit->Render(unit->m_id == list.currentUnitId);
    }
}

} // namespace

void tick::RunAiPass(UnitList& list, const TickFrame& frame) {
    CBench bench("UnitList,Update Ai");
    if (frame.frozen || frame.campaignMap)
        return;
    const int32_t n = static_cast<int32_t>(list.roster.size());
    // The loop below changes aiCursor, so the pass compares against this copy.
    const int32_t start = list.aiCursor;
    const int32_t budget = OptionLimits.aiCount;
    bool decided = false;
    for (int32_t i = 0; i < n; ++i) {
        CUnit& unit = *list.roster[static_cast<size_t>(i)];
        if (unit.m_outOfPlay || unit.m_hidden) {
            ReleaseRemoved(unit);
        } else {
            ReceivePackets(frame);
            unit.Think(frame.ticks, i > start && list.aiCallCount < budget);
        }
        // The cursor is stored once per pass, where the count meets the budget; without the flag
        // each later unit would push it on while the count stays there. A pass that never meets
        // the budget stores -1 at its last unit, and since the test above is i > start, only -1
        // admits unit 0.
        if (!decided && (list.aiCallCount == budget || i == n - 1)) {
            decided = true;
            list.aiCursor = i + 1 >= n ? -1 : i + 1;
        }
    }
    bench.End();
    ReceivePackets(frame);
}

void tick::MoveUnits(UnitList& list, const TickFrame& frame) {
    CBench bench("UnitList,Update Move");
    if (frame.campaignMap) {
        MoveCampaignArmies(list, frame);
        return;
    }
    if (frame.frozen)
        return;
    for (CUnit* unit : list.roster) {
        if (tick::Present(*unit)) {
            unit->UpdateMove(frame.ticks);
            unit->UpdateState(frame.ticks);
        }
    }
}

void tick::DrawUnits(UnitList& list, const TickFrame& frame) {
    if (frame.campaignMap) {
        DrawCampaignArmies(list);
        return;
    }
    const bool draw = TestMpServer.empty();
    for (CUnit* unit : list.roster) {
        if (!tick::Present(*unit))
            continue;
        // Frozen frames are still drawn, but stamp no cells and write no rows.
        if (draw)
            unit->Render(unit->m_id == list.currentUnitId);
        if (frame.frozen)
            continue;
        unit->UpdateMapCells();
        // recordDue stays true when the file could not be opened, hence the second test.
        if (frame.recordDue && list.recordFile.IsOpen())
            unit->WriteLogRow(list.recordFile);
    }
}

// An id found by key is stored in the entry, so later calls skip the search; an entry whose key
// finds nothing is searched for again on each call.
CUnit* tick::CampaignArmyUnit(const UnitList& list, CampaignArmy& entry) {
    CUnit* unit = nullptr;
    if (entry.unitIndex < 0) {
        unit = list.FindUnitByKey(entry.key);
        if (unit)
            entry.unitIndex = unit->m_id;
    } else {
        unit = list.GetUnit(entry.unitIndex);
    }
    // One flag serves all entries, so only the first miss is logged.
    static bool noted = false;
    if (!unit && !std::exchange(noted, true))
        Log("Campaign army entry %d names no unit of the battle; skipped", entry.unitIndex);
    return unit;
}

// The kUnitEliminated flag is not tested here; JobFor tests it separately for the sight pass.
bool tick::Present(const CUnit& unit) {
    return !unit.m_outOfPlay && !unit.m_hidden && !unit.IsPlaceholder();
}
