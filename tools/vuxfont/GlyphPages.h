// Draws the engine's built-in 8x8 glyphs larger and lays them out on 256x256
// glyph pages: each glyph is cut to the columns it uses and one blank column,
// enlarged by repeated pixel doubling that rounds off diagonal steps, and
// placed left to right in rows with a transparent pixel between neighbours.
// Letters are white with full alpha on a transparent white ground.
#pragma once

#include "engine/render/QVFontFile.h"
#include "tools/vuxfont/FontDescription.h"

#include <cstdint>
#include <vector>

namespace vuxfont {

struct GlyphPages {
    // RGBA pixels of each page, rows from the top.
    std::vector<std::vector<uint8_t>> pages;
    Quorvane::QVFontFile description;
};

GlyphPages BuildGlyphPages(const FontDescription& font);

} // namespace vuxfont
