// Carried-over scenario state: a chained scenario's survivors and forts kept
// in "Saved Games\Cont\<name>.NSC" when its battle ends, and taken over by
// the scenario that names it as its predecessor.
#pragma once

#include <string>

// The state file of the named scenario: the continue folder and the name
// without the data-package extension, with ".NSC" unless it already ends in
// ".nsc" in any case. Empty (logged) for a name that is not a plain file
// name.
std::string CarryOverPath(const std::string& name);

// Storing writes the running battle's units and forts under the name
// (through a temporary file; the old file stays when the write fails).
// Loading reads the whole file first and applies it only when it is intact:
// the stored units are matched with the roster (UnitList::ApplyCarryOver),
// then the forts take the stored state. A file that is missing gives false;
// a damaged one (sum, cut short, unknown class) is logged, shown to the
// player, applies nothing and gives false, and the battle goes on with its
// own units. Any load drops the battle's casualty sprites.
bool SerializeCarryOver(const std::string& name, bool storing);
