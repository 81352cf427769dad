// Command strings: name[:argument[:argument...]], with the modifier letters
// "A" (hand on to subordinates) and "M" (needs a map point) in front of the
// name and the prefixes addcommqueue: and delcommqueue: in front of a whole
// command. The parser turns one into a GameCommand; the other operations turn
// a record back into text.
#pragma once

#include "game/app/shared/GameCommand.h"

#include <cstdint>
#include <string>
#include <vector>

// Parses `text` into `command` for the unit `receiverId` on behalf of the unit
// `issuerId` (roster ids; -1 when no unit is involved). Writes only code, arg,
// unitId, flags, the points, amount and the texts; the caller zeroes the rest.
// A name outside the vocabulary writes "ERROR: Command not found - " and the
// text to the debug lines; too short a text fails quietly. On failure code is -1.
bool ParseCommand(GameCommand& command, const std::string& text, int32_t issuerId,
                  int32_t receiverId);
// One key binding's text as records: every part that names a command starts a
// new record, other parts are its arguments. Failed parses are kept too.
void ParseKeyBindingCommands(const std::string& text, std::vector<GameCommand>& commands);
// "A" and "M" for their flags, the name, then ":" text and ":" text2 when set.
// The integer argument, the points and the amount are not written.
std::string CommandToString(const GameCommand& command);
// The name, or for tactics 0 to 5 the order's text.
std::string CommandDisplayText(const GameCommand& command);
