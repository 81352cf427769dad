// A unit's place in the order of battle: one index per command level (army,
// corps, division, brigade, regiment, company; 0 where unused) and a seventh
// byte kept zero.
#pragma once

#include <cstdint>

struct OobKey {
    static constexpr int LevelCount = 6;

    uint8_t levels[LevelCount] = {};
    uint8_t spare = 0;

    // All seven bytes equal.
    static bool Equals(const OobKey& a, const OobKey& b);
    // The command level the key designates, 0 (army) to 5 (company): the first
    // unused level below the army decides.
    static int Level(const OobKey& key);
    // How many levels the key lies below the command the pattern designates;
    // 0 for the pattern itself and for keys outside its command.
    static int SubordinateDepth(const OobKey& key, const OobKey& pattern);
    // Copies or sets the six level bytes; the seventh byte stays as it is.
    static void CopyLevels(OobKey& destination, const OobKey& source);
    static bool FillLevels(OobKey& key, uint8_t value);
};
