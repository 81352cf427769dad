// Courier messages of a multiplayer game: the sender's peer stores the
// message's orders with every peer, and a lockstep command ("multicourmsg")
// dispatches them on every peer in the same turn. Until the session keeps
// the messages the dispatcher is a settable sink; the default logs once that
// there is no multiplayer game and dispatches nothing.
#pragma once

#include <cstdint>
#include <functional>

// Dispatches the stored courier message of that index and player.
void MpDispatchCourierMessage(int32_t index, int32_t player);

using MpCourierDispatch = std::function<void(int32_t index, int32_t player)>;
// Makes `dispatch` the dispatcher (empty restores the default); returns the
// previous one.
MpCourierDispatch InstallMpCourierDispatch(MpCourierDispatch dispatch);
