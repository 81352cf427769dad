#include "game/app/shared/MpQueueCommand.h"

#include "game/foundation/log/GameLog.h"

#include <utility>

namespace {

void NoFrame(MultiplayerSession&, const GameCommand&) {
    static bool noted = false;
    if (!noted)
        Log("MpQueueCommand is not available yet");
    noted = true;
}

MpCommandSink& Sink() {
    static MpCommandSink sink = NoFrame;
    return sink;
}

} // namespace

void MpQueueCommand(MultiplayerSession& session, const GameCommand& command) {
    Sink()(session, command);
}

MpCommandSink InstallMpCommandSink(MpCommandSink sink) {
    MpCommandSink previous = std::move(Sink());
    Sink() = sink ? std::move(sink) : MpCommandSink(NoFrame);
    return previous;
}
