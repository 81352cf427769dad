// The lobby's room-data reader over arbitrary texts: a port is taken only in
// range, and nothing else changes.
#include "LobbyFuzzScreens.h"

#include "game/net/LobbyClient.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LobbyFuzzScreens* screens = [] {
        auto owned = std::make_unique<LobbyFuzzScreens>();
        LobbyFuzzScreens* kept = owned.get();
        InstallMpScreens(std::move(owned));
        return kept;
    }();
    if (size > 4096)
        return 0;
    screens->variables.clear();
    LobbyParseRoomData(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [name, value] : screens->variables) {
        const int port = std::atoi(value.c_str());
        if (name != "$gameport" || port < 1 || port > 0xFFFF)
            std::abort();
    }
    return 0;
}
