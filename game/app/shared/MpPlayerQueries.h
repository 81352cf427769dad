// Which player of the multiplayer game holds an officer, as the screens ask
// it. Without a session there is no multiplayer game: no player holds
// anything.
#pragma once

#include "game/app/shared/MpSession.h"

// The first player whose officer's key equals the key; null without a
// session or when none does.
const MpPlayer* MpFindPlayerHolding(const OobKey& key);
