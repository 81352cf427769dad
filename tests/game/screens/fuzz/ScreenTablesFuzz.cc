// Arbitrary bytes as a screen table read by the screen manager, whose every
// screen is then opened, drawn as a whole loading frame on the memory device
// with the demo content's fonts and pictures, hovered and clicked at each
// widget's corner, scrolled, given every key and popped. The widgets'
// commands go nowhere: the interpreter has fuzz targets of its own readers,
// and a table must not start battles or touch files.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/ContentSources.h"
#include "game/screens/ScreenManager.h"
#include "tests/support/HeadlessGui.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct QuietServices : GuiServices {
    void HandleUserCommand(const GameCommand&) override {}
    bool BattleTerrainLoaded() override { return false; }
};

// The hub and the font table are made once: loading the fonts for every
// input would cost more than the rest of the run.
struct Session {
    Session() : gui("memory") {
        App.width = 1024;
        App.height = 768;
        ScanContentSources(false, true);
        InstallGuiServices(&services);
        fonts = std::make_unique<GameFonts>();
    }
    HeadlessGui gui;
    QuietServices services;
    std::unique_ptr<GameFonts> fonts;
};

void Exercise(ScreenManager& manager, ScrScreen& screen) {
    std::array<uint8_t, 256> keys{};
    keys.fill(0x2);
    float depth = 50.0f;
    manager.DrawLoadingFrame(nullptr, depth, 6, true, {5, 5});
    for (size_t i = 0; i < screen.widgets.size() && manager.Current() == &screen; ++i) {
        const RECT& at = screen.widgets[i]->rect;
        manager.HoverAt(at.left, at.top);
        manager.ClickAt(at.left, at.top);
    }
    manager.ScrollAt(true, {0, 0});
    manager.HandleKeys(keys.data(), 1.0f, {5, 5});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session session;
    if (!session.gui.Ok())
        return 0;
    VariableStore store;
    App.variables = &store;
    App.inBattleFrame = true;
    {
        ScreenManager manager;
        manager.fonts = std::move(session.fonts);
        manager.ReadScreenTable(std::string(reinterpret_cast<const char*>(data), size), "fuzz.csv");
        for (const std::string& name : manager.ScreenNames()) {
            manager.OpenScreen(name, 1);
            if (ScrScreen* screen = manager.Current())
                Exercise(manager, *screen);
            manager.PopScreen();
        }
        session.fonts = std::move(manager.fonts);
        manager.UnloadScreens();
    }
    App.variables = nullptr;
    App.paused = false;
    App.quitRequested = false;
    return 0;
}
