// The unit section of saved games and carry-over files: a few scalars of the
// battle unit list, then per unit its key, its class name and its record, so
// that loading re-creates each unit as an object of its class before reading
// it; then every unit's links, the casualty sprites and the highlights. The
// carry-over variant (the archive's carryOver set) holds the units and the
// casualty sprites only, and its units are loaded apart from the roster.
#pragma once

#include "game/scenario/save/SaveArchive.h"

#include <memory>
#include <vector>

class CUnit;
class HighlightLog;
struct HighlightEvent;
class UnitList;

// The section in the archive's direction and variant. A saved game's load
// replaces the list's units, highlights and map decorations; a carry-over
// load appends the stored units to `carried`. False (logged, the archive
// marked failed) when a stored class is unknown or the bytes break a bound.
bool SerializeUnits(SaveArchive& archive, UnitList& list,
                    std::vector<std::unique_ptr<CUnit>>* carried = nullptr);

// The battle's highlight log; loading empties it first and keeps only the
// events of roster units.
void SerializeHighlightLog(SaveArchive& archive, HighlightLog& log);
void SerializeHighlightEvent(SaveArchive& archive, HighlightEvent& event);
