// Order entry points that the batteries, cavalry and wagons call and that
// come with the unit orders. Until then the acceptance test logs once that
// it is not available and lets the order through, so that the classes' own
// order codes still run.
#include "game/app/commands/GameCommand.h"
#include "game/units/CUnit.h"

bool CUnit::AcceptsCommand(const GameCommand&) {
    NotBuiltYet("AcceptsCommand");
    return true;
}

bool CUnit::IssueCommand(int code, int argument, bool allFlag) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.arg = argument;
    command.unitId = m_id;
    if (allFlag)
        command.flags |= CommandFlagPassDown;
    return ExecuteCommand(command);
}
