/*
 * Creates a font object for a Direct3D 9 device and draws Latin-1 text with it. D3DXCreateFontA
 * opens the typeface and makes the atlas texture, then hands both to the object, which keeps them
 * until it is destroyed. Drawing cuts the text into lines, measures them to place each in the
 * rectangle, and turns the characters into quads that go to the device in one batch. Measuring,
 * drawing and preloading share one glyph cache, which rasterises a character into the atlas the
 * first time it is needed.
 */
#include "platform/d3dx9/Font.h"

#include "platform/d3dx9/FontDraw.h"
#include "platform/d3dx9/FontFace.h"
#include "platform/d3dx9/FontLayout.h"
#include "platform/win32/Com.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace plat::d3dx {
namespace {

// Side of the square atlas in texels. Place uses it as its limit and AddGlyph divides by it, so
// the texture must be created at this size.
constexpr UINT kAtlasSize = 512;
// One cache slot for each value of an unsigned char, so Load needs no range check.
constexpr UINT kCharacters = 256;

// A cached character. A width or height of 0 means there is nothing to draw, while the advance
// still moves the pen.
struct Glyph {
    bool loaded = false;
    int32_t x = 0, y = 0, width = 0, height = 0; // in the atlas
    int32_t left = 0, top = 0;                   // from the pen, top above the baseline
    int32_t advance = 0;
};

class FontObject : public ID3DXFont {
public:
    // Takes over the caller's reference to the atlas, so only the device is counted up here; the
    // destructor releases both.
    FontObject(IDirect3DDevice9* device, std::unique_ptr<FontFace> face, IDirect3DTexture9* atlas)
        : device_(device), face_(std::move(face)), atlas_(atlas) {
        device_->AddRef();
    }
    ~FontObject() {
        atlas_->Release();
        device_->Release();
    }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryUnknownOnly(this, riid, object);
    }
    ULONG AddRef() override { return refs_.Increment(); }
    ULONG Release() override {
        ULONG left = 0;
        if (refs_.Decrement(&left)) {
            delete this;
        }
        return left;
    }

    INT DrawTextA(ID3DXSprite*, const char* text, INT count, RECT* rect, DWORD format,
                  D3DCOLOR colour) override;
    BOOL GetTextMetricsA(TEXTMETRICA* metrics) override;
    HRESULT PreloadCharacters(UINT first, UINT last) override;
    HRESULT PreloadGlyphs(UINT first, UINT last) override { return PreloadCharacters(first, last); }
    HRESULT PreloadTextA(const char* text, INT count) override;
    // The glyph texture is managed: nothing to give up or make again.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    const Glyph& Load(unsigned char c);
    bool Place(Glyph& glyph, const FT_Bitmap& bitmap);
    int32_t LineHeight() const { return face_->Ascent() + face_->Descent(); }
    int32_t Width(const std::string& line);
    void AddGlyph(const Glyph& g, int32_t pen, int32_t baseline, D3DCOLOR colour, const RECT* clip,
                  std::vector<TextVertex>& vertices) const;

    IDirect3DDevice9* device_;
    std::unique_ptr<FontFace> face_;
    IDirect3DTexture9* atlas_;
    Glyph glyphs_[kCharacters];
    int32_t penX_ = 0, penY_ = 0, rowHeight_ = 0;
    plat::ComRefCount refs_;
};

// Copies the coverage into the next free place of the atlas (white, alpha =
// coverage); false when the atlas is full.
bool FontObject::Place(Glyph& glyph, const FT_Bitmap& bitmap) {
    const auto w = static_cast<int32_t>(bitmap.width);
    const auto h = static_cast<int32_t>(bitmap.rows);
    // Glyphs fill the atlas in rows, with a spare texel after each glyph and each row. With the
    // pen at 500, a glyph 12 wide needs 513 texels and so starts a new row below the tallest glyph
    // of this one.
    if (penX_ + w + 1 > static_cast<int32_t>(kAtlasSize)) {
        penX_ = 0;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 > static_cast<int32_t>(kAtlasSize)) {
        return false;
    }
    glyph.x = penX_;
    glyph.y = penY_;
    glyph.width = w;
    glyph.height = h;
    if (w > 0 && h > 0) {
        D3DLOCKED_RECT locked{};
        const RECT area{penX_, penY_, penX_ + w, penY_ + h};
        if (FAILED(atlas_->LockRect(0, &locked, &area, 0))) {
            return false;
        }
        // Both pitches are in bytes and may exceed the width of the glyph, so each row is
        // addressed from its own start.
        for (int32_t row = 0; row < h; ++row) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                                    row * locked.Pitch);
            const uint8_t* in = bitmap.buffer + row * bitmap.pitch;
            for (int32_t column = 0; column < w; ++column) {
                // Coverage goes to the top byte, the alpha of A8R8G8B8: 0x80 becomes 0x80FFFFFF.
                // The white leaves the tint to the vertex colour.
                out[column] = static_cast<uint32_t>(in[column]) << 24 | 0x00FFFFFFu;
            }
        }
        atlas_->UnlockRect(0);
    }
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

