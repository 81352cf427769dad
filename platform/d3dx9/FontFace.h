// The typeface file behind a face name: fontconfig's best match for the
// family, weight and slant, opened with FreeType at a pixel height.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace plat::d3dx {

class FontFace {
public:
    // Weight as the font interface gives it (400 normal, 700 bold).
    FontFace(const char* family, uint32_t weight, bool italic, uint32_t pixelHeight,
             uint32_t pixelWidth);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool Ready() const { return face_ != nullptr; }
    FT_Face Face() const { return face_; }
    // Ascent and descent of the size in pixels.
    int32_t Ascent() const;
    int32_t Descent() const;

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

} // namespace plat::d3dx
