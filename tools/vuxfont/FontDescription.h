// The text that describes a font to build, one "key value" a line; a line
// whose first character is '#' and an empty line are skipped.
//   name NAME    the font's name, the prefix of its page texture names
//   first CODE   the lowest character code printed (0..127)
//   last CODE    the highest character code printed (first..127)
//   scale N      how many times larger than the engine's 8x8 glyphs: 1, 2, 4 or 8
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace vuxfont {

struct FontDescription {
    std::string name;
    int32_t first = 32;
    int32_t last = 126;
    int32_t scale = 1;
};

// Nothing, with the line and the reason in `error`, for an unknown key, a
// value out of its range or a description without a name.
std::optional<FontDescription> ReadFontDescription(std::istream& in, std::string& error);

} // namespace vuxfont
