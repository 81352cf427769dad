/*
 * Compares, navigates and converts order-of-battle keys, in which a zero level means unused. Parse
 * and PrependTo move keys off and onto the front of CSV rows, while ToMapKey and FromMapKey
 * translate them for string maps. The spare byte counts only in Equals; the other functions
 * neither read nor change it.
 */
#include "game/foundation/oob/OobKey.h"

#include "game/foundation/tables/CsvFields.h"

bool OobKey::Equals(const OobKey& a, const OobKey& b) {
    for (int i = 0; i < LevelCount; ++i) {
        if (a.levels[i] != b.levels[i]) {
            return false;
        }
    }
    return a.spare == b.spare;
}

int OobKey::Level(const OobKey& key) {
    int level = 0;
    // Stopping one short of the end keeps the look-ahead inside the array, so a full key gives 5.
    // {1,2,3,0,0,0} gives 2, and an empty key gives 0 because the first level is not tested.
    while (level < LevelCount - 1 && key.levels[level + 1] != 0) {
        ++level;
    }
    return level;
}

int OobKey::SubordinateDepth(const OobKey& key, const OobKey& pattern) {
    int depth = 0;
    for (int i = 0; i < LevelCount; ++i) {
        // Zero levels of the pattern match anything and are counted where the key uses them:
        // pattern {1,2,0,0,0,0} with key {1,2,3,4,0,0} gives 2.
        if (pattern.levels[i] == 0) {
            depth += key.levels[i] != 0 ? 1 : 0;
        } else if (pattern.levels[i] != key.levels[i]) {
            return 0;
        }
    }
    return depth;
}

void OobKey::CopyLevels(OobKey& destination, const OobKey& source) {
    for (int i = 0; i < LevelCount; ++i) {
        destination.levels[i] = source.levels[i];
    }
}

bool OobKey::FillLevels(OobKey& key, uint8_t value) {
    for (uint8_t& level : key.levels) {
        level = value;
    }
    return true;
}

void OobKey::Parse(std::string& line, OobKey& key) {
    for (uint8_t& level : key.levels) {
        CsvReadByte(line, level, ',');
    }
}

void OobKey::PrependTo(std::string& text, const OobKey& key) {
    std::string front;
    for (const uint8_t level : key.levels) {
        front += std::to_string(level);
        front += ',';
    }
    text.insert(0, front);
}

std::string OobKey::ToMapKey(const OobKey& key) {
    std::string mapKey(LevelCount, '\0');
    for (int i = 0; i < LevelCount; ++i) {
        mapKey[i] = static_cast<char>(key.levels[i] + 1);
    }
    return mapKey;
}

void OobKey::FromMapKey(const std::string& mapKey, OobKey& key) {
    for (int i = 0; i < LevelCount; ++i) {
        const bool present = i < static_cast<int>(mapKey.size());
        key.levels[i] = present ? static_cast<uint8_t>(static_cast<uint8_t>(mapKey[i]) - 1) : 0;
    }
}

int OobKey::LevelsBelow(const OobKey& key) {
    // Without this test an empty key would count all six levels.
    if (IsEmpty(key)) {
        return 0;
    }
    int below = 0;
    while (below < LevelCount && key.levels[LevelCount - 1 - below] == 0) {
        ++below;
    }
    return below;
}

bool OobKey::IsLevel(const OobKey& key, int n) {
    if (n < 0 || n > LevelCount) {
        return false;
    }
    for (int i = 0; i < LevelCount; ++i) {
        const bool used = key.levels[i] != 0;
        if (used != (i < LevelCount - n)) {
            return false;
        }
    }
    return true;
}

bool OobKey::IsNextAfter(const OobKey& key, const OobKey& previous) {
    if (key.levels[0] == 0) {
        return false;
    }
    int i = 0;
    while (i < LevelCount && key.levels[i] == previous.levels[i]) {
        ++i;
    }
    // The sum is an int, so a previous level of 255 gives 256, which no byte matches.
    if (i == LevelCount || key.levels[i] != previous.levels[i] + 1) {
        return false;
    }
    if (i == 0) {
        return true;
    }
    // After {1,2,3,0,0,0} the keys {1,2,3,1,0,0}, {1,2,4,0,0,0} and {1,3,0,0,0,0} pass, while
    // {1,3,1,0,0,0} fails here.
    for (int j = i + 1; j < LevelCount; ++j) {
        if (key.levels[j] != 0) {
            return false;
        }
    }
    return true;
}

bool OobKey::IsEmpty(const OobKey& key) {
    int sum = 0;
    for (const uint8_t level : key.levels) {
        sum += level;
    }
    return sum == 0;
}
