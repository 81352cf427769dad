// The multiplayer session as the rest of the game sees it: one pointer,
// non-null exactly while a session exists. The multiplayer code gives the
// session its players and its lockstep.
#pragma once

// The local player's record in the session; the host may end a scenario for
// every player.
struct MultiplayerPlayer {
    bool host = false;
};

struct MultiplayerSession {
    MultiplayerPlayer* localPlayer = nullptr;
};

extern MultiplayerSession* MpSession;
