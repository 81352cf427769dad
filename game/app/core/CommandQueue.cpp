/*
 * Holds game commands in order of arrival until a run hands each one to the screens or the battle.
 * RunCommandQueue takes records from the front and passes them to Offer, which reports false for a
 * command that has to wait for battle time. Waiting commands go back to the front, so they keep
 * their place. The consumers object decides who executes and can be exchanged; it is borrowed, not
 * owned.
 */
#include "game/app/shared/CommandQueue.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/log/GameLog.h"
#include "game/screens/ScreenManager.h"
#include "game/units/UnitList.h"

namespace {

CommandConsumers defaultConsumers;

} // namespace

void LogUnrunCommand(const GameCommand& command) {
    Log("Commands: nothing runs %s", CommandToString(command).c_str());
}

bool CommandConsumers::ScreenExecute(const GameCommand& command) {
    return TheScreens.ExecuteCommand(command);
}

bool CommandConsumers::BattleExecute(const GameCommand& command) {
    // The unit list works on a copy, so the queued record stays as it was.
    GameCommand record = command;
    return TheUnitList.ExecuteCommand(record);
}

int32_t CommandConsumers::CurrentInputMode() {
    return TheScreens.CurrentInputMode(false);
}

bool CommandConsumers::InMultiplayerSession() {
    return MpSession != nullptr;
}

CommandQueue::CommandQueue(CommandConsumers* consumers)
    : consumers_(consumers ? consumers : &defaultConsumers) {}

void CommandQueue::SetConsumers(CommandConsumers* consumers) {
    consumers_ = consumers ? consumers : &defaultConsumers;
}

void CommandQueue::QueueCommands(int32_t count, const GameCommand* records) {
    for (int32_t i = 0; i < count; ++i) {
        queue_.push_back(std::make_unique<GameCommand>(records[i]));
    }
}

bool CommandQueue::Offer(const GameCommand& command, bool force, int32_t frameTicks) {
    // In this mode the battle is not asked: a command the screens do not take is logged and
    // dropped.
    if (consumers_->CurrentInputMode() == MenuScreenInputMode) {
        if (!consumers_->ScreenExecute(command))
            LogUnrunCommand(command);
        return true;
    }
    if (consumers_->ScreenExecute(command))
        return true;
    // Without elapsed ticks the battle takes nothing unless forced, so the command is kept for a
    // later run.
    if (frameTicks <= 0 && !force)
        return false;
    // The battle answers with the unit's own result, false also for orders
    // it ran; it logs the records that reach no unit itself.
    consumers_->BattleExecute(command);
    return true;
}

void CommandQueue::RunCommandQueue(bool execute, bool force, int32_t frameTicks) {
    std::list<std::unique_ptr<GameCommand>> waiting;
    int32_t run = 0;
    while (!queue_.empty()) {
        // Taken out of the list before it runs, so the record stays alive even if executing it
        // queues further commands.
        std::unique_ptr<GameCommand> command = std::move(queue_.front());
        queue_.pop_front();
        if (force)
            command->flags |= CommandFlagForced;
        // With execute false the record dies here, which empties the queue without running
        // anything.
        if (!execute)
            continue;
        if (!Offer(*command, force, frameTicks)) {
            waiting.push_back(std::move(command));
            continue;
        }
        // Only commands that were dealt with count towards the limit, not waiting ones. In a
        // multiplayer session the limit does not apply.
        if (++run >= CommandsPerRun && !consumers_->InMultiplayerSession())
            break;
    }
    // If A waits, B runs and the limit leaves C, the queue becomes A, C.
    queue_.splice(queue_.begin(), waiting);
}
