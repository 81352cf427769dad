/*
 * Queues a headquarters' formation requests as commands and carries changes in the men under
 * command up the chain of superiors.
 */
#include "game/units/CUnitBrig.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/FormationTable.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

namespace {

// Entry 1 of a class's formation list.
constexpr size_t kMovementFormation = 1;

} // namespace

void CUnitBrig::RequestFormation(int phase, const OrderDef* order) {
    GameCommand command = FreshGameCommand();
    command.code = CmdForm;
    command.unitId = m_id;
    command.flags = CommandFlagPassDown;
    command.arg = -1;
    if (phase == 0) {
        // A list of one entry has no index 1, so the argument stays -1, as for phases past 1.
        const bool listed = m_classType && m_classType->formations.size() > kMovementFormation;
        command.arg = listed ? m_classType->formations[kMovementFormation] : -1;
    } else if (phase == 1) {
        if (m_formation && m_formation->firingFormation)
            return;
        command.arg = PreferredFormationId();
    }
    // Tested after the phase, so the order can veto a request of any phase.
    if (order && order->record && order->record->noFormationRequest)
        return;
    App.QueueCommands(1, &command);
}

void CUnitBrig::AddHeadCountUpChain(CUnit* unit, int32_t n) {
    for (CUnit* at = unit; at; at = at->m_superior) {
        // A regiment fails the cast and is passed over, but its superiors still count n.
        if (auto* hq = dynamic_cast<CUnitBrig*>(at))
            hq->m_headCount = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{hq->m_headCount} + n, INT32_MIN, INT32_MAX));
    }
}
