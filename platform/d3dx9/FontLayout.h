// Text layout of the extension library's fonts: the text cut into lines and
// each glyph's quad clipped to the layout rectangle.
#pragma once

#include "platform/d3dx9/FontDraw.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::d3dx {

using TextMeasure = std::function<int32_t(const std::string&)>;

// The text cut at line feeds (unless DT_SINGLELINE) and, with DT_WORDBREAK,
// before a word that would carry its line past `width`; a word wider than
// `width` keeps a line of its own. Carriage returns are dropped, and so are
// the blanks at which a line was broken.
std::vector<std::string> CutLines(const char* text, size_t length, DWORD format, int32_t width,
                                  const TextMeasure& measure);

// Clips a glyph quad (its top-left and bottom-right corners) to the
// rectangle, its texture coordinates with it; false when nothing is left.
bool ClipQuad(TextVertex& topLeft, TextVertex& bottomRight, const RECT& clip);

} // namespace plat::d3dx
