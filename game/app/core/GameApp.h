// The application object: one record that every part of the game reaches
// through the global `App`. For now it holds what the screens and the map
// read: the UI variable store, the battle-frame flag, the "-pathcheck"
// switch, the quit request and the loading text.
#pragma once

#include <string>

class VariableStore;

struct GameApp {
    // The one UI variable store; owned, made at start-up.
    VariableStore* variables = nullptr;
    // Set while the frame driver runs a battle frame, clear in menu frames;
    // the store writes variables through to the settings only while clear.
    bool inBattleFrame = false;
    // The "-pathcheck" switch: check the map's road points and end.
    bool pathCheck = false;
    // Ends the main loop at the end of the current frame.
    bool quitRequested = false;
    // The text the loading screen shows last.
    std::string loadingText;

    // Notes the loading-screen text; the splash frame is drawn by the
    // start-up code once it exists.
    void ShowLoadingText(const char* text, int progress);
};

extern GameApp App;
