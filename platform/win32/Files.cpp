/*
 * Answers file and folder questions on a POSIX system, once as plat functions and once as
 * Win32-shaped calls built on them. Named paths go through ResolvePath first, so backslashes and
 * wrong letter case still find the file. ListFiles reads one folder, filters the names with
 * WildcardMatch and sorts them. FindFirstFileA keeps such a list in a heap-allocated FindState
 * whose address is the handle; FindNextFileA steps through it and FindClose frees it.
 */
#include "platform/win32/Files.h"

#include "platform/win32/Path.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

namespace plat {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches without recursion by remembering the latest `*`: on a mismatch the mask goes back to
// just after it and the star swallows one more character. With "a*c" and "abcc" the mask runs out
// at the first c, so the star grows to "bc" and the last c fits.
bool Match(std::string_view mask, std::string_view name) {
    size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up here, so what is left of the mask may only be stars, which match
    // nothing.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::optional<struct stat> Stat(std::string_view path) {
    struct stat st;
    // stat follows symbolic links: a link to a folder counts as a folder, and a link to nothing
    // counts as missing.
    if (::stat(ResolvePath(path).c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

// Names that differ only in case fall back to byte order, so "A.csv" comes before "a.csv" and the
// order does not depend on the file system.
bool LessIgnoringCase(const FileEntry& a, const FileEntry& b) {
    const auto cmp = [](char x, char y) { return Fold(x) < Fold(y); };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), cmp))
        return true;
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), cmp))
        return false;
    return a.name < b.name;
}

} // namespace

bool WildcardMatch(std::string_view mask, std::string_view name) {
    const bool hasDot = name.find('.') != std::string_view::npos;
    // Mask "save.*" is cut to "save" here and so accepts the name "save"; names with a dot go to
    // the full match below.
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && !hasDot &&
        Match(mask.substr(0, mask.size() - 2), name))
        return true;
    // "*." is cut to "*" and accepts "README", while "a.txt" has a dot and must match the whole
    // mask, which it does not.
    if (!mask.empty() && mask.back() == '.' && !hasDot)
        return Match(mask.substr(0, mask.size() - 1), name);
    return Match(mask, name);
}

std::vector<FileEntry> ListFiles(std::string_view pattern) {
    const size_t cut = pattern.find_last_of("/\\");
    const std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    const std::string folder =
        cut == std::string_view::npos ? "." : ResolvePath(pattern.substr(0, cut + 1));

    std::vector<FileEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    while (dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == ".." || !WildcardMatch(mask, name))
            continue;
        // An entry that has vanished since readdir, or a link to nothing, is left out because it
        // has no size or time to report.
        struct stat st;
        if (::stat((folder + "/" + name).c_str(), &st) != 0)
            continue;
        entries.push_back({name, S_ISDIR(st.st_mode), static_cast<uint64_t>(st.st_size),
                           static_cast<int64_t>(st.st_mtime)});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), LessIgnoringCase);
    return entries;
}

bool FileExists(std::string_view path) { return Stat(path).has_value(); }

bool IsFolder(std::string_view path) {
    auto st = Stat(path);
    return st && S_ISDIR(st->st_mode);
}

std::optional<uint64_t> FileSize(std::string_view path) {
    auto st = Stat(path);
    if (!st || S_ISDIR(st->st_mode))
        return std::nullopt;
    return static_cast<uint64_t>(st->st_size);
}

std::optional<int64_t> FileModifiedTime(std::string_view path) {
    auto st = Stat(path);
    if (!st)
        return std::nullopt;
    return static_cast<int64_t>(st->st_mtime);
}

bool CreateFolder(std::string_view path) {
    std::error_code ec;
    const std::string resolved = ResolvePath(path);
    // The return value is false for a folder that already exists, so success is read from
    // is_directory instead.
    std::filesystem::create_directories(resolved, ec);
    return std::filesystem::is_directory(resolved, ec);
}

} // namespace plat

namespace {

// Seconds since 1970 as 100-nanosecond intervals since 1601.
FILETIME ToFileTime(int64_t unixSeconds) {
    // Time 0 gives 116444736000000000, which splits into 0x019DB1DE for the high half and
    // 0xD53E8000 for the low.
    const uint64_t t = static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
    return {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

void Fill(const plat::FileEntry& e, WIN32_FIND_DATAA* data) {
    // Zeroing first also ends the name: strncpy writes at most MAX_PATH - 1 bytes, so the last
    // byte stays zero when a long name is cut.
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = e.folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->ftLastWriteTime = data->ftCreationTime = data->ftLastAccessTime = ToFileTime(e.modified);
    // A size of 5368709120 bytes (5 GiB) becomes high 1 and low 1073741824.
    data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(e.size);
    std::strncpy(data->cFileName, e.name.c_str(), MAX_PATH - 1);
}

// What a find handle points to; `next` is the index of the entry the following call returns.
struct FindState {
    std::vector<plat::FileEntry> entries;
    size_t next = 0;
};

} // namespace

DWORD GetFileAttributesA(const char* path) {
    if (!path || !plat::FileExists(path))
        return INVALID_FILE_ATTRIBUTES;
    return plat::IsFolder(path) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryA(const char* path, void*) {
    if (!path || plat::FileExists(path))
        return FALSE;
    // Unlike CreateFolder, this makes a single level, so a missing parent makes it fail.
    return ::mkdir(plat::ResolvePath(path).c_str(), 0755) == 0 ? TRUE : FALSE;
}

// The caller owns the returned handle and must pass it to FindClose. When nothing matches, the
// state is freed here and there is no handle to close.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    auto* state = new FindState{plat::ListFiles(pattern), 0};
    if (state->entries.empty()) {
        delete state;
        return INVALID_HANDLE_VALUE;
    }
    Fill(state->entries[state->next++], data);
    return state;
}

// Reaching the end returns FALSE but leaves the handle open; it still needs FindClose.
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
    auto* state = static_cast<FindState*>(find);
    if (!state || find == INVALID_HANDLE_VALUE || !data || state->next >= state->entries.size())
        return FALSE;
    Fill(state->entries[state->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FindState*>(find);
    return TRUE;
}
