// A bitmap font: a library archive holding "font.dat" and one glyph page
// picture per page ("fontp%i.tga", 32-bit TGA). Every page becomes a texture,
// a black material drawn with the face-lit textured method, a two-face sprite
// and an overlay entity, all engine resources that the font owns.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/render/QVFontFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

class QVTexture;
class QVMaterial;
class QVObject;
class QVEntity;

struct QV_FONTPAGE {
    QVTexture* texture = nullptr;
    QVMaterial* material = nullptr;
    QVObject* sprite = nullptr;
    QVEntity* entity = nullptr;
};

// Truncates toward zero; NaN gives 0 and results stay within ±2^30, so that
// lying font files and extreme scales measure without overflow.
int32_t TruncatePixels(float value);

class QVFont : public QVEngineResource {
public:
    QVFont() = default;
    // Deletes every page's entity, sprite, material and texture; a font that
    // is current for printing stops being so.
    ~QVFont() override;

    // Reads the named archive: "font.dat", then each page picture. A missing
    // "font.dat" or one that is short or names an impossible page count
    // leaves the font empty (no pages, range 0..0).
    void Load(const std::string& archive);
    // The page's material, sprite and entity for its loaded texture.
    void InitializeOverlay(int32_t page);

    bool InRange(uint8_t code) const { return code >= lowest && code <= highest; }
    // The glyph's size in pixels: its extent over a 256-pixel page, truncated,
    // less one.
    int32_t GlyphWidth(uint8_t code) const;
    int32_t GlyphHeight(uint8_t code) const;
    // The glyph's page; null when the glyph names no page of the font.
    const QV_FONTPAGE* GlyphPage(uint8_t code) const;

    char fontName[kFontNameSize] = {};
    QV_GLYPH glyphs[kFontGlyphs] = {};
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t pageCount = 0;
    std::vector<QV_FONTPAGE> pages;

private:
    bool ReadDescription();
    void CheckGlyphs();
    void LoadPage(int32_t page);
    void ReleasePages();
};

} // namespace Quorvane
