// Commands that a multiplayer game runs on every peer travel in the outgoing
// lockstep frame. Until the lockstep exists the frame is a settable sink; the
// default drops the command and logs once that it is not available.
#pragma once

#include <functional>

struct GameCommand;
struct MultiplayerSession;

// Appends the command to the session's outgoing lockstep frame.
void MpQueueCommand(MultiplayerSession& session, const GameCommand& command);

using MpCommandSink = std::function<void(MultiplayerSession&, const GameCommand&)>;
// Makes `sink` the outgoing frame (empty restores the default); returns the
// previous one.
MpCommandSink InstallMpCommandSink(MpCommandSink sink);
