// The game program's start and end inside a test or benchmark process: the
// game's own frame and GUI services, its command line naming the game folder
// and the user data folder, its main window class and its application start.
// The GUI hooks the first main window of a process only, so a process starts
// the game once.
#pragma once

#include "game/app/core/Startup.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/system/CommandLine.h"

#include <string>

// Starts the game on the game folder, with its user data in "data" of the
// user folder; false when the application did not start.
inline bool StartGame(const std::string& gameFolder, const std::string& userFolder) {
    InstallFrameServices(nullptr);
    InstallGuiServices(nullptr);
    SplitCommandLine(("\"" + gameFolder + "/VUXKT\" -P\"" + userFolder + "/data\"").c_str());
    RegisterMainWindowClass(nullptr);
    return InitApplication(App);
}

inline void EndGame() {
    App.Shutdown();
    ShutdownGameEnvironment();
    CommandLineText.clear();
    CommandLineArgs.clear();
}
