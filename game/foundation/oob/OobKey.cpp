#include "game/foundation/oob/OobKey.h"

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
    while (level < LevelCount - 1 && key.levels[level + 1] != 0) {
        ++level;
    }
    return level;
}

int OobKey::SubordinateDepth(const OobKey& key, const OobKey& pattern) {
    int depth = 0;
    for (int i = 0; i < LevelCount; ++i) {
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
