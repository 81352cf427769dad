/*
 * Sends each request through one replaceable hook, initially NotBuilt.
 */
#include "game/app/shared/CommandMap.h"

#include "game/foundation/log/GameLog.h"

#include <utility>

namespace {

bool NotBuilt(const GameCommand&) {
    static bool noted = false;
    if (!std::exchange(noted, true))
        Log("OpenCommandMapFor: the command map is not built; commands that need a map point "
            "are dropped");
    return false;
}

CommandMapOpener& Opener() {
    // Built on first use, so start-up order doesn't matter.
    static CommandMapOpener opener = NotBuilt;
    return opener;
}

} // namespace

bool OpenCommandMapFor(const GameCommand& command) {
    return Opener()(command);
}

CommandMapOpener InstallCommandMapOpener(CommandMapOpener opener) {
    CommandMapOpener previous = std::move(Opener());
    // Calling an empty std::function throws, so NotBuilt takes its place.
    Opener() = opener ? std::move(opener) : CommandMapOpener(NotBuilt);
    return previous;
}
