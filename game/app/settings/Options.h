// The option rows: each option's current value and default with the settings
// key and the UI variables that edit it. Other code reads the values
// directly; they stay 0 until the options are first loaded.
#pragma once

#include <cstdint>

struct OptionRow {
    int32_t value;
    int32_t defaultValue;
    // 0x1 not used in a multiplayer session, 0x2 shared in multiplayer, 0x10
    // may change while a battle is loaded.
    uint32_t flags;
    const char* section;
    const char* key;
    const char* variable;
    const char* mpVariable;
};

inline constexpr int kOptionCount = 43;
extern OptionRow OptionsTable[kOptionCount];

// The row of a settings key (exact spelling), or null.
OptionRow* FindOption(const char* key);
// The current value of a row; a key that names no row is logged and reads 0.
int32_t OptionValue(const char* key);