// Characters are Latin-1, whose codes are their Unicode code points.
const Glyph& FontObject::Load(unsigned char c) {
    Glyph& glyph = glyphs_[c];
    if (glyph.loaded) {
        return glyph;
    }
    // Set before the attempt, so a character that fails is not tried again; it keeps a zero size
    // and advance.
    glyph.loaded = true;
    FT_Face face = face_->Face();
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
        return glyph;
    }
    // FreeType reuses this slot for the next character it loads, so what is needed is copied out
    // before returning.
    const FT_GlyphSlot slot = face->glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // The advance is in 1/64 pixels: 640 >> 6 gives 10.
    glyph.advance = static_cast<int32_t>(slot->advance.x >> 6);
    // Place may have set the size before its lock failed, so the size is cleared to keep AddGlyph
    // off texels that were not written. The advance stays, and the text keeps its spacing.
    if (!Place(glyph, slot->bitmap)) {
        glyph.width = glyph.height = 0;
    }
    return glyph;
}

// Sums the same advances that the drawing loop steps by, so right-aligned and centred lines end
// where they were measured.
int32_t FontObject::Width(const std::string& line) {
    int32_t width = 0;
    for (const char c : line) {
        width += Load(static_cast<unsigned char>(c)).advance;
    }
    return width;
}

