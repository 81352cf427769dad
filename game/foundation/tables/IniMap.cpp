/*
 * Parses INI files into a flat map, looks values up in it and writes it back as text. ParseIni,
 * the setters and the getters all build the same lowercased "[section]key", which is what makes
 * lookups ignore case. The GameIni functions apply the general ones to GameSettings. Numbers are
 * stored as text and converted on each read.
 */
#include "game/foundation/tables/IniMap.h"

#include "game/foundation/files/CWReplacingFile.h"

#include "game/foundation/tables/NumberText.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"

#include <map>

IniMap GameSettings;
std::string SharedResultText;

namespace {

std::string Lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Takes the section name without brackets, unlike ParseIni, which keeps the brackets of the header
// line: "Init" and "Type" give "[init]type".
std::string KeyText(const char* section, const char* key) {
    return Lowered("[" + std::string(section ? section : "") + "]" + (key ? key : ""));
}

std::string WithoutTrailingSpace(std::string text) {
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r')))
        text.pop_back();
    return text;
}

} // namespace

void ParseIni(CWFile& file, IniMap& map) {
    std::string section;
    std::string line;
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, false);
        // Line breaks at the start of a file, such as the one SaveIni writes first, arrive here as
        // an empty line.
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Blanks after the bracket would become part of every key in the section, and lookups
            // would miss them.
            section = WithoutTrailingSpace(line);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 0) {
            // The first '=' splits the line, so "a=b=c" stores "b=c" under "a". Only the key is
            // lowercased, and blanks on either side of '=' are kept.
            map[Lowered(section + line.substr(0, equals))] = line.substr(equals + 1);
            continue;
        }
        // A header may have other text ahead of it: a UTF-8 byte order mark before "[Init]" still
        // leaves "[Init]" as the section.
        const size_t bracket = line.find('[');
        if (bracket != std::string::npos && bracket > 0)
            section = WithoutTrailingSpace(line.substr(bracket));
    }
}

bool SaveIni(const IniMap& map, const std::string& path) {
    // Sections in name order, keys in name order within each.
    std::map<std::string, std::map<std::string, std::string>> groups;
    for (const auto& [keyText, value] : map) {
        // "[init]type" has its bracket at 5 and splits at 6 into "[init]" and "type". A key
        // without ']', such as one read before the first header, goes under the empty name, which
        // sorts first and so is written ahead of the headers.
        const size_t close = keyText.find(']');
        const size_t split = close == std::string::npos ? 0 : close + 1;
        groups[keyText.substr(0, split)][keyText.substr(split)] = value;
    }
    std::string text;
    for (const auto& [section, entries] : groups) {
        text += "\n" + section + "\n";
        for (const auto& [key, value] : entries)
            text += key + "=" + value + "\n";
    }
    // Written beside the old file and moved over it, so a failed write keeps it.
    CWReplacingFile file;
    // The chain stops at the first step that fails, and the save counts as done only when Close
    // returns 0 too.
    return file.Open(path, "wt") && file.Write(text.data(), static_cast<uint32_t>(text.size())) &&
           file.Close() == 0;
}

void IniSetString(IniMap& map, const char* section, const char* key, const std::string& value) {
    map[KeyText(section, key)] = value;
}

void IniSetInt(IniMap& map, const char* section, const char* key, int32_t value) {
    std::string text;
    IniSetString(map, section, key, FormatString(text, "%d", value));
}

const char* IniGetString(const IniMap& map, const char* section, const char* key,
                         const char* defaultText, std::string& out) {
    const auto found = map.find(KeyText(section, key));
    // The value is copied, so the returned pointer depends on out alone and survives later changes
    // to the map.
    out = found != map.end() ? found->second : std::string(defaultText ? defaultText : "");
    return out.c_str();
}

int32_t IniGetInt(const IniMap& map, const char* section, const char* key, int32_t defaultValue) {
    std::string fallback;
    std::string value;
    // The default travels as text, so a found value and a default pass through the same
    // conversion.
    FormatString(fallback, "%d", defaultValue);
    return DecimalToInt(IniGetString(map, section, key, fallback.c_str(), value));
}

float IniGetFloat(const IniMap& map, const char* section, const char* key, float defaultValue) {
    std::string fallback;
    std::string value;
    // "%f" keeps six decimals, so a default of 0.0000001 comes back as 0.
    FormatString(fallback, "%f", static_cast<double>(defaultValue));
    return DecimalToFloat(IniGetString(map, section, key, fallback.c_str(), value));
}

void GameIniSetInt(const char* section, const char* key, int32_t value) {
    IniSetInt(GameSettings, section, key, value);
}

void GameIniSetString(const char* section, const char* key, const std::string& value) {
    IniSetString(GameSettings, section, key, value);
}

int32_t GameIniGetInt(const char* section, const char* key, int32_t defaultValue) {
    return IniGetInt(GameSettings, section, key, defaultValue);
}

const char* GameIniGetString(const char* section, const char* key, const char* defaultText,
                             std::string& out) {
    return IniGetString(GameSettings, section, key, defaultText, out);
}

char GameIniGetChar(const char* section, const char* key, char defaultChar) {
    const auto found = GameSettings.find(KeyText(section, key));
    if (found == GameSettings.end() || found->second.empty())
        return defaultChar;
    return found->second[0];
}
