// Feeds arbitrary text to the key-binding reader as one "keyboard.csv", then
// releases every key once so that every binding is offered.
#include "game/app/input/MainWnd.h"
#include "game/map/BattleMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMainWnd window;
    ReadKeyBindings(window, std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [key, commands] : window.keyBindings) {
        for (const GameCommand& command : commands) {
            if (command.unitId != -1) {
                __builtin_trap();
            }
        }
    }
    TheMap.cameraKeys = {87, 83, 65, 68, 32, 160, 81, 69};
    return 0;
}