INT FontObject::DrawTextA(ID3DXSprite*, const char* text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR colour) {
    if (!text || !rect) {
        return 0;
    }
    const bool empty = rect->right <= rect->left || rect->bottom <= rect->top;
    // DT_CALCRECT may start from an empty rectangle, as it writes the right and bottom edges
    // itself.
    if (empty && !(format & (DT_CALCRECT | DT_NOCLIP))) {
        return 0;
    }
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    // CutLines calls Width back only when it breaks at words, and it returns at least one line, so
    // empty text still has the height of one line.
    const std::vector<std::string> lines =
        CutLines(text, length, format, rect->right - rect->left,
                 [this](const std::string& line) { return Width(line); });
    const int32_t lineHeight = LineHeight();
    const int32_t height = lineHeight * static_cast<int32_t>(lines.size());
    if (format & DT_CALCRECT) {
        int32_t widest = 0;
        for (const std::string& line : lines) {
            widest = std::max(widest, Width(line));
        }
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    // Text starts at the top unless a flag moves it, and DT_BOTTOM wins over DT_VCENTER. With top
    // 10, bottom 50 and a height of 16, centring gives (10 + 50 - 16) / 2 = 22.
    int32_t top = rect->top;
    if (format & DT_BOTTOM) {
        top = rect->bottom - height;
    } else if (format & DT_VCENTER) {
        top = (rect->top + rect->bottom - height) / 2;
    }
    std::vector<TextVertex> vertices;
    for (size_t n = 0; n < lines.size(); ++n) {
        const int32_t width = Width(lines[n]);
        int32_t pen = rect->left;
        if (format & DT_RIGHT) {
            pen = rect->right - width;
        } else if (format & DT_CENTER) {
            pen = (rect->left + rect->right - width) / 2;
        }
        const int32_t baseline = top + static_cast<int32_t>(n) * lineHeight + face_->Ascent();
        for (const char c : lines[n]) {
            const Glyph& g = Load(static_cast<unsigned char>(c));
            AddGlyph(g, pen, baseline, colour, (format & DT_NOCLIP) ? nullptr : rect, vertices);
            pen += g.advance;
        }
    }
    DrawTextQuads(device_, atlas_, vertices);
    return height;
}

// The glyph's quad with its pen at (pen, baseline), clipped when `clip` is
// given.
void FontObject::AddGlyph(const Glyph& g, int32_t pen, int32_t baseline, D3DCOLOR colour,
                          const RECT* clip, std::vector<TextVertex>& vertices) const {
    if (g.width <= 0 || g.height <= 0) {
        return;
    }
    const float texel = 1.0f / static_cast<float>(kAtlasSize);
    // Direct3D 9 has pixel centres at whole coordinates, so the quad moves by half a pixel to map
    // each texel onto exactly one pixel.
    const float x0 = static_cast<float>(pen + g.left) - 0.5f;
    const float y0 = static_cast<float>(baseline - g.top) - 0.5f;
    TextVertex a{x0,
                 y0,
                 0.0f,
                 1.0f,
                 colour,
                 static_cast<float>(g.x) * texel,
                 static_cast<float>(g.y) * texel};
    TextVertex b{x0 + static_cast<float>(g.width),
                 y0 + static_cast<float>(g.height),
                 0.0f,
                 1.0f,
                 colour,
                 static_cast<float>(g.x + g.width) * texel,
                 static_cast<float>(g.y + g.height) * texel};
    // Clipping moves the two corners and their texture coordinates together, so the other corners
    // are built only afterwards.
    if (clip && !ClipQuad(a, b, *clip)) {
        return;
    }
    const TextVertex corners[4] = {
        a, {b.x, a.y, 0.0f, 1.0f, colour, b.u, a.v}, {a.x, b.y, 0.0f, 1.0f, colour, a.u, b.v}, b};
    // Two triangles over top left, top right, bottom left and bottom right, six vertices a quad as
    // DrawTextQuads expects.
    for (const int k : {0, 1, 2, 1, 3, 2}) {
        vertices.push_back(corners[k]);
    }
}

BOOL FontObject::GetTextMetricsA(TEXTMETRICA* metrics) {
    if (!metrics) {
        return FALSE;
    }
    *metrics = TEXTMETRICA{};
    FT_Face face = face_->Face();
    metrics->tmAscent = face_->Ascent();
    metrics->tmDescent = face_->Descent();
    metrics->tmHeight = LineHeight();
    // The advance of 'x' serves as the average width; asking for it may rasterise the glyph.
    metrics->tmAveCharWidth = Load('x').advance;
    metrics->tmMaxCharWidth = static_cast<LONG>(face->size->metrics.max_advance >> 6);
    metrics->tmWeight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
    metrics->tmItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    metrics->tmFirstChar = 32;
    metrics->tmLastChar = 255;
    metrics->tmDefaultChar = '?';
    metrics->tmBreakChar = ' ';
    return TRUE;
}

HRESULT FontObject::PreloadCharacters(UINT first, UINT last) {
    // The test against the table size also ends the loop when `last` is huge.
    for (UINT c = first; c <= last && c < kCharacters; ++c) {
        Load(static_cast<unsigned char>(c));
    }
    return D3D_OK;
}

HRESULT FontObject::PreloadTextA(const char* text, INT count) {
    if (!text) {
        return D3DERR_INVALIDCALL;
    }
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    // A given count is an upper limit; a terminator before it ends the text.
    for (size_t i = 0; i < length && text[i]; ++i) {
        Load(static_cast<unsigned char>(text[i]));
    }
    return D3D_OK;
}

} // namespace
} // namespace plat::d3dx

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT,
                        BOOL italic, DWORD, DWORD, DWORD, DWORD, const char* faceName,
                        ID3DXFont** font) {
    if (!font) {
        return D3DERR_INVALIDCALL;
    }
    *font = nullptr;
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    // The sign of the height is dropped, so -20 and 20 both give 20 pixels, and 0 gives 16.
    const auto pixels = static_cast<uint32_t>(height == 0 ? 16 : (height < 0 ? -height : height));
    auto face =
        std::make_unique<plat::d3dx::FontFace>(faceName, weight, italic != FALSE, pixels, width);
    if (!face->Ready()) {
        return D3DXERR_INVALIDDATA;
    }
    IDirect3DTexture9* atlas = nullptr;
    const HRESULT made = device->CreateTexture(plat::d3dx::kAtlasSize, plat::d3dx::kAtlasSize, 1, 0,
                                               D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas, nullptr);
    if (FAILED(made)) {
        return made;
    }
    *font = new (std::nothrow) plat::d3dx::FontObject(device, std::move(face), atlas);
    if (!*font) {
        // No font object took over the atlas, so its reference is given back here.
        atlas->Release();
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
