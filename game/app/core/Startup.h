// The program's start: the window class, the command line, the settings and
// the environment, the main window with the engine, the splash picture, the
// GUI, the host callbacks, the screens, music and sound and the main menu;
// the engine's log and package-folder hooks.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

struct GameApp;

// Window position and size from the "-X", "-Y", "-W" and "-H" switches of
// the command line; a size switch also asks for the given size (display
// mode -1). A value that is no number is logged and ignored.
void ReadWindowSwitches(GameApp& app, int32_t& displayMode);

// The class "QKVClass" of the main window.
bool RegisterMainWindowClass(HINSTANCE instance);
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
bool InitApplication(GameApp& app);
bool CreateMainWindow(GameApp& app);
int32_t StartEngine(int32_t displayMode, GameApp& app);

// Every engine log line: information dropped, a fatal line ends the program
// with a message box and exit code 1, the rest goes to the game log.
void EngineLogCallback(const std::string& line);
// The engine's package buffers hold this many bytes.
inline constexpr size_t kPackageNameSize = 256;
// Replaces a package name in the engine's buffer by the path of the
// package's file in "Maps\packages\" of the latest content source; empty
// when there is none, the name is no bare file name or the path is too long.
void PackageFolderCallback(char* name);

// The game's title, the caption of its message boxes.
inline constexpr const char* kGameTitle = "VuxKT";
