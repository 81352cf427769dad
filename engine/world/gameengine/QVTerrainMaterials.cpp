// The terrain's colour map cut into pages: one texture and material per page,
// and per page the texel copies the software shadows paint from.
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quorvane {
namespace {

// Larger pages would overflow the page buffers' sizes.
constexpr int32_t kMaxPageSize = 4096;

// Keeps the top 5, 6 and 5 bits of red, green and blue and never reads a fourth byte. For example
// 255, 128, 64 becomes 31, 32, 8, packed as 0xFC08.
uint16_t ToRgb565(const uint8_t* rgba) {
    return static_cast<uint16_t>((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | rgba[2] >> 3);
}

// Reorders the packed value into the byte order ToRgb565 reads and drops alpha, so 0xFFFF8040 also
// gives 0xFC08. Three bytes are enough because alpha is not looked at.
uint16_t Argb32ToRgb565(uint32_t argb) {
    const uint8_t rgba[3] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb)};
    return ToRgb565(rgba);
}

// The page's block of the image; each row's last texel and the last row come
// from the next page to the right and below, so that neighbours share edges.
uint8_t* CutPage(const uint8_t* image, int32_t width, int32_t column, int32_t row, int32_t p,
                 int32_t columns, int32_t rows) {
    // The product is computed in int. At the largest page size of 4096 it is 67,108,864 bytes,
    // which still fits.
    auto* block = static_cast<uint8_t*>(QV.malloc(p * p * 4));
    if (!block) {
        return nullptr;
    }
    for (int32_t y = 0; y < p; ++y) {
        // With p = 256, the last line of page row 0 reads image row 256, the first row of the page
        // below, instead of 255. The bottom page has no neighbour and keeps its own last row, so
        // reads stay inside the image. Columns work the same way.
        const int32_t sy = row * p + y + (y == p - 1 && row + 1 < rows ? 1 : 0);
        for (int32_t x = 0; x < p; ++x) {
            const int32_t sx = column * p + x + (x == p - 1 && column + 1 < columns ? 1 : 0);
            std::memcpy(block + (static_cast<size_t>(y) * p + x) * 4,
                        image + (static_cast<size_t>(sy) * width + sx) * 4, 4);
        }
    }
    return block;
}

// The texture's texels as RGB565 into both copies; false when it cannot be
// locked.
bool CopyPageTexels(QVTexture* texture, TerrainPage& page, int32_t p) {
    if (!texture || !texture->texture) {
        return false;
    }
    D3DSURFACE_DESC desc{};
    texture->texture->GetLevelDesc(0, &desc);
    int32_t pitch = 0;
    const auto* bits = static_cast<const uint8_t*>(texture->Lock(&pitch));
    if (!bits) {
        return false;
    }
    // Limits the copy to what both the page and the texture hold, in case the texture's size
    // differs from the one asked for.
    const int32_t w = std::min<int32_t>(p, static_cast<int32_t>(desc.Width));
    // Other 16-bit formats are taken as they are.
    const bool sixteen = desc.Format == D3DFMT_R5G6B5 || pitch < w * 4;
    const int32_t h = std::min<int32_t>(p, static_cast<int32_t>(desc.Height));
    for (int32_t y = 0; y < h; ++y) {
        // Rows are stepped by the pitch from the lock, which may be larger than the texels of a
        // row take up.
        const uint8_t* line = bits + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < w; ++x) {
            uint16_t texel = 0;
            if (sixteen) {
                std::memcpy(&texel, line + x * 2, 2);
            } else {
                uint32_t argb = 0;
                std::memcpy(&argb, line + x * 4, 4);
                texel = Argb32ToRgb565(argb);
            }
            // The copies are indexed with the page size p, whatever the texture's width or pitch.
            // Both start out equal, so a page without static shadows already has a valid static
            // copy.
            page.baseTexels[y * p + x] = texel;
            page.staticTexels[y * p + x] = texel;
        }
    }
    texture->Unlock();
    return true;
}

} // namespace

