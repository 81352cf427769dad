#include "game/app/core/GameApp.h"

GameApp App;

void GameApp::ShowLoadingText(const char* text, int) {
    loadingText = text ? text : "";
}
