// The terrain's colour pages under the software shadows: locked once per
// pass with the texels the pass paints over restored, texel spans halved
// from the unshadowed texels, and per pass the entities that cast and the
// pages whose shadows stay or go. Static shadows are baked once per level
// and kept as each page's static copy; dynamic shadows are painted over
// that copy on request.
#include "engine/core/QVEngine.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/world/gameengine/QVShadowTexels.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {

using namespace shadowtexels;

// Paints shadows into the terrain's colour pages on the CPU. A pass sets shadowPagesLocked to
// choose the texels it starts from, walks the entities, and ShadowSpan locks each page the first
// time a span touches it. A page that is locked when the walk ends therefore counts as painted,
// which SettlePages relies on to restore abandoned pages, update the marks and unlock everything.
// The static pass must run before the dynamic one, since its result is what the dynamic pass
// restores. This setup clears both marks and sets the halving mask, and needs the page textures to
// exist.
void QVGameEngine::InitializeShadows() {
    if (projectSettings.settings.skipShadowPages) {
        return;
    }
    if (!pageTextures[1] || !pageTextures[1]->texture) {
        QV.FatalError("Terrain tile is NULL", "InitializeShadows");
        return;
    }
    shadowColour = 0xF7DE;
    for (TerrainPage& page : terrainPages) {
        page.staticShadow = 0;
        page.dynamicShadow = 0;
    }
}

// Returns the side of the whole shadow texture in texels, or 0 when shadows cannot be drawn, which
// callers use as their test. A sun with no height, or one whose slopes are not finite, gives 0
// because projection divides by sun.y. The pages are taken as a square grid: 256 pages of 256
// texels give 16 * 256 = 4096.
int32_t QVGameEngine::ShadowTextureSize() const {
    const D3DXVECTOR3& sun = sunDirection;
    if (projectSettings.settings.skipShadowPages || !terrain || terrain->gridWidth <= 0 ||
        terrain->cellSize <= 0 || terrainPageCount <= 0 || terrainPageSize <= 0 || sun.y == 0.0f ||
        !std::isfinite(sun.x / sun.y) || !std::isfinite(sun.z / sun.y)) {
        return 0;
    }
    const auto columns = static_cast<int32_t>(std::sqrt(static_cast<double>(terrainPageCount)));
    return columns * terrainPageSize;
}

void QVGameEngine::LockTerrainPage(long index) {
    if (index < 0 || index >= terrainPageCount) {
        return;
    }
    TerrainPage& page = terrainPages[index];
    // An already locked page is left as it is. Restoring its texels a second time would wipe out
    // the shadows painted earlier in the same pass.
    if (page.locked || !page.baseTexels || !page.texture || !page.texture->texture) {
        return;
    }
    const int32_t p = terrainPageSize;
    D3DSURFACE_DESC desc{};
    page.texture->texture->GetLevelDesc(0, &desc);
    const int32_t bytes = TexelBytes(desc.Format);
    // TexelBytes gives 0 for formats the painter cannot write, and a texture smaller than the page
    // would be overrun by the loops below. In both cases the page stays unlocked and callers skip
    // it.
    if (!bytes || static_cast<int32_t>(desc.Width) < p || static_cast<int32_t>(desc.Height) < p) {
        return;
    }
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(page.texture->Lock(&pitch));
    if (!bits || pitch < p * bytes) {
        if (bits) {
            page.texture->Unlock();
        }
        return;
    }
    page.wide = bytes == 4 ? 1 : 0;
    // Turned from bytes into texels so that rows can be indexed directly: 1024 bytes at 4 bytes a
    // texel is 256.
    page.pitch = pitch / bytes;
    page.texels = reinterpret_cast<uint16_t*>(bits);
    page.locked = 1;
    // The static pass starts from the bare ground, the dynamic pass from the ground with static
    // shadows. The full page is rewritten, which removes what the previous pass painted.
    const uint16_t* source = shadowPagesLocked ? page.staticTexels : page.baseTexels;
    for (int32_t y = 0; y < p; ++y) {
        for (int32_t x = 0; x < p; ++x) {
            const uint16_t texel = source[y * p + x];
            if (page.wide) {
                reinterpret_cast<uint32_t*>(page.texels)[y * page.pitch + x] = Rgb565ToArgb(texel);
            } else {
                page.texels[y * page.pitch + x] = texel;
            }
        }
    }
}

void QVGameEngine::UnlockAllTexturePages() {
    for (int32_t k = 0; k < terrainPageCount; ++k) {
        TerrainPage& page = terrainPages[k];
        if (page.locked) {
            page.texture->Unlock();
            page.locked = 0;
            // The pointer is only valid during the lock, so it is dropped along with the locked
            // mark.
            page.texels = nullptr;
        }
    }
}

// A null coverage means every texel of the span is painted.
void QVGameEngine::Shadow_Line(long x0, long x1, long row) {
    ShadowSpan(x0, x1, row, nullptr);
}

