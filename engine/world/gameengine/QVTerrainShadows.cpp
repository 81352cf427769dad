// Software terrain shadows: entities' triangles projected along the sun onto
// the ground and rasterised straight into the terrain's page textures, where
// a shadowed texel is its unshadowed texel at half brightness. Pages are
// locked lazily, once a pass; the static shadows are baked into each page's
// static copy, which the dynamic pass paints over.
#include "engine/core/QVEngine.h"
#include "engine/render/Rendering/QV_Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Quorvane {
namespace {

// A page index is its row times 16 plus its column, and texel coordinates wrap after 16 pages in
// both directions.
constexpr int32_t kPagesPerRow = 16;
// Longest run of texels written for one row; Rasterise also drops triangles taller than four times
// this, 8192 rows.
constexpr int32_t kMaxSpan = 2048;

// Casting a double outside the int32 range is undefined, so values are clamped first. The negated
// comparison also catches NaN, which fails every ordering test and so comes out as the minimum.
int32_t Saturate(double v) {
    if (!(v > std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return v < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(v)
                                                   : std::numeric_limits<int32_t>::max();
}

// The % operator keeps the sign of the dividend, so a negative remainder is lifted by one size: -1
// with size 4096 gives 4095. The size must not be zero.
int32_t Wrap(long value, int32_t size) {
    const long m = value % size;
    return static_cast<int32_t>(m < 0 ? m + size : m);
}

// Copies the top bits of each channel into its empty low bits so that full stays full: 31 becomes
// 248 | 7 = 255, and 0 stays 0.
uint32_t To32(uint16_t t) {
    const uint32_t r = (t >> 11) & 31;
    const uint32_t g = (t >> 5) & 63;
    const uint32_t b = t & 31;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Keeps the top bits of each channel, which undoes To32 exactly; a texel written to a 32-bit page
// reads back unchanged.
uint16_t To565(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 19) & 31) << 11 | ((argb >> 10) & 63) << 5 |
                                 ((argb >> 3) & 31));
}

int32_t TexelBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 4;
    }
}

// The page must be locked. Its pitch is held in texels, hence the factor texelBytes to reach the
// row's first byte.
void PutTexel(TerrainPage& page, int32_t x, int32_t y, uint16_t texel) {
    auto* row = reinterpret_cast<uint8_t*>(page.texels) +
                static_cast<size_t>(y) * static_cast<size_t>(page.pitch) * page.texelBytes;
    if (page.texelBytes == 2) {
        std::memcpy(row + x * 2, &texel, 2);
    } else {
        const uint32_t argb = To32(texel);
        std::memcpy(row + x * 4, &argb, 4);
    }
}

uint16_t GetTexel(const TerrainPage& page, int32_t x, int32_t y) {
    const auto* row = reinterpret_cast<const uint8_t*>(page.texels) +
                      static_cast<size_t>(y) * static_cast<size_t>(page.pitch) * page.texelBytes;
    if (page.texelBytes == 2) {
        uint16_t t = 0;
        std::memcpy(&t, row + x * 2, 2);
        return t;
    }
    uint32_t argb = 0;
    std::memcpy(&argb, row + x * 4, 4);
    return To565(argb);
}

// Takes u and v in 16.16 mask texels and repeats the mask beyond its edges: u = -1 shifts to texel
// -1, which wraps to width - 1. A texel counts as set when one of its bytes is non-zero, whatever
// its format.
bool MaskSet(const ShadowMask& mask, long u, long v) {
    const int32_t x = Wrap(u >> 16, mask.width);
    const int32_t y = Wrap(v >> 16, mask.height);
    const uint8_t* texel = mask.bits + static_cast<size_t>(y) * mask.pitch + x * mask.texelBytes;
    for (int32_t i = 0; i < mask.texelBytes; ++i) {
        if (texel[i]) {
            return true;
        }
    }
    return false;
}

// One edge of a triangle walked down its rows in 16.16 fixed point; x is
// taken times 65535, which keeps a corner on a texel edge inside it.
struct Edge {
    int64_t x = 0, dx = 0, u = 0, du = 0, v = 0, dv = 0;
    Edge(const QV_VERTEX_DATA& a, const QV_VERTEX_DATA& b, int32_t rows) {
        const auto fixed = [](float f, double one) {
            return static_cast<int64_t>(Saturate(f * one));
        };
        x = fixed(a.screenX, 65535.0);
        u = fixed(a.u, 65536.0);
        v = fixed(a.v, 65536.0);
        // An edge within a single row has a row count of 0; the floor of 1 keeps the divisions
        // below defined.
        const int64_t n = std::max(rows, 1);
        dx = (fixed(b.screenX, 65535.0) - x) / n;
        du = (fixed(b.u, 65536.0) - u) / n;
        dv = (fixed(b.v, 65536.0) - v) / n;
    }
    void Step() {
        x += dx;
        u += du;
        v += dv;
    }
};

