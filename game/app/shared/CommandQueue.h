// The application's command queue: records posted by screens, layouts, key
// bindings, the battle script, couriers, AI plug-ins and peers wait here until
// the frame runs them. Running a record offers it to the screen interpreter
// first and, when that declines it, to the battle executor, which runs only
// while game time advances or when the run is forced; battle records that
// cannot run yet keep their order at the head of the queue. Main thread only;
// consumers may post further records while the queue runs.
#pragma once

#include "game/app/shared/GameCommand.h"

#include <cstdint>
#include <list>
#include <memory>

// The consumers of queued records. The default screen interpreter is the
// screen manager's; the default battle executor is the unit list's.
class CommandConsumers {
public:
    virtual ~CommandConsumers() = default;
    // The screen-level interpreter; false when the record is not its command.
    virtual bool ScreenExecute(const GameCommand& command);
    // The battle executor.
    virtual bool BattleExecute(const GameCommand& command);
    // The interaction mode of the current custom screen (1 = a menu screen).
    virtual int32_t CurrentInputMode();
    // Whether a multiplayer session exists.
    virtual bool InMultiplayerSession();
};

// Logs a record that no consumer runs (one dropped under a menu screen whose
// interpreter declined it, or a unit order that reaches no unit).
void LogUnrunCommand(const GameCommand& command);

// Interaction mode of a menu screen: records its interpreter declines are dropped.
inline constexpr int32_t MenuScreenInputMode = 1;
// Records run per call outside a multiplayer session.
inline constexpr int32_t CommandsPerRun = 5;

class CommandQueue {
public:
    // Null consumers stand for the defaults.
    explicit CommandQueue(CommandConsumers* consumers = nullptr);

    void SetConsumers(CommandConsumers* consumers);
    CommandConsumers& Consumers() const { return *consumers_; }
    // Appends copies of `count` records in array order; nothing for count <= 0.
    void QueueCommands(int32_t count, const GameCommand* records);
    // Runs (or with `execute` false drops) the queued records. `force` marks
    // every record taken as forced and lets battle records run while game time
    // stands still; `frameTicks` is this frame's advance of game time.
    void RunCommandQueue(bool execute, bool force, int32_t frameTicks);

    // The waiting records, oldest first (saved games store them).
    const std::list<std::unique_ptr<GameCommand>>& Records() const { return queue_; }

private:
    // Offers one record; false when it must wait for game time to advance.
    bool Offer(const GameCommand& command, bool force, int32_t frameTicks);

    CommandConsumers* consumers_;
    std::list<std::unique_ptr<GameCommand>> queue_;
};