// Darkens texels x0 to x1, both included, on one row. Coordinates wrap at the texture's edges, so
// a shadow leaving on one side comes back on the other; row -1 of 4096 is row 4095. Coverage, when
// given, holds one byte per texel counted from x0, and zero leaves that texel alone.
void QVGameEngine::ShadowSpan(long x0, long x1, long row, const uint8_t* coverage) {
    const int32_t size = ShadowTextureSize();
    if (size <= 0 || x1 < x0) {
        return;
    }
    const int32_t p = terrainPageSize;
    const int32_t columns = size / p;
    const int32_t y = WrapTexel(row, size);
    int32_t x = WrapTexel(x0, size);
    // A span longer than the texture is cut to one full turn, so no column is visited twice.
    const long count = std::min<long>(x1 - x0 + 1, size);
    // 0xF7DE halves to 0x7BEF, which clears the top bit of each colour field, where the shift in
    // the loop would carry in a bit from the neighbouring field.
    const auto mask = static_cast<uint16_t>(shadowColour >> 1);
    for (long i = 0; i < count; ++i, x = x + 1 == size ? 0 : x + 1) {
        if (coverage && !coverage[i]) {
            continue;
        }
        // With 16 columns of 256 texels, x = 300 and y = 600 fall on page 2 * 16 + 1 = 33, at
        // texel 44, 88.
        const int32_t index = (y / p) * columns + x / p;
        LockTerrainPage(index);
        TerrainPage& page = terrainPages[index];
        if (!page.locked) {
            continue;
        }
        const int32_t px = x % p;
        const int32_t py = y % p;
        // Halves the unshadowed texel rather than the one on the page, so overlapping shadows do
        // not get darker with every triangle. White, 0xFFFF, becomes 0x7BEF.
        const auto texel = static_cast<uint16_t>((page.baseTexels[py * p + px] >> 1) & mask);
        if (page.wide) {
            reinterpret_cast<uint32_t*>(page.texels)[py * page.pitch + px] = Rgb565ToArgb(texel);
        } else {
            page.texels[py * page.pitch + px] = texel;
        }
    }
}

void QVGameEngine::DrawEntityListShadows(bool dynamic) {
    for (QVGameEntity* entity : GameEntities()) {
        const bool selected = (entity->flags & QV_GE_SELECTED) != 0;
        if (entity->visibility & 0x4) {
            continue;
        }
        // Selected entities are kept out of the static bake and cast in the dynamic pass instead,
        // even without the dynamic flag. Bit 0x20 turns off that extra rule only; an entity with
        // the dynamic flag still casts.
        const bool casts = dynamic ? (entity->flags & QV_GE_SHADOW_DYNAMIC) ||
                                         (selected && !(entity->flags & 0x20))
                                   : (entity->flags & QV_GE_SHADOW_STATIC) && !selected;
        if (!casts) {
            continue;
        }
        // Levels are tested first, so the range check below does not apply to them.
        if (QVBspEntity* level = entity->BspLevel()) {
            DrawBSPEntityShadow(level);
        } else if (dynamic && !(entity->flags & QV_GE_IN_RANGE)) {
            continue;
        } else if (QVCharacterEntity* character = entity->characterEntity) {
            if (dynamic) {
                character->Animate(0.0f);
            }
            DrawEntityShadow(character->MeshEntity(0));
        } else {
            DrawEntityShadow(entity->sceneEntity);
        }
    }
}

// Pages painted in this pass keep the pass's mark; pages the pass left get
// back the texels under it.
void QVGameEngine::SettlePages(bool dynamic) {
    const int32_t p = terrainPageSize;
    for (int32_t k = 0; k < terrainPageCount; ++k) {
        TerrainPage& page = terrainPages[k];
        int32_t& mark = dynamic ? page.dynamicShadow : page.staticShadow;
        // Read before the lock below, which would otherwise make a page that is merely being
        // restored look painted.
        const bool painted = page.locked != 0;
        if (!painted && mark) {
            LockTerrainPage(k);
        }
        // Only the static pass writes the static copy, and it does so for restored pages as well,
        // so an old shadow disappears from the copy too. The dynamic pass leaves the copy alone,
        // as its next run starts from it.
        if (!dynamic && page.locked) {
            for (int32_t y = 0; y < p; ++y) {
                for (int32_t x = 0; x < p; ++x) {
                    page.staticTexels[y * p + x] =
                        page.wide ? ArgbToRgb565(reinterpret_cast<const uint32_t*>(
                                        page.texels)[y * page.pitch + x])
                                  : page.texels[y * page.pitch + x];
                }
            }
        }
        mark = painted ? 1 : 0;
    }
    UnlockAllTexturePages();
}

void QVGameEngine::DrawAllStaticShadows() {
    if (ShadowTextureSize() <= 0) {
        return;
    }
    shadowPagesLocked = 0;
    DrawEntityListShadows(false);
    SettlePages(false);
}

void QVGameEngine::DrawDynamicShadows() {
    if (!outdoorMode || ShadowTextureSize() <= 0) {
        return;
    }
    shadowPagesLocked = 1;
    DrawEntityListShadows(true);
    SettlePages(true);
}

} // namespace Quorvane
