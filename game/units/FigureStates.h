// Small pieces shared by the state step, the state changes and the melee
// code: a figure's random start in a new animation, the hold of a lying
// figure and its entry into the fire cycle.
#pragma once

#include <cstdint>

class CUnit;

// A random frame and phase of the figure's animation (logged draws).
void RandomFigureFrame(CUnit& unit, int figure);
// How long a lying figure stays down before taking a new state.
int32_t LyingHold(const CUnit& unit);
// A figure told to fire: ready at once in volley mode, else loading or ready
// by a random reload.
void EnterFireCycle(CUnit& unit, int figure);
// The melee countdown of a figure entering melee, up to the state-table cell
// of the unit and its melee target.
int32_t FirstMeleeTicks(const CUnit& unit);
// Whether the simulation trace is being written.
bool SyncTracing();