int32_t Row(const QV_VERTEX_DATA* d) {
    return Saturate(std::floor(d->screenY));
}

bool Finite(const QV_VERTEX_DATA* d) {
    return std::isfinite(d->screenX) && std::isfinite(d->screenY) && std::isfinite(d->u) &&
           std::isfinite(d->v);
}

// Sorts the corners by row and walks them; `span` receives the left and right
// edge of each row, the long edge first.
template <class Span>
void Rasterise(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c, Span span) {
    // Has to come before the sort and the fixed-point conversion, since one infinite or NaN corner
    // would turn into an extreme row or slope.
    if (!Finite(a) || !Finite(b) || !Finite(c)) {
        return;
    }
    QV_VERTEX_DATA* v[3] = {a, b, c};
    std::sort(v, v + 3,
              [](const QV_VERTEX_DATA* p, const QV_VERTEX_DATA* q) { return Row(p) < Row(q); });
    const int32_t top = Row(v[0]);
    const int32_t mid = Row(v[1]);
    const int32_t bottom = Row(v[2]);
    // A triangle within one row covers nothing. The difference is taken in 64 bits because Row may
    // return either int32 limit, and their distance would overflow 32 bits.
    if (top == bottom || static_cast<int64_t>(bottom) - top > 4 * kMaxSpan) {
        return;
    }
    Edge longEdge(*v[0], *v[2], bottom - top);
    Edge upper(*v[0], *v[1], mid - top);
    // Rows run from top up to but not including mid, then from mid up to but not including bottom.
    // The long edge is stepped through both loops without a restart, so its row count must be the
    // full height.
    for (int32_t y = top; y < mid; ++y, longEdge.Step(), upper.Step()) {
        span(longEdge, upper, y);
    }
    Edge lower(*v[1], *v[2], bottom - mid);
    for (int32_t y = mid; y < bottom; ++y, longEdge.Step(), lower.Step()) {
        span(longEdge, lower, y);
    }
}

} // namespace

void QVGameEngine::InitializeShadows() {
    if (projectSettings.settings.skipShadowPages) {
        return;
    }
    if (!pageTextures[1] || !pageTextures[1]->texture) {
        QV.FatalError("Terrain tile is NULL", "InitializeShadows");
        return;
    }
    // The lowest bit of each 5-6-5 channel is clear here. Halved in ShadeTexel this becomes
    // 0x7BEF, the mask that stops a channel's low bit from sliding into its neighbour.
    shadowColour = 0xF7DE;
    for (TerrainPage& page : terrainPages) {
        page.staticShadow = 0;
        page.dynamicShadow = 0;
    }
}

// Cheap to call for each texel, as a page already locked returns at once. The first lock of a pass
// refills the whole texture from its source, which wipes the shadows of the pass before.
void QVGameEngine::LockTerrainPage(long index) {
    if (index < 0 || index >= terrainPageCount) {
        return;
    }
    TerrainPage& page = terrainPages[index];
    const uint16_t* source = shadowPagesLocked ? page.staticTexels : page.baseTexels;
    if (page.locked || !page.texture || !page.texture->texture || !source) {
        return;
    }
    D3DSURFACE_DESC desc{};
    page.texture->texture->GetLevelDesc(0, &desc);
    int32_t pitch = 0;
    page.texels = static_cast<uint16_t*>(page.texture->Lock(&pitch));
    if (!page.texels) {
        return;
    }
    page.texelBytes = TexelBytes(desc.Format);
    // Lock reports the pitch in bytes; PutTexel and GetTexel expect texels.
    page.pitch = pitch / page.texelBytes;
    page.locked = 1;
    const int32_t p = terrainPageSize;
    // The texture may be smaller than a terrain page, so the copy stops at its edge while the
    // source is still stepped by the full page size.
    const int32_t w = std::min<int32_t>(p, static_cast<int32_t>(desc.Width));
    const int32_t h = std::min<int32_t>(p, static_cast<int32_t>(desc.Height));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            PutTexel(page, x, y, source[y * p + x]);
        }
    }
}

void QVGameEngine::UnlockAllTexturePages() {
    for (int32_t k = 0; k < terrainPageCount; ++k) {
        TerrainPage& page = terrainPages[k];
        if (page.locked) {
            page.texture->Unlock();
            // Clearing the flag is what makes the next pass lock and refill the page; the texel
            // pointer is no longer valid after Unlock.
            page.locked = 0;
            page.texels = nullptr;
        }
    }
}

