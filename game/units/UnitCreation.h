// Making units: the factory that picks the class of a unit from its class
// name and its place in the order of battle, and the loop that makes every
// unit of the scenario from the rows of its order of battle.
#pragma once

#include "game/foundation/oob/OobKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CUnit;

// The highest number of units of a battle: unit ids are 16-bit.
inline constexpr size_t kMaxUnits = 32767;

// The rows of the running scenario's order of battle ("scenario.csv" merged
// with the master order of battle), each a full order-of-battle line, read
// through the order-of-battle store; tests hand rows in.
extern std::function<std::vector<std::string>()> ScenarioRowSource;
// The reader that ScenarioRowSource starts as.
std::vector<std::string> ReadScenarioRows();

// The number of leading used levels of a key whose remaining levels are all
// unused (1 a side ... 6 a line unit); 0 for the empty key and for a key with
// a gap.
int KeyDepth(const OobKey& key);

// A new unit of the class that the class's arm and the key's depth call for,
// with its class stored; null (logged by the registry) for an unknown class
// and for an arm outside 1-5. `noLoad` leaves the class's sprites unloaded.
std::unique_ptr<CUnit> CreateUnit(const std::string& className, const OobKey& key, bool noLoad);

// Makes every unit of the scenario in row order into the unit list.
void BuildScenarioUnits();
