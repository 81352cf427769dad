/*
 * Loads a bitmap font from its archive and builds what the printer needs to show its glyphs. Load
 * drops the old pages, reads and checks the description, then turns each page picture into a
 * texture, material, sprite and entity. The pages vector is indexed by the page number stored in a
 * glyph, so a page whose picture fails keeps its place with null pointers. The measuring methods
 * work from the texture coordinates alone and need no loaded page.
 */
#include "engine/render/QVFont.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/core/image/QVImage.h"
#include "engine/render/QVFontOverlay.h"
#include "engine/render/QVMaterial.h"

#include <cmath>
#include <cstring>

namespace Quorvane {
namespace {

// The texture format asked for while the page pictures load.
constexpr int32_t kPageTextureFormat = 4;
// The face-lit textured render method: with the page materials black, the
// ambient colour that the printer sets becomes the text colour.
constexpr long kFaceLitTextured = 20;
// 2^30 is exact as a float and fits an int32_t with room to spare; the largest int32_t would round
// up to 2^31 as a float and overflow the cast.
constexpr float kPixelLimit = 1073741824.0f;

bool Finite(const QV_GLYPH& glyph) {
    return std::isfinite(glyph.left) && std::isfinite(glyph.top) && std::isfinite(glyph.right) &&
           std::isfinite(glyph.bottom);
}

} // namespace

int32_t TruncatePixels(float value) {
    // NaN has to be caught first, because fmin and fmax return their other operand and would turn
    // it into the limit.
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int32_t>(std::fmax(-kPixelLimit, std::fmin(kPixelLimit, value)));
}

QVFont::~QVFont() {
    ReleasePages();
    // Without this the printer would keep a pointer to a deleted font.
    if (QV.fontEngine.font == this) {
        QV.fontEngine.font = nullptr;
    }
}

void QVFont::Load(const std::string& archive) {
    ReleasePages();
    // Cleared before reading, so that a failed description leaves no pages and no old range.
    pageCount = lowest = highest = 0;
    name = archive;
    QV.fileSystem.OpenLibrary(archive);
    if (ReadDescription()) {
        // Every entry exists before the first picture loads, so a failed page leaves nulls instead
        // of shifting the later ones.
        pages.assign(static_cast<size_t>(pageCount), QV_FONTPAGE{});
        for (int32_t page = 0; page < pageCount; ++page) {
            LoadPage(page);
        }
        QV.SetTextureFormat(0);
    }
    QV.fileSystem.CloseLibrary();
}

bool QVFont::ReadDescription() {
    QVFile file;
    if (!file.fopen("font.dat")) {
        return false;
    }
    QVFontFile description;
    const bool read = description.Parse(file.GetBuffer(), file.GetSize());
    // Taken while the file is open, as the message below is written after the close.
    const int32_t size = file.GetSize();
    file.fclose();
    if (!read) {
        QV.LogMessage(QV_LOG_ERROR, "font.dat holds %i bytes, fewer than %i: %s", size,
                      kFontDatSize, name.c_str());
        return false;
    }
    // Checked before Load sizes the vector with it: a negative count cast to size_t would ask for
    // an enormous one.
    if (description.pageCount < 0 || description.pageCount > kMaxFontPages) {
        QV.LogMessage(QV_LOG_ERROR, "font.dat gives %i pages, not 0 to %i: %s",
                      description.pageCount, kMaxFontPages, name.c_str());
        return false;
    }
    std::memcpy(fontName, description.fontName, sizeof fontName);
    // The file's 128 bytes may hold no NUL, and LoadPage reads the name as a C string.
    fontName[kFontNameSize - 1] = '\0';
    std::memcpy(glyphs, description.glyphs, sizeof glyphs);
    pageCount = description.pageCount;
    lowest = description.lowest;
    highest = description.highest;
    // Needs the page count and the range, so it comes after they are set.
    CheckGlyphs();
    return true;
}

// Glyphs of the range that name no page draw nothing; coordinates that are
// not numbers are cleared so that measuring stays defined.
void QVFont::CheckGlyphs() {
    int32_t faulty = 0;
    for (int32_t code = 0; code < kFontGlyphs; ++code) {
        QV_GLYPH& glyph = glyphs[code];
        if (!InRange(static_cast<uint8_t>(code))) {
            continue;
        }
        if (!Finite(glyph)) {
            // An empty rectangle measures -1 pixel each way, by the same rule as other glyphs.
            glyph.left = glyph.top = glyph.right = glyph.bottom = 0.0f;
            ++faulty;
        } else if (glyph.page < 0 || glyph.page >= pageCount) {
            // Only counted for the message: the glyph stays in the range and still advances the
            // pen, while GlyphPage returns null for it.
            ++faulty;
        }
    }
    if (faulty) {
        QV.LogMessage(QV_LOG_ERROR, "%i font glyphs name no page or no rectangle: %s", faulty,
                      name.c_str());
    }
}

void QVFont::LoadPage(int32_t page) {
    const std::string picture = "fontp" + std::to_string(page) + ".tga";
    QV.SetTextureFormat(kPageTextureFormat);
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = QVImage::LoadTGA(picture.c_str(), &width, &height);
    if (!pixels) {
        QV.LogMessage(QV_LOG_ERROR, "font page %s cannot be read: %s", picture.c_str(),
                      name.c_str());
        return;
    }
    // The brackets make a std::string first, since two character pointers cannot be added. With
    // the font name "Title", page 2 is read from "fontp2.tga" and its texture is named
    // "Titletp2.tga".
    const std::string textureName = fontName + ("tp" + std::to_string(page)) + ".tga";
    pages[static_cast<size_t>(page)].texture = QV.AddTexture32(textureName, pixels, width, height);
    InitializeOverlay(page);
}

void QVFont::InitializeOverlay(int32_t page) {
    if (page < 0 || page >= static_cast<int32_t>(pages.size())) {
        return;
    }
    QV_FONTPAGE& record = pages[static_cast<size_t>(page)];
    record.material = static_cast<QVMaterial*>(
        QV.CreateResource(name + "mat" + std::to_string(page), QV_RESOURCE_MATERIAL));
    record.material->SetColor(0.0f, 0.0f, 0.0f);
    record.material->SetAlpha(255);
    record.material->SetRenderMethod(kFaceLitTextured);
    record.material->SetTexture(0, record.texture);
    record.material->SetEnvironmentMap(0);
    record.sprite = QV.AllocSprite(record.material);
    // Without a sprite the page gets no entity, and PrintChar then only advances.
    if (record.sprite) {
        record.entity = QV.CreateEntity(record.sprite, "overlay");
    }
}

void QVFont::ReleasePages() {
    for (QV_FONTPAGE& page : pages) {
        // Users go before what they use: entity and sprite first, then the material, then its
        // texture.
        DeletePageOverlay(page.entity, page.sprite);
        QV.DeleteResource(page.material);
        QV.DeleteResource(page.texture);
    }
    pages.clear();
}

int32_t QVFont::GlyphWidth(uint8_t code) const {
    const QV_GLYPH& glyph = glyphs[code];
    // Edges at 0.25 and 0.3125 span 16 of the 256 pixels and give 15.
    return TruncatePixels(static_cast<float>(kFontPagePixels) * (glyph.right - glyph.left)) - 1;
}

int32_t QVFont::GlyphHeight(uint8_t code) const {
    const QV_GLYPH& glyph = glyphs[code];
    return TruncatePixels(static_cast<float>(kFontPagePixels) * (glyph.bottom - glyph.top)) - 1;
}

const QV_FONTPAGE* QVFont::GlyphPage(uint8_t code) const {
    const int32_t page = glyphs[code].page;
    return page >= 0 && page < static_cast<int32_t>(pages.size())
               ? &pages[static_cast<size_t>(page)]
               : nullptr;
}

QVFont* QVEngine::LoadFont(const std::string& archive) {
    auto* font = static_cast<QVFont*>(CreateResource(archive, QV_RESOURCE_FONT));
    // The font is returned even when its archive could not be read; it is then empty, so a
    // non-null result does not mean that pages were loaded.
    if (font) {
        font->Load(archive);
    }
    return font;
}

} // namespace Quorvane
