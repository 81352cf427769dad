// The key-name table and the bindings of "keyboard.csv": each line binds a
// key to one or more commands, or rebinds one of the camera keys.
#include "game/app/input/MainWnd.h"
#include "game/app/shared/CommandParser.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/map/BattleMap.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

namespace {

struct NamedKey {
    const char* name;
    uint8_t code;
};

// The codes are Windows virtual-key codes, since KeyHeld passes those in cameraKeys to
// GetKeyState. Two names may share a code, as EQUALS and PLUS do. The comparison is
// case-sensitive, so names must be written in capitals.
constexpr NamedKey kKeyNames[] = {
    {"ESC", 27},        {"MINUS", 189},    {"EQUALS", 187},    {"PLUS", 187},    {"BACKSPACE", 8},
    {"TAB", 9},         {"LBRACE", 219},   {"RBRACE", 221},    {"ENTER", 13},    {"CTRL", 17},
    {"DQUOTE", 222},    {"RQUOTE", 222},   {"LSHIFT", 160},    {"BSLASH", 220},  {"COMMA", 188},
    {"DOT", 190},       {"SLASH", 191},    {"RSHIFT", 161},    {"SPACE", 32},    {"GREYSTAR", 106},
    {"GREYMINUS", 109}, {"GREYPLUS", 107}, {"GREYSLASH", 111}, {"GREYDOT", 110}, {"ARROWUP", 38},
    {"ARROWDOWN", 40},  {"ARROWLEFT", 37}, {"ARROWRIGHT", 39}, {"PGUP", 33},     {"PGDN", 34},
    {"HOME", 36},       {"END", 35},       {"INSERT", 45},     {"DEL", 46},
};

// Camera command codes, in the order of BattleMap::cameraKeys.
constexpr int32_t kCameraCommands[8] = {147, 148, 176, 177, 149, 150, 152, 151};

// The slot of a camera command in cameraKeys, or -1.
int CameraSlot(int32_t code) {
    for (int slot = 0; slot < 8; ++slot) {
        if (kCameraCommands[slot] == code) {
            return slot;
        }
    }
    return -1;
}

// Whether every record names a known command; an unknown name leaves its
// record without a code.
bool AllKnown(const std::vector<GameCommand>& commands) {
    // all_of is true for an empty list, so the caller tests for that separately.
    return std::all_of(commands.begin(), commands.end(),
                       [](const GameCommand& command) { return command.code >= 0; });
}

// The line is taken by value because the successive CsvGetField calls work on it, yielding label,
// key name and commands in that order. One unknown command or key name drops the whole line and
// leaves earlier bindings as they were.
void ReadBindingLine(CMainWnd& window, std::string line) {
    std::string label;
    std::string keyName;
    std::string commandText;
    CsvGetField(line, ',', label, 1);
    CsvGetField(line, ',', keyName, 1);
    CsvGetField(line, ',', commandText, 1);
    std::vector<GameCommand> commands;
    ParseKeyBindingCommands(commandText, commands);
    if (commands.empty()) {
        return;
    }
    // The parser has logged an unknown command already.
    if (!AllKnown(commands)) {
        return;
    }
    const uint8_t key = KeyCodeFromName(keyName);
    if (key == 0) {
        Log("Key binding %s skipped: no key is named %s", label.c_str(), keyName.c_str());
        return;
    }
    for (GameCommand& command : commands) {
        command.unitId = -1;
        command.flags |= 0x2 | 0x4 | 0x8;
    }
    // Only the first command decides whether this is a camera line; further commands on such a
    // line are not stored. Camera keys go to the map instead of the window's bindings.
    const int slot = CameraSlot(commands.front().code);
    if (slot >= 0) {
        TheMap.cameraKeys[slot] = key;
        return;
    }
    // Assignment replaces the list, so the last line for a key wins.
    window.keyBindings[key] = std::move(commands);
}

} // namespace

uint8_t KeyCodeFromName(const std::string& name) {
    // Letters and digits have their uppercase character as key code: "w" gives 87 and "5" gives
    // 53. The cast is needed because isalnum is undefined for negative char values.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    for (const NamedKey& key : kKeyNames) {
        if (name == key.name) {
            return key.code;
        }
    }
    for (int n = 1; n <= 24; ++n) {
        if (name == "F" + std::to_string(n)) {
            // F1 is 112, so F5 gives 116 and F24 gives 135.
            return static_cast<uint8_t>(111 + n);
        }
    }
    for (int n = 0; n <= 9; ++n) {
        if (name == "NUMPAD" + std::to_string(n)) {
            // NUMPAD0 is 96 and NUMPAD9 is 105.
            return static_cast<uint8_t>(96 + n);
        }
    }
    // 0 stands for no key, which ReadBindingLine relies on to reject the name.
    return 0;
}

void ReadKeyBindings(CMainWnd& window, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    // The first line is the column header and is dropped unread, so a binding placed there has no
    // effect.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        // The file is read in binary mode, so Windows line ends leave a carriage return that would
        // otherwise stick to the last field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A line that starts with a comma has an empty label and is skipped.
        if (!line.empty() && line[0] != ',') {
            ReadBindingLine(window, line);
        }
    }
}

void LoadKeyBindings(CMainWnd& window) {
    const std::string path = plat::ResolvePath(UserDataFolder + "keyboard.csv");
    if (!std::filesystem::exists(path)) {
        std::error_code ignored;
        // The error code overload keeps a failed copy from throwing. The open below then finds no
        // file, and the present bindings stay unchanged.
        std::filesystem::copy_file(plat::ResolvePath(GameFolder + "Work\\defaultkeys.csv"), path,
                                   std::filesystem::copy_options::skip_existing, ignored);
    }
    FILE* file = plat::OpenFile(path, "rb");
    if (!file) {
        return;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    ReadKeyBindings(window, text);
}
