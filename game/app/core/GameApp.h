// The application object: one record that every part of the game reaches
// through the global `App`: the UI variable store, the command queue, the
// layout registry, the window and its size, and the frame's battle and pause
// state.
#pragma once

#include "game/app/core/CommandQueue.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>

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
};

extern GameApp App;
