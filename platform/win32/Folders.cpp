/*
 * Finds the user's documents folder from the environment and the XDG settings, and the program's
 * folder from /proc. DocumentsFolder tries its candidates in order; only the XDG one may be
 * created, the others must exist already.
 */
#include "platform/win32/Folders.h"

#include "platform/win32/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace plat {
namespace {

// Unset and empty variables look the same to the callers, which test just for empty.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, with a leading $HOME expanded.
std::optional<std::string> XdgDocuments(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/u", the value "$HOME/Docs" loses its first five characters and becomes
        // "/home/u/Docs".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // A relative path would depend on the working directory, so it counts as no setting at
        // all.
        if (value.empty() || value[0] != '/')
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> DocumentsFolder() {
    const std::string home = Env("HOME");
    if (home.empty())
        return std::nullopt;
    // A folder that cannot be created is passed over in favour of the next candidate.
    if (auto xdg = XdgDocuments(home); xdg && CreateFolder(*xdg))
        return xdg;
    if (IsFolder(home + "/Documents"))
        return home + "/Documents";
    if (IsFolder(home))
        return home;
    return std::nullopt;
}

} // namespace plat

namespace plat {

std::optional<std::string> ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path())
        return std::nullopt;
    return program.parent_path().string() + "/";
}

} // namespace plat
