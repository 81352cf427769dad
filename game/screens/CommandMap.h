// The command map: a command flagged 'M' waits there until the player picks
// its point. The map screen is not part of the game yet: opening it logs once
// and declines.
#pragma once

struct GameCommand;

// Opens the command map for the command; false when it cannot be opened.
bool OpenCommandMapFor(const GameCommand& command);
