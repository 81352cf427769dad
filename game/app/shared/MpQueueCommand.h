// Commands that a multiplayer game runs on every peer travel in the outgoing
// lockstep frame, through a settable sink; the default hands the command to the
// session's lockstep, which refuses it with a log line until it has started.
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
