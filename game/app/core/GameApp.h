// The application object: one record that every part of the game reaches
// through the global `App`. For now it holds what the screens and the map
// read (the UI variable store, the battle-frame flag, the "-pathcheck"
// switch, the quit request and the loading text) and the rule tables of the
// units.
#pragma once
#include "game/units/Arsenal.h"
#include "game/units/ArtyTables.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitAttributeTable.h"

#include <cstdint>

#include <string>

class VariableStore;

struct GameApp {
    // The one UI variable store; owned, made at start-up.
    VariableStore* variables = nullptr;
    // Set while the frame driver runs a battle frame, clear in menu frames;
    // the store writes variables through to the settings only while clear.
    bool inBattleFrame = false;

    // The rule tables: rebuilt at scenario start (drills, attributes, state
    // tables) and with the map (artillery tables, then the arsenal).
    FormationTable drills;
    UnitAttributeTable unitAttributes;
    StateTables stateTables;
    ArtyTables artyTables;
    Arsenal arsenal;
    // Men per figure of infantry, cavalry and artillery until scenario start
    // sets them.
    int32_t infantryMenPerFigure = 6;
    int32_t cavalryMenPerFigure = 6;
    int32_t artilleryMenPerFigure = 30;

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
