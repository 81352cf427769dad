// Software shadows: entity triangles projected along the sun direction onto
// the ground plane and rasterised straight into the terrain's colour pages,
// each covered texel taking half its unshadowed colour. Static shadows are
// baked once per level and kept as each page's static copy; dynamic shadows
// are painted over that copy on request.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace Quorvane {
namespace {

constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

// A projected corner: its texel position in the pages' texture and its
// position in the face's mask texture.
struct ShadowPoint {
    float u = 0.0f;
    float v = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
};

// Which texels of a face material's texture let no light through.
struct ShadowMask {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> covered;
};

// World points to texels: along the sun onto the plane y = 0, scaled to the
// pages' texture.
struct ShadowProjection {
    float scale = 0.0f;
    float slopeX = 0.0f;
    float slopeZ = 0.0f;

    ShadowPoint Project(const D3DXVECTOR3& p) const {
        return {scale * (p.x - p.y * slopeX), scale * (p.z - p.y * slopeZ), 0.0f, 0.0f};
    }
};

bool MaskedMethod(int32_t method) {
    return method == 1 || method == 4 || method == 16;
}

uint32_t Rgb565ToArgb(uint16_t texel) {
    const uint32_t r = (texel >> 11) & 0x1F;
    const uint32_t g = (texel >> 5) & 0x3F;
    const uint32_t b = texel & 0x1F;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

uint16_t ArgbToRgb565(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 19) & 0x1F) << 11 | ((argb >> 10) & 0x3F) << 5 |
                                 ((argb >> 3) & 0x1F));
}

int32_t WrapTexel(long value, int32_t size) {
    const long wrapped = value % size;
    return static_cast<int32_t>(wrapped < 0 ? wrapped + size : wrapped);
}

ShadowMask LoadMask(QVTexture* texture) {
    ShadowMask mask;
    if (!texture || !texture->texture) {
        return mask;
    }
    D3DSURFACE_DESC desc{};
    texture->texture->GetLevelDesc(0, &desc);
    int32_t pitch = 0;
    const auto* bits = static_cast<const uint8_t*>(texture->Lock(&pitch));
    if (!bits) {
        return mask;
    }
    mask.width = static_cast<int32_t>(desc.Width);
    mask.height = static_cast<int32_t>(desc.Height);
    const bool wide = pitch >= mask.width * 4 && desc.Format != D3DFMT_R5G6B5;
    mask.covered.resize(static_cast<size_t>(mask.width) * mask.height);
    for (int32_t y = 0; y < mask.height; ++y) {
        const uint8_t* line = bits + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < mask.width; ++x) {
            // A 32-bit texel lets light through where its alpha is 0.
            const bool set = wide ? line[x * 4 + 3] != 0 : (line[x * 2] | line[x * 2 + 1]) != 0;
            mask.covered[static_cast<size_t>(y) * mask.width + x] = set ? 1 : 0;
        }
    }
    texture->Unlock();
    return mask;
}

// Far beyond any terrain texture: corners past it come from a sun almost level
// or a broken transform and are not drawn.
constexpr float kFarthestTexel = 1e7f;

bool Drawable(const ShadowPoint& p) {
    return std::fabs(p.u) < kFarthestTexel && std::fabs(p.v) < kFarthestTexel;
}

// Walks the rows of a triangle, calling span(row, left, right) with the
// two edge points of every row from the top row to the last one before the
// bottom; a triangle on one row has none.
template <class Span> void RasterTriangle(ShadowPoint a, ShadowPoint b, ShadowPoint c, Span span) {
    if (!Drawable(a) || !Drawable(b) || !Drawable(c)) {
        return;
    }
    if (b.v < a.v) {
        std::swap(a, b);
    }
    if (c.v < a.v) {
        std::swap(a, c);
    }
    if (c.v < b.v) {
        std::swap(b, c);
    }
    const long top = std::lround(std::floor(a.v));
    const long middle = std::lround(std::floor(b.v));
    const long bottom = std::lround(std::floor(c.v));
    if (top == bottom) {
        return;
    }
    const auto along = [](const ShadowPoint& from, const ShadowPoint& to, long row) {
        const float rows = std::floor(to.v) - std::floor(from.v);
        const float f = rows > 0.0f ? (static_cast<float>(row) - std::floor(from.v)) / rows : 0.0f;
        return ShadowPoint{from.u + (to.u - from.u) * f, static_cast<float>(row),
                           from.s + (to.s - from.s) * f, from.t + (to.t - from.t) * f};
    };
    for (long row = top; row < bottom; ++row) {
        const ShadowPoint longEdge = along(a, c, row);
        const ShadowPoint shortEdge = row < middle ? along(a, b, row) : along(b, c, row);
        if (longEdge.u <= shortEdge.u) {
            span(row, longEdge, shortEdge);
        } else {
            span(row, shortEdge, longEdge);
        }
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
    shadowColour = 0xF7DE;
    for (TerrainPage& page : terrainPages) {
        page.staticShadow = 0;
        page.dynamicShadow = 0;
    }
}

int32_t QVGameEngine::ShadowTextureSize() const {
    const D3DXVECTOR3& sun = sunDirection;
    if (projectSettings.settings.skipShadowPages || !terrain || terrainPageCount <= 0 ||
        terrainPageSize <= 0 || sun.y == 0.0f || !std::isfinite(sun.x / sun.y) ||
        !std::isfinite(sun.z / sun.y)) {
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
    if (page.locked || !page.baseTexels || !page.texture || !page.texture->texture) {
        return;
    }
    const int32_t p = terrainPageSize;
    D3DSURFACE_DESC desc{};
    page.texture->texture->GetLevelDesc(0, &desc);
    if (static_cast<int32_t>(desc.Width) < p || static_cast<int32_t>(desc.Height) < p) {
        return;
    }
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(page.texture->Lock(&pitch));
    if (!bits) {
        return;
    }
    page.wide = pitch >= p * 4 && desc.Format != D3DFMT_R5G6B5;
    page.pitch = pitch / (page.wide ? 4 : 2);
    page.texels = reinterpret_cast<uint16_t*>(bits);
    page.locked = 1;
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
            page.texels = nullptr;
        }
    }
}

