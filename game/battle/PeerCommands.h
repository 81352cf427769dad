// Records that came through the lockstep of a multiplayer game carry the key
// of the player who sent them, stamped by the multiplayer layer from the
// connection. Every peer tests the same record the same way, so that peers
// stay in step.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/foundation/oob/OobKey.h"

class CUnit;
class UnitList;

// Whether the unit is the key's own or stands under it in the chain of command.
bool UnitAtOrBelowKey(const CUnit& unit, const OobKey& key);
// The stamped key; empty for a record no peer sent.
OobKey CommandSenderKey(const GameCommand& command);
// Whether the record may run: always outside multiplayer and without a
// stamped key; from a peer only chat, "multicourmsg", anything the host sent
// (the battle script, units handed back) and unit orders for units at or
// below the sender's key. Each refusal is one log line (code, key, unit).
bool PeerCommandAccepted(const UnitList& list, const GameCommand& command);
