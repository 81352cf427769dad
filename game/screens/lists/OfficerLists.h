// The officer and order-of-battle lists: the sandbox order-of-battle files,
// the leaders of one of them, and the officers of a scenario, read from the
// files before any battle exists. Officer rows carry their place in the
// command tree in their leading characters: "-" army to "----" brigade,
// "1-----" (or "2", "3" by the class's arm) a regiment, and a "4" in front
// of the first row of each army.
#pragma once

#include "game/screens/lists/ListProviders.h"

namespace lists {

// "&listallopenoob": the "OOB_SB_*.csv" names; sets "$setrandomoob".
void OpenOrdersOfBattle(ListRequest& request);
// "&listallofficers": the leaders of a sandbox order of battle (parameters:
// "#" a side, "$" a file name); values are the ids; sets
// "$setrandomofficer".
void AllOfficers(ListRequest& request);
// "&listscenofficers" (the player's command of the scenario named by the
// first parameter's variable) and, with `all`, "&listallscenofficers";
// values are the map keys.
void ScenarioOfficers(ListRequest& request, bool all);

} // namespace lists
