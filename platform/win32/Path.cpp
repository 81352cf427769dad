/*
 * Turns Windows-style names into host paths, one component at a time. ResolvePath keeps a
 * component that exists as written and otherwise asks the shared FolderCache for a name that
 * differs only in case. The checks on relative names look at the text alone, without touching the
 * disk, and ResolveInRoot applies them before it joins and resolves.
 */
#include "platform/win32/Path.h"

#include <algorithm>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace plat {
namespace {

// Folds only ASCII letters, whatever the locale, so the bytes of UTF-8 names pass unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// lstat looks at the link itself, so a link to nothing still counts as a name that is present.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool HasDrive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Empty components vanish: both "a//b" and "a\b\" give "a" and "b".
std::vector<std::string> SplitComponents(std::string_view p) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : p) {
        if (c == '/' || c == '\\') {
            if (!cur.empty())
                parts.push_back(std::move(cur));
            // A moved-from string has no guaranteed content, so it is emptied explicitly.
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(std::move(cur));
    return parts;
}

// Folder listings keyed by folder path: lower-case name -> name on disk. When
// several names differ only in case, the smallest in byte order wins, so the
// choice does not depend on the order the file system lists them in.
class FolderCache {
public:
    std::optional<std::string> Find(const std::string& folder, const std::string& name) {
        const std::string key = Lower(name);
        std::lock_guard lock(mutex_);
        auto it = folders_.find(folder);
        if (it != folders_.end()) {
            auto hit = it->second.find(key);
            // The file may have been renamed or deleted since the folder was read, so a remembered
            // name is checked on disk before it is used.
            if (hit != it->second.end() && Exists(Join(folder, hit->second)))
                return hit->second;
        }
        // Unknown or stale: read the folder again.
        auto& names = folders_[folder] = Read(folder);
        auto hit = names.find(key);
        // The listing is fresh at this point, so a miss is final. A later call for the same name
        // reads the folder again and can find a file created in between.
        if (hit == names.end())
            return std::nullopt;
        return hit->second;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        folders_.clear();
    }

    // An empty folder stands for the current one; adding a slash to it would make the path
    // absolute.
    static std::string Join(const std::string& folder, const std::string& name) {
        if (folder.empty())
            return name;
        if (folder.back() == '/')
            return folder + name;
        return folder + "/" + name;
    }

private:
    static std::unordered_map<std::string, std::string> Read(const std::string& folder) {
        std::unordered_map<std::string, std::string> names;
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            return names;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            // "Data" and "DATA" share the key "data"; whichever is listed first, "DATA" ends up
            // kept because it is smaller in byte order.
            auto [it, added] = names.emplace(Lower(name), name);
            if (!added && name < it->second)
                it->second = name;
        }
        ::closedir(dir);
        return names;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> folders_;
};

FolderCache& Cache() {
    static FolderCache cache;
    return cache;
}

} // namespace

std::string ResolvePath(std::string_view path) {
    // "C:\Data" becomes the absolute "/Data", while "C:Data" stays relative.
    if (HasDrive(path))
        path.remove_prefix(2);
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    std::string current = absolute ? "/" : "";
    bool missing = false; // once a component is missing the rest is kept as written
    for (const std::string& part : SplitComponents(path)) {
        if (part == ".")
            continue;
        std::string next = FolderCache::Join(current, part);
        // The exact spelling is tried first, so a folder is listed only when that fails. With
        // "maps/town.map" on disk, "Maps\Town.map" needs a lookup for both parts. ".." is kept for
        // the system to follow.
        if (!missing && part != ".." && !Exists(next)) {
            if (auto found = Cache().Find(current, part))
                next = FolderCache::Join(current, *found);
            else
                missing = true;
        }
        current = std::move(next);
    }
    // An empty name, "." and a bare "C:" all end here as the current folder.
    if (current.empty())
        return ".";
    return current;
}

void ClearPathCache() { Cache().Clear(); }

bool IsSafeRelativePath(std::string_view name) {
    // C file calls stop at a NUL, so they would open a different name from the one checked.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return false;
    if (name[0] == '/' || name[0] == '\\' || HasDrive(name))
        return false;
    const auto parts = SplitComponents(name);
    if (parts.empty())
        return false;
    // Compares whole components: "a..b" passes, but "a/../b" is refused even though it would stay
    // inside.
    return std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p == ".."; });
}

// "." passes the relative check but names the folder itself, so it is excluded here.
bool IsBareFileName(std::string_view name) {
    return IsSafeRelativePath(name) && name.find_first_of("/\\") == std::string_view::npos &&
           name != ".";
}

std::optional<std::string> ResolveInRoot(std::string_view root, std::string_view name) {
    // The check has to come before joining, because ResolvePath keeps ".." and would follow it out
    // of the root.
    if (!IsSafeRelativePath(name))
        return std::nullopt;
    std::string joined(root);
    if (!joined.empty() && joined.back() != '/' && joined.back() != '\\')
        joined += '/';
    joined += name;
    return ResolvePath(joined);
}

// Returns null when fopen fails; otherwise the caller has to close the file.
FILE* OpenFile(std::string_view path, const char* mode) {
    return std::fopen(ResolvePath(path).c_str(), mode);
}

} // namespace plat
