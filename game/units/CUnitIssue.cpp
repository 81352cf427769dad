// The orders a unit gives itself, and the standing test they use.
#include "game/app/commands/GameCommand.h"
#include "game/units/CUnit.h"

// Runs the order at once and returns its result; allFlag adds the pass-down flag to the command.
bool CUnit::IssueCommand(int32_t code, int32_t argument, bool allFlag) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.arg = argument;
    command.unitId = m_id;
    command.flags = allFlag ? CommandFlagPassDown : 0;
    return ExecuteCommand(command);
}

// Only the listed states count as inactive, so a state added later is active unless it is put in
// this list.
bool CUnit::IsActiveState() const {
    switch (m_state) {
    case 0:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
        return false;
    default:
        return true;
    }
}

void CUnit::AdvancePoint(FixedPose& out, FixedPos, bool) {
    NotBuiltYet("AdvancePoint");
    out = FormationAnchor();
}
