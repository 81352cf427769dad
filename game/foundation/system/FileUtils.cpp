/*
 * Deletes, lists and finds files, and reads a few small game files. The folder functions share one
 * pattern: WithBackslash makes a base, plat::ListFiles lists its entries, and base plus entry name
 * gives each path. Recursive walks test IsLink before they descend, so they stay inside the tree
 * they were given. Deletion reports failure through its result and carries on, and the listing
 * functions append to the caller's vector without clearing it.
 */
#include "game/foundation/system/FileUtils.h"

#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <filesystem>

namespace {

std::string WithBackslash(const std::string& folder) {
    // An empty folder stays empty; adding a backslash would turn a relative path into one from the
    // drive's root.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder;
    return folder + "\\";
}

// The folder part of a pattern, separator included.
std::string FolderPart(const std::string& pattern) {
    const size_t slash = pattern.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

// A symbolic link, to a folder or not, is removed as itself: emptying a folder
// never reaches into the folder a link points at.
bool IsLink(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_symlink(plat::ResolvePath(path), error);
}

bool RemoveEmptyFolder(const std::string& path) {
    // The error_code overload reports failure without throwing.
    std::error_code error;
    return std::filesystem::remove(plat::ResolvePath(path), error) && !error;
}

} // namespace

bool DeleteFileForced(const std::string& path) {
    // std::filesystem::remove would also delete an empty folder, so folders are turned away first.
    // A missing file gives false too, since nothing was removed.
    if (IsFolder(path))
        return false;
    std::error_code error;
    return std::filesystem::remove(plat::ResolvePath(path), error) && !error;
}

bool DeleteMatchingFiles(const std::string& pattern) {
    const std::string folder = FolderPart(pattern);
    for (const plat::FileEntry& entry : plat::ListFiles(pattern)) {
        if (!entry.folder)
            DeleteFileForced(folder + entry.name);
    }
    return true;
}

bool IsFolder(const std::string& path) {
    return path.size() >= 2 && plat::IsFolder(path);
}

bool EmptyFolder(const std::string& folder, bool recurse) {
    // A path ending in \. or \.. names the folder itself or its parent, so it is refused before
    // anything is deleted.
    if (!IsFolder(folder) || folder.ends_with("\\.") || folder.ends_with("\\.."))
        return false;
    const std::string base = WithBackslash(folder);
    bool result = true;
    for (const plat::FileEntry& entry : plat::ListFiles(base + "*")) {
        const std::string path = base + entry.name;
        // True only for a real sub-folder. A link to a folder counts as a plain entry and is
        // removed below without being entered.
        const bool folder = entry.folder && !IsLink(path);
        if (!folder && (entry.folder ? RemoveEmptyFolder(path) : DeleteFileForced(path)))
            continue;
        // The order matters: the sub-folder must be emptied before it can be removed. Without
        // recurse a real sub-folder stays and makes the result false, but the loop still goes on
        // to the remaining entries.
        if (!folder || !recurse || !EmptyFolder(path, true) || !RemoveEmptyFolder(path))
            result = false;
    }
    return result;
}

void ListFiles(const std::string& pattern, std::vector<std::string>& out, bool namesOnly) {
    const std::string folder = namesOnly ? std::string() : FolderPart(pattern);
    for (const plat::FileEntry& entry : plat::ListFiles(pattern)) {
        if (entry.name[0] != '.')
            out.push_back(folder + entry.name);
    }
}

void ListFilesRecursive(const std::string& folder, const std::string& root,
                        std::vector<std::string>& out) {
    const std::string base = WithBackslash(folder);
    for (const plat::FileEntry& entry : plat::ListFiles(base + "*")) {
        const std::string path = base + entry.name;
        if (entry.folder) {
            if (!IsLink(path))
                ListFilesRecursive(path, root, out);
        } else {
            out.push_back(path.size() > root.size() ? path.substr(root.size()) : path);
        }
    }
}

// The folder itself is tried before its sub-folders, and the first match ends the whole search.
// The path is written only on a match.
bool FindFileInTree(const std::string& folder, const std::string& name, std::string& path) {
    const std::string base = WithBackslash(folder);
    if (FileExists(GameFolder + base + name)) {
        path = GameFolder + base + name;
        return true;
    }
    for (const plat::FileEntry& entry : plat::ListFiles(base + "*")) {
        if (entry.folder && !IsLink(base + entry.name) &&
            FindFileInTree(base + entry.name, name, path))
            return true;
    }
    return false;
}

void FindRestartSave(std::string& out) {
    // Cleared first, so each early return below leaves the result empty.
    out.clear();
    CWFile file;
    const std::string ini = MpTransferFolder + "restartmp.ini";
    if (!FileExists(ini) || !file.Open(ini, "rb"))
        return;
    IniMap map;
    ParseIni(file, map);
    std::string name;
    IniGetString(map, "files", "name", "", name);
    const std::string save = SavedGamesFolder + name + ".sav";
    // The name in the ini carries no extension. An empty name is refused, as it would otherwise
    // stand for a file called just .sav.
    if (!name.empty() && FileExists(save))
        out = save;
}

void ListScenarioFiles(const std::string& folder, std::vector<std::string>& out) {
    // These names are added without checking that the files exist; only the text files below come
    // from the disk.
    for (const char* name : {kRestartMpFile, kScenarioCsvFile, kScenarioIniFile, kMapLocationsFile,
                             kBattleScriptFile, kCasFxFile})
        out.push_back(name);
    ListFiles(WithBackslash(folder) + "*.txt", out, true);
}

void ReadTerrainTableSection(std::vector<std::string>& lines, const std::string& name,
                             CWFile& file) {
    static const std::string kMarker = "TERRAIN TABLE ";
    const std::string header = kMarker + name;
    bool found = false;
    std::string line;
    while (file.Tell() < file.Size()) {
        // Reading starts at the file's current position, so a table that lies before it is not
        // found. When the next heading ends the section, that heading has already been consumed.
        ReadTextLine(line, file, false);
        if (!found) {
            found = line.starts_with(header);
        } else if (line.starts_with(kMarker)) {
            return;
        } else {
            lines.push_back(line);
        }
    }
}

std::string& StripPackageExtension(std::string& text) {
    std::string upper = text;
    StrToUpper(upper);
    // The upper-case copy is searched and both texts are cut alike, which keeps their positions in
    // step. Each search starts again from the front, so an extension formed by a cut is found too:
    // a.v.vuxux becomes a.vux and then a.
    for (size_t at = upper.find(".VUX"); at != std::string::npos; at = upper.find(".VUX")) {
        upper.erase(at, 4);
        text.erase(at, 4);
    }
    return text;
}

std::string AppendWildcard(const std::string& text) {
    return text + "*";
}
