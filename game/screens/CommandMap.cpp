/*
 * Refuses every request to open a map and logs the refusal only once.
 */
#include "game/screens/CommandMap.h"

#include "game/foundation/log/GameLog.h"

#include <utility>

bool OpenCommandMapFor(const GameCommand&) {
    static bool noted = false;
    if (!std::exchange(noted, true))
        Log("OpenCommandMapFor is not built: no command map screen");
    return false;
}
