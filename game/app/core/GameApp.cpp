#include "game/app/core/GameApp.h"

#include "game/app/gui/GuiServices.h"
#include "game/app/gui/LayoutRegistry.h"

GameApp App;

GameApp::GameApp() = default;
GameApp::GameApp(GameApp&&) noexcept = default;
GameApp& GameApp::operator=(GameApp&&) noexcept = default;
GameApp::~GameApp() = default;

void GameApp::SetPaused(bool pause) {
    if (pause && ActiveGuiServices().InMultiplayerSession()) {
        return;
    }
    paused = pause;
}

void GameApp::ShowLoadingText(const char* text, int) {
    loadingText = text ? text : "";
}
