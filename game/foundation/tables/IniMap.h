// INI files as one hash map from "[section]key" (lowercased) to the value
// text, and the game's settings map built on it.
#pragma once
#include "game/foundation/files/CWFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>

using IniMap = std::unordered_map<std::string, std::string>;

// The game's settings file.
extern IniMap GameSettings;
// The one result text that text-returning lookups overwrite on every call.
extern std::string SharedResultText;

// Adds the file's entries to the map, overwriting equal keys.
void ParseIni(CWFile& file, IniMap& map);
// Writes the map as an INI text file; false (with a log line) when the file
// cannot be created.
bool SaveIni(const IniMap& map, const std::string& path);
void IniSetString(IniMap& map, const char* section, const char* key, const std::string& value);
void IniSetInt(IniMap& map, const char* section, const char* key, int32_t value);
// The value when the key exists (even empty), else the default.
const char* IniGetString(const IniMap& map, const char* section, const char* key,
                         const char* defaultText, std::string& out);
// A present but empty or non-numeric value gives 0, not the default.
int32_t IniGetInt(const IniMap& map, const char* section, const char* key, int32_t defaultValue);
float IniGetFloat(const IniMap& map, const char* section, const char* key, float defaultValue);

void GameIniSetInt(const char* section, const char* key, int32_t value);
void GameIniSetString(const char* section, const char* key, const std::string& value);
int32_t GameIniGetInt(const char* section, const char* key, int32_t defaultValue);
const char* GameIniGetString(const char* section, const char* key, const char* defaultText,
                             std::string& out);
// The value's first character; the default when the key is missing or empty.
char GameIniGetChar(const char* section, const char* key, char defaultChar);
