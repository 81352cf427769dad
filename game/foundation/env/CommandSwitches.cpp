/*
 * Cuts a command line into arguments and looks up switches among them. SwitchArguments goes first
 * and the other functions search its list, comparing case-sensitively. The quotes it keeps are
 * what FolderSwitch looks for.
 */
#include "game/foundation/env/CommandSwitches.h"

namespace {

size_t ProgramPathEnd(const std::string& line) {
    if (!line.empty() && line[0] == '"') {
        const size_t close = line.find('"', 1);
        return close == std::string::npos ? line.size() : close + 1;
    }
    const size_t quote = line.find('"');
    // The search for the last slash stops before the first quote, so a quoted folder cannot pass
    // for the program path. In C:\My Games\g.exe -P"D:\a b" it finds the slash before g.exe, and
    // the path ends at the blank after it.
    const size_t slash = line.find_last_of("\\/", quote == std::string::npos ? quote : quote - 1);
    const size_t blank = line.find(' ', slash == std::string::npos ? 0 : slash);
    return blank == std::string::npos ? line.size() : blank;
}

} // namespace

std::vector<std::string> SwitchArguments(const std::string& line) {
    std::vector<std::string> args;
    std::string current;
    bool quoted = false;
    for (size_t at = ProgramPathEnd(line); at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted) {
            // Several blanks in a row give no empty arguments.
            if (!current.empty())
                args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty())
        args.push_back(current);
    return args;
}

bool HasSwitch(const std::vector<std::string>& args, const char* name) {
    for (const std::string& arg : args) {
        if (arg == name)
            return true;
    }
    return false;
}

std::string FolderSwitch(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (!arg.starts_with("-P\""))
            continue;
        const size_t close = arg.find('"', 3);
        return close == std::string::npos ? std::string() : arg.substr(3, close - 3);
    }
    return std::string();
}

std::string TestServerSwitch(const std::vector<std::string>& args) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-TESTMP")
            return args[i + 1];
    }
    return std::string();
}

std::optional<std::string> ValueSwitch(const std::vector<std::string>& args, const char* name) {
    const std::string head(name);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-TESTMP") {
            // Skipping the address keeps one that begins like a switch from being read as its
            // value.
            ++i; // the server address is no switch
        } else if (args[i] == head) {
            // The exact match is tested before the prefix, since "-W" alone would also pass the
            // prefix test and give an empty value instead of the next argument.
            return i + 1 < args.size() ? args[i + 1] : std::string();
        } else if (args[i].starts_with(head)) {
            return args[i].substr(head.size());
        }
    }
    return std::nullopt;
}
