// The launch of a multiplayer battle: the host's start record with the
// settings that change the simulation and the session seed, and the start
// of the scenario on every peer with the host's settings.
#pragma once

#include "game/net/MpNetSession.h"

// Command 115 "multilaunch" (host only): gives players of the test mode an
// officer, refuses while another player has none, else sends the start
// record to every peer and starts the scenario.
void MpLaunchGame();

// Every peer: takes the host's settings from the record and queues the
// scenario's load; false (logged) when the record cannot be applied.
bool MpStartGame(MpNetSession& session, const MpStartRecord& record);

// Settings every peer must share, forced at the start and again once every
// player has arrived (the scenario's load reads its own).
void MpForceSharedSettings(const MpNetSession& session);
