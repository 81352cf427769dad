// The waiting room after a multiplayer battle's level has loaded: every peer
// tells the others its map's check value and waits until every player's map
// is in and alike, so that the first turn starts from the same battle.
#pragma once

// True once every player has arrived. False when the room ended otherwise (a
// map unlike this one, the host lost, the time-out of the [Network]
// "WaitForPlayersSeconds" setting, a quit, the session closing); the session
// has then been left and the battle goes on without it.
bool MpWaitForPlayers();