void QVGameEngine::Shadow_Line(long x0, long x1, long row) {
    ShadowSpan(x0, x1, row, nullptr);
}

void QVGameEngine::ShadowSpan(long x0, long x1, long row, const uint8_t* coverage) {
    const int32_t size = ShadowTextureSize();
    if (size <= 0 || x1 < x0) {
        return;
    }
    const int32_t p = terrainPageSize;
    const int32_t columns = size / p;
    const int32_t y = WrapTexel(row, size);
    int32_t x = WrapTexel(x0, size);
    const long count = std::min<long>(x1 - x0 + 1, size);
    const auto mask = static_cast<uint16_t>(shadowColour >> 1);
    for (long i = 0; i < count; ++i, x = x + 1 == size ? 0 : x + 1) {
        if (coverage && !coverage[i]) {
            continue;
        }
        const int32_t index = (y / p) * columns + x / p;
        LockTerrainPage(index);
        TerrainPage& page = terrainPages[index];
        if (!page.locked) {
            continue;
        }
        const int32_t px = x % p;
        const int32_t py = y % p;
        const auto texel = static_cast<uint16_t>((page.baseTexels[py * p + px] >> 1) & mask);
        if (page.wide) {
            reinterpret_cast<uint32_t*>(page.texels)[py * page.pitch + px] = Rgb565ToArgb(texel);
        } else {
            page.texels[py * page.pitch + px] = texel;
        }
    }
}

void QVGameEngine::DrawEntityShadow(QVEntity* entity) {
    const int32_t size = ShadowTextureSize();
    if (!entity || size <= 0 || !entity->object) {
        return;
    }
    const D3DXVECTOR3& sun = sunDirection;
    const ShadowProjection projection{static_cast<float>(size) /
                                          static_cast<float>(terrain->gridWidth) /
                                          static_cast<float>(terrain->cellSize),
                                      sun.x / sun.y, sun.z / sun.y};
    const float ground =
        terrain->GetHeight(entity->transform.position.x, entity->transform.position.z);
    entity->TransformToWorldSpace();
    std::map<QVTexture*, ShadowMask> masks;
    for (int32_t i = 0; i < entity->SegmentRecords(); ++i) {
        const QVSegment* segment = entity->object->segments[static_cast<size_t>(i)].get();
        const D3DXMATRIX& world = entity->segmentTransforms[i].worldMatrix;
        for (int32_t f = 0; f < segment->faceCount; ++f) {
            const QV_FACE& face = segment->faces[f];
            ShadowPoint corners[3];
            for (int32_t k = 0; k < 3; ++k) {
                const QV_VERTEX* v = face.corners[k];
                D3DXVECTOR3 at;
                const D3DXVECTOR3 local(v->x, v->y, v->z);
                D3DXVec3TransformCoord(&at, &local, &world);
                at.y -= ground;
                corners[k] = projection.Project(at);
            }
            const QVMaterial* material = face.frontMaterial;
            QVTexture* texture =
                material && MaskedMethod(material->renderMethod) ? material->textures[0] : nullptr;
            if (!texture) {
                RasterTriangle(corners[0], corners[1], corners[2],
                               [this](long row, const ShadowPoint& l, const ShadowPoint& r) {
                                   Shadow_Line(std::lround(std::floor(l.u)),
                                               std::lround(std::floor(r.u)), row);
                               });
                continue;
            }
            auto found = masks.find(texture);
            if (found == masks.end()) {
                found = masks.emplace(texture, LoadMask(texture)).first;
            }
            const ShadowMask& mask = found->second;
            if (mask.covered.empty()) {
                continue;
            }
            for (int32_t k = 0; k < 3; ++k) {
                corners[k].s = face.u[k] * static_cast<float>(mask.width);
                corners[k].t = face.v[k] * static_cast<float>(mask.height);
            }
            std::vector<uint8_t> coverage;
            RasterTriangle(corners[0], corners[1], corners[2],
                           [&](long row, const ShadowPoint& l, const ShadowPoint& r) {
                               const long x0 = std::lround(std::floor(l.u));
                               const long x1 = std::lround(std::floor(r.u));
                               const long count = std::min<long>(x1 - x0 + 1, size);
                               coverage.assign(static_cast<size_t>(std::max<long>(count, 0)), 0);
                               const float width = std::max(r.u - l.u, 1.0f);
                               for (long i = 0; i < count; ++i) {
                                   const float f = static_cast<float>(i) / width;
                                   const int32_t mx = WrapTexel(
                                       std::lround(std::floor(l.s + (r.s - l.s) * f)), mask.width);
                                   const int32_t my = WrapTexel(
                                       std::lround(std::floor(l.t + (r.t - l.t) * f)), mask.height);
                                   coverage[static_cast<size_t>(i)] =
                                       mask.covered[static_cast<size_t>(my) * mask.width + mx];
                               }
                               ShadowSpan(x0, x1, row, coverage.data());
                           });
        }
    }
}

