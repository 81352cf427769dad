/*
 * Turns a font description into page images and the table that says where each character lies on
 * them. For each code in the range, BuildGlyphPages has ScaledGlyph cut out and enlarge the
 * built-in glyph, then hands the bitmap to one PageWriter, which draws it and returns its place
 * for the table. The writer keeps its position from glyph to glyph and adds pages to the shared
 * result, so the page count is known only after the last glyph.
 */
#include "tools/vuxfont/GlyphPages.h"

#include "engine/core/QVGraphicsFont.h"

#include <algorithm>
#include <cstring>

namespace vuxfont {
namespace {

using Quorvane::kFontPagePixels;

// A glyph with nothing drawn takes half the built-in cell.
constexpr int32_t kBlankColumns = 4;
constexpr int32_t kGap = 1;

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> on; // one byte a pixel, 1 = ink

    // Reads outside the bitmap count as blank, which lets Double look at the neighbours of edge
    // pixels without tests of its own.
    uint8_t At(int32_t x, int32_t y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : on[y * width + x];
    }
};

// The built-in glyph from its first to its last used column, then one blank
// column that parts it from the next letter.
Bitmap SourceGlyph(int32_t code) {
    const Quorvane::QVBuiltinGlyph glyph = Quorvane::BuiltinGlyph(code);
    const int32_t stride = (glyph.width + 7) / 8;
    auto ink = [&](int32_t x, int32_t y) -> uint8_t {
        return (glyph.rows[y * stride + x / 8] >> (7 - x % 8)) & 1;
    };
    int32_t first = glyph.width;
    int32_t last = -1;
    for (int32_t y = 0; y < glyph.height; ++y) {
        for (int32_t x = 0; x < glyph.width; ++x) {
            if (ink(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    Bitmap out;
    out.height = glyph.height;
    // Ink in columns 2 to 5 gives 5 - 2 + 2 = 5: four used columns and the blank one.
    out.width = last < 0 ? kBlankColumns : last - first + 2;
    out.on.assign(static_cast<size_t>(out.width * out.height), 0);
    for (int32_t y = 0; y < glyph.height && last >= 0; ++y) {
        for (int32_t x = first; x <= last; ++x) {
            out.on[y * out.width + x - first] = ink(x, y);
        }
    }
    return out;
}

// Doubles the bitmap; a pixel's quarter takes its neighbour's value where two
// neighbours agree across that corner and the other two do not.
Bitmap Double(const Bitmap& in) {
    Bitmap out;
    out.width = in.width * 2;
    out.height = in.height * 2;
    out.on.assign(static_cast<size_t>(out.width * out.height), 0);
    for (int32_t y = 0; y < in.height; ++y) {
        for (int32_t x = 0; x < in.width; ++x) {
            const uint8_t p = in.At(x, y);
            const uint8_t up = in.At(x, y - 1), right = in.At(x + 1, y);
            const uint8_t left = in.At(x - 1, y), down = in.At(x, y + 1);
            uint8_t* top = &out.on[(2 * y) * out.width + 2 * x];
            uint8_t* bottom = top + out.width;
            // A blank pixel with ink to the left and above, and none to the right or below, gets
            // ink in this quarter only, which fills the step of a diagonal.
            top[0] = left == up && left != down && up != right ? up : p;
            top[1] = up == right && up != left && right != down ? right : p;
            bottom[0] = down == left && down != right && left != up ? left : p;
            bottom[1] = right == down && right != up && down != left ? down : p;
        }
    }
    return out;
}

// Scale 8 takes three doublings, at factors 1, 2 and 4. Only powers of two come out exact: 3 would
// give a glyph four times as large.
Bitmap ScaledGlyph(int32_t code, int32_t scale) {
    Bitmap glyph = SourceGlyph(code);
    for (int32_t factor = 1; factor < scale; factor *= 2) {
        glyph = Double(glyph);
    }
    return glyph;
}

// Places glyphs in rows across pages, opening a page when one is full.
class PageWriter {
public:
    explicit PageWriter(GlyphPages& result) : result_(result) {}

    Quorvane::QV_GLYPH Place(const Bitmap& glyph) {
        // The row break comes before the page test, because moving down may be what leaves no room
        // on the page.
        if (x_ + glyph.width > kFontPagePixels) {
            x_ = 0;
            y_ += rowHeight_ + kGap;
            rowHeight_ = 0;
        }
        // Glyphs 64 pixels tall start at 0, 65 and 130; on a page 256 pixels high the next row at
        // 195 would end at 259, so it opens a new page.
        if (result_.pages.empty() || y_ + glyph.height > kFontPagePixels) {
            result_.pages.emplace_back(static_cast<size_t>(kFontPagePixels * kFontPagePixels * 4));
            Clear(result_.pages.back());
            x_ = y_ = rowHeight_ = 0;
        }
        Draw(glyph, result_.pages.back());
        const float unit = 1.0f / static_cast<float>(kFontPagePixels);
        // Edges are stored as fractions of the page: on 256 pixels, x = 64 with width 32 gives
        // 0.25 to 0.375.
        const Quorvane::QV_GLYPH placed{
            static_cast<int32_t>(result_.pages.size()) - 1, static_cast<float>(x_) * unit,
            static_cast<float>(y_) * unit, static_cast<float>(x_ + glyph.width) * unit,
            static_cast<float>(y_ + glyph.height) * unit};
        x_ += glyph.width + kGap;
        rowHeight_ = std::max(rowHeight_, glyph.height);
        return placed;
    }

private:
    // White everywhere, transparent, so that filtering at a letter's edge
    // blends towards white and not towards black.
    static void Clear(std::vector<uint8_t>& page) {
        for (size_t i = 0; i < page.size(); i += 4) {
            page[i] = page[i + 1] = page[i + 2] = 255;
        }
    }

    void Draw(const Bitmap& glyph, std::vector<uint8_t>& page) const {
        for (int32_t y = 0; y < glyph.height; ++y) {
            for (int32_t x = 0; x < glyph.width; ++x) {
                page[((y_ + y) * kFontPagePixels + x_ + x) * 4 + 3] = glyph.At(x, y) ? 255 : 0;
            }
        }
    }

    GlyphPages& result_;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t rowHeight_ = 0;
};

} // namespace

GlyphPages BuildGlyphPages(const FontDescription& font) {
    GlyphPages result;
    Quorvane::QVFontFile& description = result.description;
    std::strncpy(description.fontName, font.name.c_str(), sizeof description.fontName - 1);
    description.lowest = font.first;
    description.highest = font.last;
    PageWriter writer(result);
    for (int32_t code = font.first; code <= font.last; ++code) {
        // The table is indexed by the character code itself, not by its distance from the lowest
        // code.
        description.glyphs[code] = writer.Place(ScaledGlyph(code, font.scale));
    }
    description.pageCount = static_cast<int32_t>(result.pages.size());
    return result;
}

} // namespace vuxfont
