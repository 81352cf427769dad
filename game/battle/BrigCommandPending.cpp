// The brigade's hand-on of orders to its units comes with the brigade
// orders; until then it logs once and declines.
#include "game/app/commands/GameCommand.h"
#include "game/battle/CUnitBrig.h"

bool CUnitBrig::PassCommandToSubs(GameCommand&) {
    NotBuiltYet("PassCommandToSubs");
    return false;
}
