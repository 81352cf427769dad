// The command map: the player picks the map point of a command that needs one
// (the 'M' flag) and the command goes out with it. The opener is a settable
// hook: the game installs the screen manager's at start-up; the default logs
// once that there is no command map and declines.
#pragma once

#include <functional>

struct GameCommand;

// Opens the command map for the command; false when it could not be opened.
bool OpenCommandMapFor(const GameCommand& command);

using CommandMapOpener = std::function<bool(const GameCommand&)>;
// Makes `opener` the command map (empty restores the default); returns the
// previous one.
CommandMapOpener InstallCommandMapOpener(CommandMapOpener opener);