// Reads the unshadowed texel instead of the one on the page, so overlapping triangles do not
// darken a spot twice. White, 0xFFFF, becomes 0x7FFF & 0x7BEF = 0x7BEF.
void QVGameEngine::ShadeTexel(TerrainPage& page, int32_t x, int32_t y) {
    const uint16_t base = page.baseTexels[y * terrainPageSize + x];
    PutTexel(page, x, y, static_cast<uint16_t>((base >> 1) & (shadowColour >> 1)));
}

// Reads back through GetTexel, so it must run while the page is still locked.
void QVGameEngine::SaveStaticCopy(TerrainPage& page) {
    const int32_t p = terrainPageSize;
    D3DSURFACE_DESC desc{};
    page.texture->texture->GetLevelDesc(0, &desc);
    const int32_t w = std::min<int32_t>(p, static_cast<int32_t>(desc.Width));
    const int32_t h = std::min<int32_t>(p, static_cast<int32_t>(desc.Height));
    for (int32_t y = 0; page.staticTexels && y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            page.staticTexels[y * p + x] = GetTexel(page, x, y);
        }
    }
}

void QVGameEngine::Shadow_Line(long x0, long x1, long row) {
    const ShadowMask none;
    Shadow_LineX(x0, x1, 0, 0, 0, 0, row, none);
}

void QVGameEngine::Shadow_LineX(long x0, long x1, long u, long v, long du, long dv, long row,
                                const ShadowMask& mask) {
    const int32_t p = terrainPageSize;
    if (p <= 0) {
        return;
    }
    const int32_t size = kPagesPerRow * p;
    // Both ends are covered, so x0 equal to x1 still shades one texel.
    const long count = std::min<long>(std::labs(x1 - x0) + 1, kMaxSpan);
    int32_t x = Wrap(std::min(x0, x1), size);
    const int32_t y = Wrap(row, size);
    // u and v advance in the loop header, so a texel skipped by the mask still moves the mask
    // along.
    for (long i = 0; i < count; ++i, x = (x + 1) % size, u += du, v += dv) {
        if (mask.bits && !MaskSet(mask, u, v)) {
            continue;
        }
        // With pages of 256 texels, x = 300 and y = 520 give index 2 * 16 + 1 = 33 and texel (44,
        // 8) on that page.
        const long index = static_cast<long>(y / p) * kPagesPerRow + x / p;
        LockTerrainPage(index);
        // The lock may have been refused, for a page past the count or one without a texture, and
        // such texels are passed over.
        if (index < terrainPageCount && terrainPages[index].locked) {
            ShadeTexel(terrainPages[index], x % p, y % p);
        }
    }
}

void QVGameEngine::DrawShadowTri(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c) {
    Rasterise(a, b, c, [this](const Edge& e0, const Edge& e1, int32_t y) {
        Shadow_Line(static_cast<long>(std::min(e0.x, e1.x) >> 16),
                    static_cast<long>(std::max(e0.x, e1.x) >> 16), y);
    });
}

void QVGameEngine::DrawShadowTriX(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c,
                                  const ShadowMask& mask) {
    if (!mask.bits || mask.width <= 0 || mask.height <= 0) {
        DrawShadowTri(a, b, c);
        return;
    }
    // Mask coordinates in mask texels.
    QV_VERTEX_DATA corners[3] = {*a, *b, *c};
    // Scales local copies, which leaves the caller's vertices as they were for further use.
    for (QV_VERTEX_DATA& d : corners) {
        d.u *= static_cast<float>(mask.width);
        d.v *= static_cast<float>(mask.height);
    }
    Rasterise(&corners[0], &corners[1], &corners[2],
              [this, &mask](const Edge& e0, const Edge& e1, int32_t y) {
                  // Shadow_LineX starts at the smaller x, so the mask coordinates must start from
                  // the edge on that side, whichever of the two it is in this row.
                  const Edge& left = e0.x <= e1.x ? e0 : e1;
                  const Edge& right = e0.x <= e1.x ? e1 : e0;
                  // At least one, as both edges can fall in the same texel and the steps are
                  // divided by this.
                  const int64_t texels = std::max<int64_t>((right.x >> 16) - (left.x >> 16), 1);
                  Shadow_LineX(static_cast<long>(left.x >> 16), static_cast<long>(right.x >> 16),
                               static_cast<long>(left.u), static_cast<long>(left.v),
                               static_cast<long>((right.u - left.u) / texels),
                               static_cast<long>((right.v - left.v) / texels), y, mask);
              });
}

} // namespace Quorvane
