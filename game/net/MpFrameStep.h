// The drive of a multiplayer battle's lockstep: its start at level load, the
// step the main loop takes its game ticks from, the pace that follows the
// slowest peer, and players leaving during the battle.
#pragma once

#include "game/net/MpNetSession.h"

#include <cstdint>
#include <string>

// The pace for the smallest frame rate the peers reported (taken as 4 to 60):
// a turn of about half a game second; a peer drawing faster than the slowest
// skips passes between frames.
MpPace MpAdaptPace(int32_t slowestRate, int32_t ownRate);

// Starts the turns of the session's players and seeds the simulation's
// generator from the session seed; nothing without a session.
void MpBeginLockstep();

// Once per main-loop pass: the game ticks this pass may run (0 while the turn
// waits for frames; only then does it wait, up to 10 ms, for a packet).
int32_t MpFrameStep(MpNetSession& session);

// Removes a player who left: the host hands the player's command back to the
// computer through its frame, so every peer does it in the same turn; with
// fewer than two players left the session ends and the battle plays on.
void MpRemovePlayer(MpNetSession& session, uint32_t index, bool duringStart);

// A client that lost its host: when the frames it holds show the random
// checks disagreeing, it names the player and the turn as the host did
// (once); false when they show nothing.
bool MpNameLostSync(const MpNetSession& session);

// Host: the turn after which every peer removes a player who left. No peer
// can have run past it, since no peer holds a frame of that player beyond it.
uint32_t MpDropTurn(const MpNetSession& session, uint32_t index);

// The lockstep's counters for the debug overlay.
std::string MpDebugStatusLine(const MpNetSession& session);
