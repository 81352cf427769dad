/*
 * Routes session commands through one replaceable sink, by default into the lockstep's outgoing
 * frame.
 */
#include "game/app/shared/MpQueueCommand.h"

#include "game/foundation/log/GameLog.h"
#include "game/net/MpNetSession.h"

#include <utility>

namespace {

// The session's own lockstep takes the command into its outgoing frame.
void IntoFrame(MultiplayerSession& session, const GameCommand& command) {
    if (&session == TheMpSession)
        TheMpSession->lockstep.Queue(command);
    else
        Log("MP command %d not queued: no session", command.code);
}

// Function-local, so it is ready at first use, even during static initialization.
MpCommandSink& Sink() {
    static MpCommandSink sink = IntoFrame;
    return sink;
}

} // namespace

void MpQueueCommand(MultiplayerSession& session, const GameCommand& command) {
    Sink()(session, command);
}

// An empty sink brings IntoFrame back, so the stored function can always be called.
MpCommandSink InstallMpCommandSink(MpCommandSink sink) {
    MpCommandSink previous = std::move(Sink());
    Sink() = sink ? std::move(sink) : MpCommandSink(IntoFrame);
    return previous;
}
