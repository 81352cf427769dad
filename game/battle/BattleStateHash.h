// A 64-bit fingerprint of the running battle's simulation state, for the
// sync log, replays and determinism checks: FNV-1a over the little-endian
// values of the fields that decide how the battle goes on. Pointers,
// padding, drawing state and container order never enter it, nor what a saved game
// leaves out because it follows from the rest.
#pragma once

#include <cstdint>

class UnitList;

uint64_t BattleStateHash(const UnitList& list);
