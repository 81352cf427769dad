// The minimap of a map: its ground text picture (the one vuxgray reads:
// legend lines, a line "picture", then the rows, top first) scaled to a
// square, each ground character in its own colour. Rows run down the map's
// x axis and columns along its y axis, as the map widget reads them.
#pragma once

#include "tools/vuxsprite/SpriteArt.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vuxsprite {

// The picture rows of a ground text picture; false when it has none or its
// rows differ in length.
inline bool ReadGroundRows(const std::string& path, std::vector<std::string>& rows) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line) && line != "picture") {
    }
    while (std::getline(in, line)) {
        if (!line.empty()) {
            rows.push_back(line);
        }
    }
    for (const std::string& row : rows) {
        if (row.size() != rows[0].size()) {
            return false;
        }
    }
    return !rows.empty();
}

// Reads the "C=AARRGGBB" pairs left on the line; false on a malformed pair.
inline bool ReadGroundColours(std::istringstream& in, std::map<char, uint32_t>& colours) {
    std::string pair;
    while (in >> pair) {
        char* end = nullptr;
        const unsigned long colour = pair.size() > 2 ? std::strtoul(pair.c_str() + 2, &end, 16) : 0;
        if (pair.size() < 3 || pair[1] != '=' || *end != '\0') {
            return false;
        }
        colours[pair[0]] = static_cast<uint32_t>(colour);
    }
    return !colours.empty();
}

// Scales the rows into the picture; false when a character has no colour.
inline bool DrawMinimap(Picture& p, const std::vector<std::string>& rows,
                        const std::map<char, uint32_t>& colours) {
    for (int32_t y = 0; y < p.h; ++y) {
        const std::string& row =
            rows[static_cast<size_t>(y) * rows.size() / static_cast<size_t>(p.h)];
        for (int32_t x = 0; x < p.w; ++x) {
            const auto found =
                colours.find(row[static_cast<size_t>(x) * row.size() / static_cast<size_t>(p.w)]);
            if (found == colours.end()) {
                return false;
            }
            p.Set(x, y, found->second);
        }
    }
    return true;
}

} // namespace vuxsprite
