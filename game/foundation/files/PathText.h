// Small text tests on paths shared by the package, registry, source and search
// code: letter case and the package extension.
#pragma once
#include <string>

// A to Z lowered (nothing else changes).
std::string LowerText(std::string text);
std::string UpperText(std::string text);
// Whether `part` occurs in the text at a position above 0.
bool ContainsAfterFirst(const std::string& text, const char* part);
// Whether the path names a data package or something inside one: ".vux", in
// any case, after its first character.
bool IsPackagePath(const std::string& path);
// Whether the path names the base package ("VUXKT.VUX", in any case, after its
// first character).
bool IsBasePackagePath(const std::string& path);
bool EqualNoCase(const std::string& a, const std::string& b);
// Whether a name from a data file stays inside the folder it is looked up
// in: no drive, no leading separator and no ".." component.
bool IsContentRelativeName(const std::string& name);
// Whether the text is a file name alone: not empty, no separator, drive or
// wildcard, and not "." or "..".
bool IsBareFileName(const std::string& file);
