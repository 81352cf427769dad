// Random numbers. Simulation draws come from the platform's classic generator
// (per-thread state) through LoggedRand, which counts every draw and writes a
// trail line to the sync log, so that peers seeded alike can be compared.
// Presentation draws come from the engine's random table and are never logged.
#pragma once
#include "game/foundation/fixed/FixedPos.h"

#include <atomic>
#include <cstdint>

// LoggedRand calls since the multiplayer lockstep started.
extern std::atomic<uint32_t> RandDrawCount;

// Engine-table integer in [low, high]; low when high <= low.
int RandRange(int low, int high);
// Engine-table float between the bounds in steps of 0.01.
float RandFloatCents(float low, float high);
// Simulation integer in [low, high] (low when high <= low, without a draw);
// counted, and with tag > 0 traced in the sync log.
int LoggedRand(int low, int high, int tag);
// When set, answers every simulation draw in place of the generator (tests
// script the rolls of a call site by its tag).
extern int (*LoggedRandScript)(int low, int high, int tag);
// Simulation FixedPos at whole-unit steps between the bounds' whole parts.
FixedPos RandFixedRange(FixedPos low, FixedPos high, int tag);
// Random permutation in place (n - 1 draws, tag 150).
void ShuffleInts(int* values, int count);
