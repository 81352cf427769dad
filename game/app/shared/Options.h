// The option rows: each option's current value and default with the settings
// key and the UI variables that edit it. Other code reads the values
// directly; they stay 0 until the options are first loaded.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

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
// The last difficulty level, the custom one.
inline constexpr int32_t kCustomDifficulty = 7;
extern OptionRow OptionsTable[kOptionCount];

// The row of a settings key (exact spelling), or null.
OptionRow* FindOption(const char* key);
// The current value of a row; a key that names no row is logged and reads 0.
int32_t OptionValue(const char* key);

// Moves every row that may change now between the settings and the UI
// variables: `save` writes the variables to the settings, else the settings
// (or the rows' defaults) go into the variables. In a multiplayer session
// rows flagged 0x1 are left alone, and outside a battle only the shared rows
// move, under "MP" + key and their multiplayer variables; while a battle is
// loaded only the rows flagged 0x10 move.
void ApplyOptions(bool save);
// Sets the option variables that may change now to the rows' defaults.
void OptionDefaultsToVariables();
// Derives the option constants and the yard constants for the map scale;
// `readSettings` also reads the debug and input settings. While a battle is
// loaded only the option-dependent camera and draw values are refreshed.
void LoadOptions(FixedPos unitsPerYard, bool readSettings);

// What LoadOptions derives from the settings and the options.
struct OptionConstants {
    // Debug and input settings.
    int32_t speedMulti = 1;
    int32_t debug3dLines = 0;
    int32_t aiCount = 40;
    int32_t noAi = 0;
    // Line-of-sight interval in ticks, at least 5.
    int32_t losTicks = 20;
    bool mouseWheelReversed = false;
    int32_t numAiCouriers = 2;
    // Squared tree transparency distance (transtree, at least 51).
    FixedPos treeTransparencySq;
    FixedPos camForwardSpeed;
    FixedPos camPanSpeed;
    FixedPos camRiseSpeed;
    // The scale the map decorations draw with.
    FixedPos decorationScale;
    // Degrees the camera turns per frame.
    FixedPos camTurnStep;
    FixedPos objectClipSq;
    FixedPos treeClipSq;
    FixedPos unitClipSq;
    // Squared sprite distances in yards.
    FixedPos spriteFarSq;
    FixedPos spriteNearSq;
    FixedPos spriteBaseSq;
};
extern OptionConstants OptionLimits;

// N yards in world units for the yard distances the simulation uses, and the
// squared ones; a yard value without a constant is logged and reads 0.
FixedPos YardDistance(int32_t yards);
FixedPos YardDistanceSq(int32_t yards);
