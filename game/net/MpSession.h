// The multiplayer session as the rest of the game sees it: one pointer,
// non-null exactly while a session exists. The multiplayer code gives the
// session its players and its lockstep.
#pragma once

struct MultiplayerSession {};

extern MultiplayerSession* MpSession;