void QVGameEngine::DrawBSPEntityShadow(QVBspEntity* placed) {
    const int32_t size = ShadowTextureSize();
    const auto* level = placed ? static_cast<const QVBsp*>(placed->level) : nullptr;
    if (!level || size <= 0) {
        return;
    }
    const D3DXVECTOR3& sun = sunDirection;
    const ShadowProjection projection{static_cast<float>(size) /
                                          static_cast<float>(terrain->gridWidth) /
                                          static_cast<float>(terrain->cellSize),
                                      sun.x / sun.y, sun.z / sun.y};
    const float ground = terrain->GetHeight(placed->position.x, placed->position.z);
    const D3DXMATRIX world = matrix::Scaling(placed->scale, placed->scale, placed->scale) *
                             matrix::RotationYawPitchRoll(placed->rotation.y * kRadiansPerDegree,
                                                          placed->rotation.x * kRadiansPerDegree,
                                                          placed->rotation.z * kRadiansPerDegree) *
                             scene::Translation(placed->position - D3DXVECTOR3(0.0f, ground, 0.0f));
    const QVBspEngine& engine = BspEngine();
    for (const BSPface_t& face : level->faces) {
        if (face.type != BSP_FACE_POLYGON && face.type != BSP_FACE_MESH) {
            continue;
        }
        const int32_t shader =
            face.texture >= 0 && static_cast<size_t>(face.texture) < level->textureShaders.size()
                ? level->textureShaders[static_cast<size_t>(face.texture)]
                : -7;
        const QVBSP_SHADER* entry =
            shader >= 0 && shader < engine.shaderCount ? &engine.shaders[shader] : nullptr;
        if (shader != -7 && entry && entry->def && (entry->def->flags & 1)) {
            continue;
        }
        for (int32_t k = 0; k + 2 < face.indexCount; k += 3) {
            D3DXVECTOR3 lowered[3];
            bool above = false;
            bool sound = true;
            for (int32_t c = 0; c < 3; ++c) {
                const int64_t element = int64_t{face.index} + k + c;
                if (element < 0 || element >= static_cast<int64_t>(level->indices.size())) {
                    sound = false;
                    break;
                }
                const int64_t vertex = int64_t{face.vertex} + level->indices[element];
                if (vertex < 0 || vertex >= static_cast<int64_t>(level->verts.size())) {
                    sound = false;
                    break;
                }
                const float* p = level->verts[static_cast<size_t>(vertex)].position;
                // The level's z is up.
                const D3DXVECTOR3 local(p[0], p[2], p[1]);
                D3DXVec3TransformCoord(&lowered[c], &local, &world);
                above =
                    above || lowered[c].y + ground > terrain->GetHeight(lowered[c].x, lowered[c].z);
            }
            if (!sound || !above) {
                continue;
            }
            RasterTriangle(projection.Project(lowered[0]), projection.Project(lowered[1]),
                           projection.Project(lowered[2]),
                           [this](long row, const ShadowPoint& l, const ShadowPoint& r) {
                               Shadow_Line(std::lround(std::floor(l.u)),
                                           std::lround(std::floor(r.u)), row);
                           });
        }
    }
}

void QVGameEngine::DrawEntityListShadows(bool dynamic) {
    for (QVGameEntity* entity : GameEntities()) {
        const bool selected = (entity->flags & QV_GE_SELECTED) != 0;
        if (entity->visibility & 0x4) {
            continue;
        }
        const bool casts = dynamic ? (entity->flags & QV_GE_SHADOW_DYNAMIC) ||
                                         (selected && !(entity->flags & 0x20))
                                   : (entity->flags & QV_GE_SHADOW_STATIC) && !selected;
        if (!casts) {
            continue;
        }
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
        const bool painted = page.locked != 0;
        if (!painted && mark) {
            LockTerrainPage(k);
        }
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