// Builds the pages from terrain.jpg in one go: slot 0 of the terrain gets an empty material, page
// k goes to slot k + 1, and the shadows are set up last. The terrain and terrainPageSize must be
// in place beforehand. A failure part way returns early and leaves the pages built so far; their
// texel copies are released by the next FreeTerrainPages.
void QVGameEngine::InitializeTerrainMaterials() {
    const int32_t p = terrainPageSize;
    if (!terrain || p <= 0 || p > kMaxPageSize) {
        QV.LogMessage(QV_LOG_ERROR, "Terrain pages need a terrain and a page size of 1 to %d",
                      kMaxPageSize);
        return;
    }
    auto* none = static_cast<QVMaterial*>(QV.CreateResource("NULL", QV_RESOURCE_MATERIAL));
    if (none) {
        none->SetRenderMethod(0);
    }
    terrain->SetMaterial(0, none);
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* image = QVImage::LoadJPG("terrain.jpg", &width, &height);
    if (!image) {
        QV.FatalError("Cannot open terrain.jpg", "terrain.jpg");
        return;
    }
    // Whole pages only: an image 1000 texels wide with p = 256 gives 3 columns, and the remaining
    // 232 texels are not used.
    const int32_t columns = width / p;
    const int32_t rows = height / p;
    // The cap keeps k inside terrainPages, which has 256 entries, a 16 by 16 grid.
    terrainPageCount = std::min(columns * rows, kTerrainPages);
    const bool copies = projectSettings.settings.skipShadowPages == 0;
    // Releases the copies of an earlier run before the loop overwrites their pointers.
    FreeTerrainPages();
    for (int32_t k = 0; k < terrainPageCount; ++k) {
        TerrainPage& page = terrainPages[k];
        if (copies) {
            page.baseTexels = static_cast<uint16_t*>(QV.malloc(p * p * 2));
            page.staticTexels = static_cast<uint16_t*>(QV.malloc(p * p * 2));
        }
        // Pages are numbered row by row: with 16 columns, page 17 is column 1 of row 1.
        uint8_t* block = CutPage(image, width, k % columns, k / columns, p, columns, rows);
        if (!block || (copies && (!page.baseTexels || !page.staticTexels))) {
            QV.free(block);
            QV.free(image);
            QV.FatalError("Cannot allocate page data", "InitializeTerrainMaterials");
            return;
        }
        char name[32];
        // Numbering starts one below the page index, so page 0 is tile-1 and page 1 is tile0. The
        // texture and the material share the name.
        std::snprintf(name, sizeof(name), "tile%i", k - 1);
        QVTexture* texture = QV.AddTexture32(name, block, p, p);
        if (copies && !CopyPageTexels(texture, page, p)) {
            QV.free(image);
            QV.FatalError("Cannot lock terrain page", name);
            return;
        }
        auto* material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
        if (material) {
            material->SetTexture(0, texture);
            UpdateMaterial(material);
        }
        page.texture = texture;
        pageTextures[k + 1] = texture;
        terrain->SetMaterial(k + 1, material);
    }
    QV.free(image);
    // Has to come after the loop, because it checks pageTextures[1], the texture of page 0.
    InitializeShadows();
}

// Resets everything except texture slot 0, which the caller sets, so it can be run again on a
// page's material.
void QVGameEngine::UpdateMaterial(QVMaterial* material) {
    if (!material) {
        return;
    }
    material->SetColor(255.0f, 255.0f, 255.0f);
    material->SetAlpha(255);
    material->SetSpecular(0.0f, 0.0f, 0.0f, 0.0f);
    material->SetTexture(1, pageSecondTexture);
    // The whole flags value is compared with 1, so a terrain with further bits set gets 112, as
    // does a missing terrain.
    material->SetRenderMethod(terrain && terrain->flags == 1 ? 8 : 112);
}

// Walks all the slots rather than terrainPageCount, so it also catches pages from an earlier,
// larger map. The null pointers matter: LockTerrainPage takes a null baseTexels as a page without
// copies. Textures are left alone.
void QVGameEngine::FreeTerrainPages() {
    for (TerrainPage& page : terrainPages) {
        QV.free(page.baseTexels);
        QV.free(page.staticTexels);
        page.baseTexels = nullptr;
        page.staticTexels = nullptr;
    }
}

} // namespace Quorvane
