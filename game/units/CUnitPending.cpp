// The unit operations whose behaviour comes with the saved-game code. Until
// then each logs once that it is not available and changes nothing.
#include "game/units/CUnit.h"

void CUnit::Serialize(UnitArchive&) {
    NotBuiltYet("Serialize");
}

void CUnit::SerializeLinks(UnitArchive&, int) {
    NotBuiltYet("SerializeLinks");
}
