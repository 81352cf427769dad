// The running battle script: timed and triggered events whose commands go to
// the command queue.
#pragma once

#include <cstdint>

struct GameCommand;

class BattleScript {
public:
    // Raises triggered events by id, or by type with a key (a location index
    // or a unit id); the id of the next pending event of the same type for
    // the key, 0 none.
    int32_t Trigger(int32_t id, int32_t key, int32_t type);
    // Schedules a copy of the command for the game time.
    void AddTimed(int32_t time, const GameCommand& command);
};

extern BattleScript TheBattleScript;
