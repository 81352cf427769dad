// The unit's state changes: every change of `m_state` passes here, so that
// the working bits of the old state are dropped and the trace shows it.
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"

namespace {

constexpr uint32_t kClearedOnChange = 0x02 | 0x04 | 0x08 | 0x20;

// The lead's facing turned right by the slot's angle.
FixedVec2 SlotFacing(const CUnit& unit, const FormationDef* formation, int figure) {
    FixedVec2 facing = unit.m_men[0].pose.facing;
    if (!formation)
        return facing;
    const int angle = formation->slots[static_cast<size_t>(formation->Wrap(figure))].angle;
    if (angle > 0)
        FixedVec2::RotateDeg(facing, FixedPos::FromInt(angle), false);
    return facing;
}

} // namespace

void CUnit::ChangeState(int reason, int state) {
    MpLog("%d,CHANGESTATE,%d,%d,%d,%d\n", CurrentGameTime, reason, m_id, m_state, state);
    m_flags &= ~kClearedOnChange;
    m_unitFlags &= static_cast<uint8_t>(~kUnitFlankMarch);
    if (state == 1)
        m_flags |= kWorkFormed;
    if (state != 0 && state != 5)
        m_flags &= ~kWorkOffMarch;
    if (state != m_state) {
        m_stateTime = CurrentGameTime;
        m_state = static_cast<uint8_t>(state);
    }
    const FormationDef* formation = EffectiveFormation();
    for (size_t i = 0; i < m_men.size() && i < static_cast<size_t>(m_figureCount); ++i) {
        ManRecord& figure = m_men[i];
        figure.flags &= static_cast<uint8_t>(~kManInMelee);
        if (state == 1) {
            if (i > 0)
                figure.pose.facing = SlotFacing(*this, formation, static_cast<int>(i));
            continue;
        }
        figure.flags &= static_cast<uint8_t>(~kManReversed);
        if (figure.state != state && state != 7)
            figure.state = static_cast<uint8_t>(state);
        if (m_state == 9 && figure.state == state)
            figure.flags |= kManReversed;
    }
}
