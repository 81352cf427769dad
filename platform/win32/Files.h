// File and folder queries and the wildcard listing, with Windows semantics.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct FileEntry {
    std::string name; // name on disk, without the folder
    bool folder = false;
    uint64_t size = 0;
    int64_t modified = 0; // seconds since 1970 (UTC)
};

// Windows wildcard match, ignoring case: `*` any run of characters, `?` one
// character, a mask ending in "." matches names without an extension, and a
// mask ending in ".*" also matches the name without any extension.
bool WildcardMatch(std::string_view mask, std::string_view name);

// Lists the entries of a folder that match the mask in the last component of
// `pattern` (e.g. "Logistics\\*.csv"), sorted by name regardless of case.
// "." and ".." are never listed. An unreadable folder lists nothing.
std::vector<FileEntry> ListFiles(std::string_view pattern);

bool FileExists(std::string_view path); // a file or a folder
bool IsFolder(std::string_view path);
std::optional<uint64_t> FileSize(std::string_view path);
std::optional<int64_t> FileModifiedTime(std::string_view path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(std::string_view path);

} // namespace plat

// Win32-shaped calls over the same functions.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char cFileName[MAX_PATH];
};

DWORD GetFileAttributesA(const char* path);
BOOL CreateDirectoryA(const char* path, void* security);
// A find handle walks a snapshot of the matching entries.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);
