// A unit's place in the order of battle: one index per command level (army,
// corps, division, brigade, regiment, company; 0 where unused) and a seventh
// byte kept zero.
#pragma once

#include <cstdint>
#include <string>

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

    // Takes the first six fields off a CSV line into the six levels, each read
    // as a decimal number (32-bit saturated) cut to its low byte; missing
    // fields read 0. The seventh byte stays as it is.
    static void Parse(std::string& line, OobKey& key);
    // Puts the six levels, each followed by a comma, in front of the text.
    static void PrependTo(std::string& text, const OobKey& key);
    // The six levels each plus one, so that no character is zero: the key of
    // string maps.
    static std::string ToMapKey(const OobKey& key);
    // The reverse of ToMapKey; characters missing from a short string read 0.
    static void FromMapKey(const std::string& mapKey, OobKey& key);
    // Trailing unused levels; 0 for a company and for the empty key.
    static int LevelsBelow(const OobKey& key);
    // True when the last n levels are unused and all before them used (n = 0:
    // a company, n = 5: an army).
    static bool IsLevel(const OobKey& key, int n);
    // Whether a row keyed `key` may follow the row keyed `previous` in an
    // order-of-battle file: the first child of the previous unit, its next
    // sibling, or the next sibling of one of its ancestors.
    static bool IsNextAfter(const OobKey& key, const OobKey& previous);
    static bool IsEmpty(const OobKey& key);
};
