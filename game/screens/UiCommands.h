// The interface commands: what a record's texts stand for once variables are
// read, the command tables the screen manager runs, and the courier message
// helpers they share with other parts.
#pragma once

#include "game/app/shared/GameCommand.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ScreenManager;
class VariableStore;

// A record's texts with variables read: the two parameters, the integer
// argument and the restart save's name.
struct CommandParams {
    std::string first;
    std::string second;
    int32_t arg = -1;
    std::string restartSave;
};

// Also publishes "$param1" and "$param2".
CommandParams DeriveCommandParams(const GameCommand& command, VariableStore& variables);

using UiCommand = void (*)(ScreenManager&, const GameCommand&, const CommandParams&);
using UiCommandTable = std::unordered_map<int32_t, UiCommand>;
// The scenario, saved-game and campaign commands.
const UiCommandTable& GameCommandTable();
// The screen, layout, message, program, option and courier commands.
const UiCommandTable& InterfaceCommandTable();

// Parses the text and runs it through the interpreter at once.
void RunFollowUp(ScreenManager& manager, const std::string& text);
// Replaces every `from` by `to`; the count replaced.
int32_t ReplaceChar(std::string& text, char from, char to);
void SetMessageStartVars();
// The main menu layout.
void OpenMainMenu(ScreenManager& manager);
// The display lines of message log lines ("sender:key:..."); empty log lines
// are dropped from the input.
void BuildMessageMarkup(std::vector<std::string>& output, std::vector<std::string>& input);
