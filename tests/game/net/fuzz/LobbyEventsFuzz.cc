// The lobby's event handler over arbitrary event sequences, with a client
// whose library is not loaded. The first byte picks the starting room (none,
// a game room, the refresh's own room) and the host flag; then each event is
// three bytes (code above 100, status from the library's list, text length)
// followed by its text. What the handler keeps must stay consistent: a port
// only when it is a port, a host address only without blanks or separators.
#include "LobbyFuzzScreens.h"

#include "game/app/shared/GameApp.h"
#include "game/net/LobbyClient.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr int kStatuses[] = {0,   3,   502, 503, 504, 505, 506,  507,  600,  601,  602,  603,
                             701, 702, 800, 801, 802, 803, 1000, 1001, 1002, 1003, 1101, 9};
constexpr const char* kRooms[] = {"", "Keep", "tmpref77"};

LobbyFuzzScreens& Screens() {
    static LobbyFuzzScreens* screens = [] {
        auto owned = std::make_unique<LobbyFuzzScreens>();
        LobbyFuzzScreens* kept = owned.get();
        InstallMpScreens(std::move(owned));
        return kept;
    }();
    return *screens;
}

void Check(LobbyFuzzScreens& screens) {
    const std::string port = screens.variables["$gameport"];
    if (!port.empty() && (std::atoi(port.c_str()) < 1 || std::atoi(port.c_str()) > 0xFFFF))
        std::abort();
    if (screens.variables["$serverip"].find_first_of(" ;/\\") != std::string::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    LobbyFuzzScreens& screens = Screens();
    screens.variables.clear();
    screens.numbers.clear();
    LobbyShutdown(false);
    TheLobby = new LobbyClient();
    TheLobby->room = kRooms[data[0] % 3];
    TheLobby->host = (data[0] & 4) != 0;
    TheLobby->rooms["Keep"] = "Keep;10.0.0.5;4";
    App.battleRunning = (data[0] & 8) != 0;
    size_t at = 1;
    while (at + 3 <= size) {
        const int event = 100 + data[at] % 30;
        const int status = kStatuses[data[at + 1] % std::size(kStatuses)];
        const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
        const std::string text(reinterpret_cast<const char*>(data + at + 3), length);
        at += 3 + length;
        LobbyOnEvent(event, status, data[at - 1] == 0xFF ? nullptr : text.c_str());
        Check(screens);
    }
    App.battleRunning = false;
    return 0;
}
