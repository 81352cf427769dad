// The path resolver. Game data names files the Windows way: backslashes, any
// letter case, sometimes a drive letter. Every file access goes through here so
// that such a name finds the file on a case-sensitive file system.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Turns a Windows-style name into the host path of the file it means: `\`
// becomes `/`, a drive letter is dropped, and each component is matched
// against what is on disk regardless of case. Components that do not exist
// (a file about to be created) are kept as written.
std::string ResolvePath(std::string_view path);

// Forgets the folder listings remembered by the resolver.
void ClearPathCache();

// True when `name` stays inside whatever root it is joined to: not empty, not
// absolute, no drive letter, no `..` component, no NUL. Sub-folders are allowed.
bool IsSafeRelativePath(std::string_view name);
// True for a plain file name: a safe relative path without any folder part.
bool IsBareFileName(std::string_view name);

// Joins a checked relative name to a root and resolves it; nothing when the
// name could leave the root.
std::optional<std::string> ResolveInRoot(std::string_view root, std::string_view name);

// fopen through the resolver.
FILE* OpenFile(std::string_view path, const char* mode);

} // namespace plat
