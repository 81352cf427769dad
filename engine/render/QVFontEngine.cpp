/*
 * Prints and measures text with the current bitmap font. Print converts the text to code page
 * bytes, lends its colour to the hub's ambient light, and for each byte in the font's range shows
 * the glyph and moves the pen. Drawing and measuring share one advance, so they agree when given
 * the same bytes. The font is not owned here; with none set, printing does nothing and widths are
 * 0.
 */
#include "engine/render/QVFontEngine.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVFont.h"
#include "engine/render/QVFontOverlay.h"
#include "platform/win32/CodePage.h"

#include <algorithm>
#include <string_view>

namespace Quorvane {

QVSavedAmbient::QVSavedAmbient()
    : saved_{QV.ambientLight[0], QV.ambientLight[1], QV.ambientLight[2]} {}

QVSavedAmbient::~QVSavedAmbient() {
    std::copy(std::begin(saved_), std::end(saved_), QV.ambientLight);
}

// The hub keeps its ambient colour blue first.
void QVFontEngine::LendColor() const {
    QV.ambientLight[0] = blue;
    QV.ambientLight[1] = green;
    QV.ambientLight[2] = red;
}

long QVFontEngine::GetLetterWidth(uint8_t code) const {
    if (!font || !font->InRange(code)) {
        return 0;
    }
    return static_cast<long>(font->GlyphWidth(code)) + spacing;
}

long QVFontEngine::GetLetterHeight(uint8_t code) const {
    return font && font->InRange(code) ? font->GlyphHeight(code) : 0;
}

// Needs a current font, which the callers check. The fraction is dropped once per glyph, after the
// spacing is added: width 15, scale 1.5 and spacing 2 give 24.5, so 24.
long QVFontEngine::Advance(uint8_t code) const {
    return TruncatePixels(static_cast<float>(font->GlyphWidth(code)) * scale +
                          static_cast<float>(spacing));
}

long QVFontEngine::PrintChar(long x, long y, float z, uint8_t code) {
    if (!font || !font->InRange(code)) {
        return 0;
    }
    const QV_FONTPAGE* page = font->GlyphPage(code);
    if (page && page->sprite && page->entity) {
        // All glyphs of a page share one sprite, so the corners must be written before each
        // showing of its entity.
        if (QV_FACE* faces = PageSpriteFaces(page->sprite)) {
            SetGlyphCorners(faces, font->glyphs[code]);
        }
        const long right = TruncatePixels(static_cast<float>(font->GlyphWidth(code)) * scale +
                                          static_cast<float>(x));
        const long bottom = TruncatePixels(static_cast<float>(font->GlyphHeight(code)) * scale +
                                           static_cast<float>(y));
        ShowPageOverlay(page->entity, x, y, right, bottom, z);
    }
    return Advance(code);
}

void QVFontEngine::Print(long x, long y, const std::string& text) {
    if (!font) {
        return;
    }
    // Its destructor puts the hub's colour back however the function is left.
    QVSavedAmbient ambient;
    LendColor();
    if (QV.device) {
        QV.device->SetPixelShader(nullptr);
    }
    for (const char byte : ToSystemCodePage(text)) {
        // Plain char may be signed; the cast keeps codes from 128 up positive for the range test
        // and the glyph index.
        const auto code = static_cast<uint8_t>(byte);
        if (font->InRange(code)) {
            PrintChar(x, y, depth, code);
            x += Advance(code);
        }
    }
}

long QVFontEngine::GetStringWidth(const std::string& text) const {
    long width = 0;
    // Counts raw bytes, so text with characters outside ASCII must go through ToSystemCodePage
    // first to match what Print draws.
    for (const char* at = text.c_str(); font && *at; ++at) {
        const auto code = static_cast<uint8_t>(*at);
        if (font->InRange(code)) {
            width += Advance(code);
        }
    }
    return width;
}

std::string QVFontEngine::ToSystemCodePage(const std::string& text) {
    std::string converted = plat::Utf8ToCp1252(std::string_view(text.c_str()));
    if (converted.size() > static_cast<size_t>(kPrintBytes)) {
        // Each character is one byte in this code page, so the cut cannot split one.
        converted.resize(static_cast<size_t>(kPrintBytes));
    }
    return converted;
}

// The two triangles share the diagonal from bottom left to top right. The corner order has to
// match the sprite's own vertices, or the glyph appears twisted or mirrored.
void QVFontEngine::SetGlyphCorners(QV_FACE* faces, const QV_GLYPH& glyph) {
    faces[0].u[0] = glyph.right;
    faces[0].v[0] = glyph.bottom;
    faces[0].u[1] = glyph.left;
    faces[0].v[1] = glyph.bottom;
    faces[0].u[2] = glyph.right;
    faces[0].v[2] = glyph.top;
    faces[1].u[0] = glyph.right;
    faces[1].v[0] = glyph.top;
    faces[1].u[1] = glyph.left;
    faces[1].v[1] = glyph.bottom;
    faces[1].u[2] = glyph.left;
    faces[1].v[2] = glyph.top;
}

} // namespace Quorvane
