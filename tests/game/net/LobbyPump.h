// The wait of the lobby's game-side tests, in which the game's lobby library
// and the other player's client of the library's code work side by side, and
// the password of the game's own test account.
#pragma once

#include "LobbyPeer.h"
#include "game/net/LobbyClient.h"

#include <chrono>
#include <functional>
#include <poll.h>

inline constexpr const char* kPassword = "gina-secret-pw";

// Lets the game's library, the step `between` (when given) and the other
// client work until the condition holds, for at most ten seconds.
inline bool PumpLobby(LobbyPeer& other, const std::function<bool()>& done,
                      const std::function<void()>& between = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        LobbyPumpEvents();
        if (between)
            between();
        other.service.Process();
        pollfd socket{other.service.Descriptor(), POLLIN, 0};
        poll(&socket, socket.fd >= 0 ? 1 : 0, 20);
    }
    return true;
}
