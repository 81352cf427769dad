// Software shadows: the triangles of entities and placed levels projected
// along the sun direction onto the ground plane under them and rasterised
// straight into the terrain's colour pages; faces of the alpha-masked
// methods shadow only where their texture's mask is.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/gameengine/QVShadowTexels.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace Quorvane {

using namespace shadowtexels;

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

ShadowMask LoadMask(QVTexture* texture) {
    ShadowMask mask;
    if (!texture || !texture->texture) {
        return mask;
    }
    D3DSURFACE_DESC desc{};
    texture->texture->GetLevelDesc(0, &desc);
    const int32_t bytes = TexelBytes(desc.Format);
    const auto width = static_cast<int32_t>(desc.Width);
    const auto height = static_cast<int32_t>(desc.Height);
    int32_t pitch = 0;
    const auto* bits = bytes ? static_cast<const uint8_t*>(texture->Lock(&pitch)) : nullptr;
    if (!bits) {
        return mask;
    }
    if (width > 0 && height > 0 && pitch >= width * bytes) {
        mask.width = width;
        mask.height = height;
        mask.covered.resize(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* line = bits + static_cast<size_t>(y) * pitch;
            for (int32_t x = 0; x < width; ++x) {
                // A 32-bit texel lets light through where its alpha is 0.
                const bool set =
                    bytes == 4 ? line[x * 4 + 3] != 0 : (line[x * 2] | line[x * 2 + 1]) != 0;
                mask.covered[static_cast<size_t>(y) * width + x] = set ? 1 : 0;
            }
        }
    }
    texture->Unlock();
    return mask;
}

const ShadowMask& MaskOf(std::map<QVTexture*, ShadowMask>& masks, QVTexture* texture) {
    auto found = masks.find(texture);
    if (found == masks.end()) {
        found = masks.emplace(texture, LoadMask(texture)).first;
    }
    return found->second;
}

// Which of the `count` texels of a row span the mask covers, the mask
// position running from the left point's to the right one's.
void RowCoverage(const ShadowPoint& l, const ShadowPoint& r, const ShadowMask& mask, long count,
                 std::vector<uint8_t>& coverage) {
    coverage.assign(static_cast<size_t>(std::max<long>(count, 0)), 0);
    const float width = std::max(r.u - l.u, 1.0f);
    for (long i = 0; i < count; ++i) {
        const float f = static_cast<float>(i) / width;
        const int32_t mx = WrapTexel(std::lround(std::floor(l.s + (r.s - l.s) * f)), mask.width);
        const int32_t my = WrapTexel(std::lround(std::floor(l.t + (r.t - l.t) * f)), mask.height);
        coverage[static_cast<size_t>(i)] = mask.covered[static_cast<size_t>(my) * mask.width + mx];
    }
}

ShadowProjection MakeProjection(const QVTerrain& terrain, int32_t size, const D3DXVECTOR3& sun) {
    return {static_cast<float>(size) / static_cast<float>(terrain.gridWidth) /
                static_cast<float>(terrain.cellSize),
            sun.x / sun.y, sun.z / sun.y};
}

// Solid faces cast shadows: polygons and meshes without a shader or with one
// whose first flag bit is clear.
bool CastsShadow(const QVBsp& level, const BSPface_t& face) {
    if (face.type != BSP_FACE_POLYGON && face.type != BSP_FACE_MESH) {
        return false;
    }
    const int32_t shader =
        face.texture >= 0 && static_cast<size_t>(face.texture) < level.textureShaders.size()
            ? level.textureShaders[static_cast<size_t>(face.texture)]
            : -7;
    const QVBspEngine& engine = BspEngine();
    const QVBSP_SHADER* entry =
        shader >= 0 && shader < engine.shaderCount ? &engine.shaders[shader] : nullptr;
    return shader == -7 || !entry || !entry->def || !(entry->def->flags & 1);
}

