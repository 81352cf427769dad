// Links between units in saved records: each pointer is stored as the unit
// id it points at (-1 for none) and resolved against the roster when
// loading; an id naming no roster unit gives none, and a list never takes
// one.
#pragma once
#include "game/scenario/save/SaveArchive.h"
#include "game/units/CUnit.h"

#include <vector>

void SerializeLink(SaveArchive& archive, CUnit*& link);
// A count and the ids; loading appends the units found to the list.
void SerializeLinkList(SaveArchive& archive, std::vector<CUnit*>& list);
// Closest unit and distance, then every entry (distance, id) in id order.
// Loading enters the entries through the list's add rule.
void SerializeNearUnitList(SaveArchive& archive, NearUnitList& list);
