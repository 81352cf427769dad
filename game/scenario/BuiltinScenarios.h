// The scenarios that ship with the game, by folder name, the demo battle
// first. High scores and carry-over switches are kept per entry of this table.
#pragma once
#include <array>
#include <string>

inline constexpr int kBuiltinScenarioCount = 21;

// Folder names in table order; tests may install names of their own.
extern std::array<std::string, kBuiltinScenarioCount> BuiltinScenarios;

// Index of the first entry equal to `name` without regard to case; -1 when
// none is.
int FindBuiltinScenario(const std::string& name);