// The face's triangle from element k in world space; false when an index
// lies outside the level.
bool LevelTriangle(const QVBsp& level, const BSPface_t& face, int32_t k, const D3DXMATRIX& world,
                   D3DXVECTOR3 out[3]) {
    for (int32_t c = 0; c < 3; ++c) {
        const int64_t element = int64_t{face.index} + k + c;
        if (element < 0 || element >= static_cast<int64_t>(level.indices.size())) {
            return false;
        }
        const int64_t vertex = int64_t{face.vertex} + level.indices[static_cast<size_t>(element)];
        if (vertex < 0 || vertex >= static_cast<int64_t>(level.verts.size())) {
            return false;
        }
        const float* p = level.verts[static_cast<size_t>(vertex)].position;
        const D3DXVECTOR3 local(p[0], p[2], p[1]); // the level's z is up
        D3DXVec3TransformCoord(&out[c], &local, &world);
    }
    return true;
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

void QVGameEngine::DrawEntityShadow(QVEntity* entity) {
    const int32_t size = ShadowTextureSize();
    if (!entity || size <= 0 || !entity->object) {
        return;
    }
    const ShadowProjection projection = MakeProjection(*terrain, size, sunDirection);
    const float ground =
        terrain->GetHeight(entity->transform.position.x, entity->transform.position.z);
    entity->TransformToWorldSpace();
    std::map<QVTexture*, ShadowMask> masks;
    std::vector<uint8_t> coverage;
    const auto plain = [this](long row, const ShadowPoint& l, const ShadowPoint& r) {
        Shadow_Line(std::lround(std::floor(l.u)), std::lround(std::floor(r.u)), row);
    };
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
                RasterTriangle(corners[0], corners[1], corners[2], plain);
                continue;
            }
            const ShadowMask& mask = MaskOf(masks, texture);
            if (mask.covered.empty()) {
                continue;
            }
            for (int32_t k = 0; k < 3; ++k) {
                corners[k].s = face.u[k] * static_cast<float>(mask.width);
                corners[k].t = face.v[k] * static_cast<float>(mask.height);
            }
            RasterTriangle(corners[0], corners[1], corners[2],
                           [&](long row, const ShadowPoint& l, const ShadowPoint& r) {
                               const long x0 = std::lround(std::floor(l.u));
                               const long x1 = std::lround(std::floor(r.u));
                               RowCoverage(l, r, mask, std::min<long>(x1 - x0 + 1, size), coverage);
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
    const ShadowProjection projection = MakeProjection(*terrain, size, sunDirection);
    const float ground = terrain->GetHeight(placed->position.x, placed->position.z);
    const D3DXMATRIX world = matrix::Scaling(placed->scale, placed->scale, placed->scale) *
                             matrix::RotationYawPitchRoll(placed->rotation.y * kRadiansPerDegree,
                                                          placed->rotation.x * kRadiansPerDegree,
                                                          placed->rotation.z * kRadiansPerDegree) *
                             scene::Translation(placed->position - D3DXVECTOR3(0.0f, ground, 0.0f));
    const auto plain = [this](long row, const ShadowPoint& l, const ShadowPoint& r) {
        Shadow_Line(std::lround(std::floor(l.u)), std::lround(std::floor(r.u)), row);
    };
    for (const BSPface_t& face : level->faces) {
        if (!CastsShadow(*level, face)) {
            continue;
        }
        for (int32_t k = 0; k + 2 < face.indexCount; k += 3) {
            D3DXVECTOR3 lowered[3];
            if (!LevelTriangle(*level, face, k, world, lowered)) {
                break;
            }
            bool above = false;
            for (const D3DXVECTOR3& corner : lowered) {
                above = above || corner.y + ground > terrain->GetHeight(corner.x, corner.z);
            }
            if (above) {
                RasterTriangle(projection.Project(lowered[0]), projection.Project(lowered[1]),
                               projection.Project(lowered[2]), plain);
            }
        }
    }
}

} // namespace Quorvane
