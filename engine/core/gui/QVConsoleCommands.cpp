/*
 * Runs console lines and looks names up in two lists, the registered commands and the engine
 * variables. A line's first word selects the target and the text after its first space becomes the
 * arguments; a command and a variable sharing that name both receive them. Tab completion, the
 * suggestion drawn behind the typed text and the help listing walk the same two lists, commands
 * first, so registration order decides which match wins. Output goes to the engine log, which the
 * open console displays.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVConsole.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace Quorvane {
namespace {

constexpr const char* kDashes = "--------------------------------------------";

// Case-sensitive. A text shorter than the prefix does not match, and an empty prefix matches
// everything.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The first blank-delimited word, at most 255 characters, lower-cased.
std::string FirstWord(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    word.resize(std::min(word.size(), QVConsole::kMaxLine));
    // Going through unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word;
}

// The value in default stream formatting of its type.
std::string ValueText(const QVEngineVariable& variable) {
    std::ostringstream out;
    switch (variable.GetType()) {
    case QV_VARIABLE_INTEGER:
        out << variable.GetInteger();
        break;
    case QV_VARIABLE_FLOAT:
        out << variable.GetFloat();
        break;
    default:
        out << variable.GetString();
        break;
    }
    return out.str();
}

// Floats print with six decimals here, so 0.5 shows as 0.500000, while ValueText gives 0.5.
std::string HelpRow(const QVEngineVariable& variable) {
    char row[512];
    switch (variable.GetType()) {
    case QV_VARIABLE_INTEGER:
        QV.string.Format(row, sizeof row, "    %s = %i", variable.name.c_str(),
                         variable.GetInteger());
        break;
    case QV_VARIABLE_FLOAT:
        QV.string.Format(row, sizeof row, "    %s = %f", variable.name.c_str(),
                         static_cast<double>(variable.GetFloat()));
        break;
    default:
        QV.string.Format(row, sizeof row, "    %s = %s", variable.name.c_str(),
                         variable.GetString().c_str());
        break;
    }
    return row;
}

} // namespace

// The order counts: "help" comes first, so completing an empty line picks it.
void QVConsole::RegisterAllCommands() {
    RegisterCommand("help", " : Displays Help", CMD_Help);
    RegisterCommand("?", " : Displays Help", CMD_Help);
    RegisterCommand("run", " : Runs a script", CMD_RunScript);
    RegisterCommand("menu", " : Loads a menu", CMD_Menu);
}

// Arguments of any length pass whole; the variables cut their own texts.
void QVConsole::InterpretCommand(const std::string& line) {
    const std::string name = FirstWord(line);
    const size_t space = line.find(' ');
    // For "run intro" the name is "run" and the arguments are "intro". With no space the arguments
    // are empty, and a variable of that name is still passed the empty text.
    const std::string arguments = space == std::string::npos ? "" : line.substr(space + 1);
    bool matched = false;
    for (const QVConsoleFunction& command : commands) {
        if (command.name == name) {
            if (command.function) {
                command.function(arguments);
            }
            matched = true;
            // Only the first command of a name runs. Leaving the loop right after the call also
            // means that a command may change the list without upsetting the iteration.
            break;
        }
    }
    for (int32_t i = 0; i < QV.vars.GetNumVars(); ++i) {
        const QVEngineVariable* variable = QV.vars.GetVar(i);
        // A blank line gives an empty name, which must not match variables that have no name.
        if (!variable->name.empty() && variable->name == name) {
            QV.vars.Set(name, arguments);
            matched = true;
        }
    }
    if (!matched) {
        QV.log.AddString("Unknown command '" + name + "'");
    }
}

void QVConsole::AddToHistory(const std::string& line) {
    if (historyCount == kHistorySlots) {
        // When all 32 slots are taken, entries 1 to 31 move down by one, the oldest is lost and
        // the new line goes into slot 31.
        std::move(history.begin() + 1, history.end(), history.begin());
        historyCount = kHistorySlots - 1;
    }
    // The clamp keeps a lineChars below 2 from turning into a huge unsigned length; the stored
    // line is then empty.
    const size_t kept = static_cast<size_t>(std::max(lineChars - 2, 0));
    history[static_cast<size_t>(historyCount)] = line.substr(0, kept);
    ++historyCount;
}

// Logs each match but completes to the first one: "he" becomes "help". If nothing matches,
// commandLine stays as typed.
void QVConsole::SearchCommands(const std::string& line) {
    QV.log.AddString("  ");
    std::string completion;
    for (const QVConsoleFunction& command : commands) {
        if (StartsWith(command.name, line)) {
            QV.log.AddString("    " + command.name + command.help + "\n");
            if (completion.empty()) {
                completion = command.name;
            }
        }
    }
    for (int32_t i = 0; i < QV.vars.GetNumVars(); ++i) {
        const QVEngineVariable& variable = *QV.vars.GetVar(i);
        if (variable.name.empty() || !StartsWith(variable.name, line)) {
            continue;
        }
        QV.log.AddString("    " + variable.name + " = " + ValueText(variable) + "\n");
        QV.log.AddString("      " + variable.description + "\n");
        QV.log.AddString(" ");
        if (completion.empty()) {
            // The trailing space lets the value be typed straight after a completed variable name.
            completion = variable.name + " ";
        }
    }
    if (!completion.empty()) {
        commandLine = completion;
    }
}

// Leaves suggestion empty when nothing matches. Unnamed variables need no check here because
// Render calls this only with a non-empty line, which an empty name cannot start with.
void QVConsole::FindPossibleCommand(const std::string& line) {
    suggestion.clear();
    for (const QVConsoleFunction& command : commands) {
        if (StartsWith(command.name, line)) {
            suggestion = command.name;
            return;
        }
    }
    for (int32_t i = 0; i < QV.vars.GetNumVars(); ++i) {
        const QVEngineVariable& variable = *QV.vars.GetVar(i);
        if (StartsWith(variable.name, line)) {
            suggestion = variable.name;
            return;
        }
    }
}

void QVConsole::CMD_Help(const std::string&) {
    QV.log.AddString("  ");
    QV.log.AddString("Command List:");
    QV.log.AddString(kDashes);
    // The handler is static and has no console of its own, so it reads the list through
    // QV.console.
    for (const QVConsoleFunction& command : QV.console.commands) {
        QV.log.AddString("    " + command.name + command.help);
    }
    QV.log.AddString("  ");
    QV.log.AddString("Variable List:");
    QV.log.AddString(kDashes);
    for (int32_t i = 0; i < QV.vars.GetNumVars(); ++i) {
        const QVEngineVariable& variable = *QV.vars.GetVar(i);
        if (variable.name.empty()) {
            continue;
        }
        QV.log.AddString(HelpRow(variable));
        QV.log.AddString("      " + variable.description);
        QV.log.AddString(" ");
    }
}

void QVConsole::CMD_Menu(const std::string& arguments) {
    QV.log.AddString("Loading menu: " + arguments + "\n");
}

void QVConsole::CMD_RunScript(const std::string&) {}

} // namespace Quorvane
