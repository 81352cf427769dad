// Stand-in for the battle script until its events are read and run: every
// call says once that the script is not available.
#include "game/scenario/BattleScript.h"

#include "game/foundation/log/GameLog.h"

BattleScript TheBattleScript;

namespace {

void NotAvailable(bool& noted, const char* operation) {
    if (!noted)
        Log("%s is not available yet", operation);
    noted = true;
}

} // namespace

int32_t BattleScript::Trigger(int32_t, int32_t, int32_t) {
    static bool noted = false;
    NotAvailable(noted, "BattleScript::Trigger");
    return 0;
}

void BattleScript::AddTimed(int32_t, const GameCommand&) {
    static bool noted = false;
    NotAvailable(noted, "BattleScript::AddTimed");
}
