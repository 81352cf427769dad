// The fixed tables and small rules of morale and losses: the points and
// morale of battle events, the chance that an overrun unit gives itself up,
// and the extra morale cost of men lost in quick succession.
#pragma once

#include <cstdint>

struct EventEffect {
    int16_t points = 0;
    int16_t morale = 0;
};

// Kinds of battle event.
enum BattleEventKind : int {
    kEventFallBack = 0,
    kEventRetreat = 1,
    kEventRout = 3,
    kEventManKilled = 4,
    kEventBatterySurrenders = 5,
    kEventUnitSurrenders = 6,
    kBattleEventKinds = 12,
};

// The row of an event kind; zeros outside the table.
EventEffect EventEffectOf(int kind);
// Percent chance that an overrun unit surrenders; levels are held to 0..9.
int SurrenderChance(int moraleLevel, int experienceLevel);
// The extra loss of a man lost `interval` ticks after the previous one, by
// the "BattleDef" defines "CMMaxNextKillTime" (seconds) and
// "CMMaxKillTimePenalty"; none in melee (state 7).
int32_t KillPacingLoss(int32_t interval, int state);
// Drops the kept defines so that the next loss reads them again.
void ForgetKillPacing();
