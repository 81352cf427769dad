// Arbitrary bytes as a screen table read by the screen manager, whose every
// screen is then opened, clicked at each widget's corner, scrolled, given
// every key and popped.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/screens/ScreenManager.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VariableStore store;
    App.variables = &store;
    App.inBattleFrame = true;
    {
        ScreenManager manager;
        manager.ReadScreenTable(std::string(reinterpret_cast<const char*>(data), size), "fuzz.csv");
        std::array<uint8_t, 256> keys{};
        keys.fill(0x2);
        for (const std::string& name : manager.ScreenNames()) {
            manager.OpenScreen(name, 1);
            ScrScreen* screen = manager.Current();
            if (!screen)
                continue;
            for (size_t i = 0; i < screen->widgets.size() && manager.Current() == screen; ++i)
                manager.ClickAt(screen->widgets[i]->rect.left, screen->widgets[i]->rect.top);
            manager.ScrollAt(true, {0, 0});
            manager.HandleKeys(keys.data(), 1.0f, {5, 5});
            manager.PopScreen();
        }
        manager.UnloadScreens();
    }
    App.variables = nullptr;
    App.paused = false;
    App.quitRequested = false;
    return 0;
}
