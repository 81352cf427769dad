// The application object: one record that every part of the game reaches
// through the global `App`. For now it holds what the screens read: the UI
// variable store and whether the current frame runs a battle.
#pragma once

class VariableStore;

struct GameApp {
    // The one UI variable store; owned, made at start-up.
    VariableStore* variables = nullptr;
    // Set while the frame driver runs a battle frame, clear in menu frames;
    // the store writes variables through to the settings only while clear.
    bool inBattleFrame = false;
};

extern GameApp App;
