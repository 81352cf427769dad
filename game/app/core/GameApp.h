// The application object: one record that every part of the game reaches
// through the global `App`: the UI variable store, the command queue, the
// layout registry, the window and its size, the frame's battle and pause
// state, the rule tables of the units, the "-pathcheck" switch, the quit
// request and the loading text.
#pragma once

#include "game/app/core/CommandQueue.h"
#include "game/foundation/fixed/FixedVec.h"
#include "game/units/Arsenal.h"
#include "game/units/ArtyTables.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitAttributeTable.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class VariableStore;
struct LayoutRegistry;

struct GameApp {
    GameApp();
    GameApp(GameApp&&) noexcept;
    GameApp& operator=(GameApp&&) noexcept;
    ~GameApp();

    // Pausing is refused in a multiplayer session.
    void SetPaused(bool pause);
    // Appends copies of `count` records to the command queue.
    void QueueCommands(int32_t count, const GameCommand* records) {
        commandQueue.QueueCommands(count, records);
    }

    // The one UI variable store; owned, made at start-up.
    VariableStore* variables = nullptr;
    // Set while the frame driver runs a battle frame, clear in menu frames;
    // the store writes variables through to the settings only while clear.
    bool inBattleFrame = false;
    // Set while a level is being unloaded.
    bool unloading = false;
    bool paused = false;
    CommandQueue commandQueue;
    // The layout windows; replaced whole when the GUI restarts.
    std::unique_ptr<LayoutRegistry> layoutRegistry;
    HWND mainWnd = nullptr;
    // The client size of the main window.
    int32_t width = 1024;
    int32_t height = 768;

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
    // Ends the main loop at the end of the current frame; the program then
    // ends with exitCode.
    bool quitRequested = false;
    int exitCode = 0;
    // The text the loading screen shows last.
    std::string loadingText;
    // Set once a level load has returned; clear at start-up, when a scenario
    // starts and while a level loads or unloads.
    bool levelLoaded = false;
    // Sprite draw calls and sprites the engine drew, reset by the frame.
    int32_t spriteDrawCalls = 0;
    int32_t spritesDrawn = 0;
    // The map point the camera was last moved to.
    FixedVec2 cameraMapPoint;

    // Notes the loading-screen text; the splash frame is drawn by the
    // start-up code once it exists.
    void ShowLoadingText(const char* text, int progress);
};

extern GameApp App;
