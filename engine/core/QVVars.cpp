/*
 * Keeps a list of named variables whose values live in storage owned elsewhere, and moves those
 * values to and from text. Set and Load both look up the record with Find and pass the text to
 * ParseValue, which picks the conversion by type; Save writes lines in the form Load reads. The
 * records belong to QVVars and die with it, while the bound storage must stay valid as long as
 * values are read or written.
 */
#include "engine/core/QVVars.h"

#include "engine/core/QVEngine.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace Quorvane {
namespace {

// Parses `text` with a one-conversion format into the variable's binding; a
// value that does not parse leaves the variable as it was.
void ParseValue(QVEngineVariable& variable, const char* text, const char* intFormat,
                const char* floatFormat, const char* stringFormat) {
    if (variable.type == QV_VARIABLE_INTEGER) {
        int value = 0;
        if (std::sscanf(text, intFormat, &value) == 1) {
            variable.SetInteger(value);
        }
    } else if (variable.type == QV_VARIABLE_FLOAT) {
        float value = 0.0f;
        if (std::sscanf(text, floatFormat, &value) == 1) {
            variable.SetFloat(value);
        }
    } else if (variable.type == QV_VARIABLE_STRING) {
        char value[QVEngineVariable::kStringSize] = {};
        // The formats passed in limit the text to 255 characters, which with the terminator fills
        // `value`.
        if (std::sscanf(text, stringFormat, value) == 1) {
            variable.SetString(value);
        }
    }
}

std::string CurrentFolder() {
    char folder[256] = {};
    // getcwd gives null when the path does not fit, and the result is then empty.
    return ::getcwd(folder, sizeof(folder)) ? folder : "";
}

} // namespace

void QVEngineVariable::SetString(const std::string& value) {
    char* text = static_cast<char*>(data);
    const size_t length = std::min(value.size(), static_cast<size_t>(kStringSize - 1));
    std::memcpy(text, value.data(), length);
    text[length] = '\0';
}

QVVars::~QVVars() {
    for (QVEngineVariable* variable : variables_) {
        delete variable;
    }
}

void QVVars::Register(const std::string& name, int32_t type, void* data,
                      const std::string& description) {
    auto* variable = new QVEngineVariable;
    for (char c : name) {
        // Find compares exactly, so a variable registered as "MaxRate" is found only as "maxrate".
        variable->name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    variable->description = description;
    variable->type = type;
    // For another type `data` stays null. Such a variable is still listed, but ParseValue ignores
    // it and Save writes an empty line for it.
    if (type >= QV_VARIABLE_INTEGER && type <= QV_VARIABLE_STRING) {
        variable->data = data;
    }
    variables_.push_back(variable);
}

QVEngineVariable* QVVars::Find(const std::string& name) const {
    // When a name is registered twice, the first record is the one found.
    for (QVEngineVariable* variable : variables_) {
        if (!variable->name.empty() && variable->name == name) {
            return variable;
        }
    }
    return nullptr;
}

void QVVars::Set(const std::string& name, const std::string& text) {
    if (QVEngineVariable* variable = Find(name)) {
        // %i detects the base, so "0x10" sets 16 and "010" sets 8.
        ParseValue(*variable, text.c_str(), "%i", "%f", "%255s");
    }
}

bool QVVars::Save(const std::string& fileName) const {
    FILE* file = plat::OpenFile(QV.fileSystem.Resolve(fileName), "w");
    if (!file) {
        return false;
    }
    for (const QVEngineVariable* variable : variables_) {
        std::ostringstream line;
        if (variable->type == QV_VARIABLE_INTEGER) {
            line << variable->name << " = " << variable->GetInteger();
        } else if (variable->type == QV_VARIABLE_FLOAT) {
            line << variable->name << " = " << variable->GetFloat();
        } else if (variable->type == QV_VARIABLE_STRING) {
            line << variable->name << " = " << static_cast<const char*>(variable->data);
        }
        std::fprintf(file, "%s\n", line.str().c_str());
    }
    // Closing flushes buffered text, so a failure of that last write is reported here.
    return std::fclose(file) == 0;
}

void QVVars::Load(const std::string& fileName) {
    FILE* file = plat::OpenFile(QV.fileSystem.Resolve(fileName), "r");
    if (!file) {
        file = plat::OpenFile(QV.fileSystem.Resolve("default.cfg"), "r");
    }
    if (!file) {
        QV.FatalError("Cannot find default.cfg", CurrentFolder().c_str());
        // Leaves loaded_ at 0 and keeps the null file away from fgets.
        return;
    }
    char line[255];
    while (std::fgets(line, sizeof(line), file)) {
        char word[255] = {};
        // Blank lines yield no word. The word buffer is as large as the line, so any name read
        // fits.
        if (std::sscanf(line, "%254s", word) != 1) {
            continue;
        }
        if (QVEngineVariable* variable = Find(word)) {
            // %*s skips the name, then "=" must match: "volume = 0.5" gives 0.5. In "volume=0.5"
            // the whole line is one word, so Find misses it.
            ParseValue(*variable, line, "%*s = %i", "%*s = %f", "%*s = %255s");
        }
    }
    std::fclose(file);
    loaded_ = 1;
}

} // namespace Quorvane
