// The two software-shadow passes over the level's entities: the static bake
// at level load and the dynamic redraw, and the projection of one entity's
// triangles along the sun onto the terrain texture.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cmath>

namespace Quorvane {
namespace {

// Casts entity shadows onto the terrain texture by sliding each vertex along the sun to ground
// height and handing the flattened triangles to the triangle painters. Both passes have the same
// shape: set shadowPagesLocked, walk the entities, then go over the pages. A page found locked
// after the walk is taken as painted; one that is not locked but still carries the pass's mark is
// locked once so that its old texels return. The static pass comes first, because the dynamic one
// restores pages to the static result.
constexpr int32_t kPagesPerRow = 16;
// This visibility bit keeps an entity out of both passes.
constexpr uint8_t kStencilShadow = 0x04;
// Cancels only the rule that selected entities cast dynamically; the dynamic flag itself still
// counts.
constexpr uint16_t kShadowNone = 0x0020;

// World to terrain texels along the sun: u = s (x - y sx / sy),
// v = s (z - y sz / sy).
struct ShadowProjection {
    // Terrain texels per world unit.
    float scale = 0.0f;
    // Sideways shift for each unit of height above the ground, the sun's x over its y; slopeZ is
    // the same for z.
    float slopeX = 0.0f;
    float slopeZ = 0.0f;
};

// Faces with these render methods are cut out by their texture, so their shadow follows the mask
// instead of the whole triangle.
bool IsMasked(int32_t method) {
    return method == 1 || method == 4 || method == 16;
}

// The top level of the face material's first texture, locked; null bits when
// there is none.
ShadowMask LockMask(QVTexture* texture) {
    // Starts with null bits, which is also the result without a texture. A caller that gets bits
    // back holds the lock and must unlock the texture.
    ShadowMask mask;
    if (!texture || !texture->texture) {
        return mask;
    }
    D3DSURFACE_DESC desc{};
    texture->texture->GetLevelDesc(0, &desc);
    int32_t pitch = 0;
    mask.bits = static_cast<const uint8_t*>(texture->Lock(&pitch));
    mask.pitch = pitch;
    mask.width = static_cast<int32_t>(desc.Width);
    mask.height = static_cast<int32_t>(desc.Height);
    mask.texelBytes = desc.Format == D3DFMT_R5G6B5 || desc.Format == D3DFMT_A1R5G5B5 ||
                              desc.Format == D3DFMT_X1R5G5B5 || desc.Format == D3DFMT_A4R4G4B4
                          ? 2
                          : 4;
    return mask;
}

} // namespace

// Projects every face of the entity's segments onto a flat plane at the terrain height under the
// entity's position. Slopes around the entity are not followed. Null entities and a sun almost
// level with the horizon are turned away, the latter because the slopes divide by sunDirection.y.
void QVGameEngine::DrawEntityShadow(QVEntity* entity) {
    if (projectSettings.settings.skipShadowPages || !terrain || !entity || !entity->object ||
        !entity->segmentTransforms || std::fabs(sunDirection.y) < 1e-6f) {
        return;
    }
    const float cells = static_cast<float>(terrain->gridWidth) * terrain->cellSize;
    // Written as a negated test so that a NaN size is rejected along with zero and negative ones.
    if (!(cells > 0.0f)) {
        return;
    }
    // The 16 pages of a row span the terrain's width: with 256-texel pages and 4096 world units
    // the scale is 16 * 256 / 4096 = 1 texel per unit.
    const ShadowProjection s{kPagesPerRow * static_cast<float>(terrainPageSize) / cells,
                             sunDirection.x / sunDirection.y, sunDirection.z / sunDirection.y};
    if (QV.activeCamera) {
        // The segments' world matrices, without the vertex transform.
        const int32_t stop = QV.settings.boundsTransform[1];
        // The setting belongs to the whole engine, so it is put back right after the call. Without
        // an active camera this is skipped and the matrices are used as they stand.
        QV.settings.boundsTransform[1] = 1;
        entity->Transform();
        QV.settings.boundsTransform[1] = stop;
    }
    const D3DXVECTOR3& at = entity->transform.position;
    const float ground = terrain->GetHeight(at.x, at.z);
    QVObject* object = entity->object;
    for (int32_t k = 0; k < object->GetNumSegments(); ++k) {
        const QVSegment* segment = object->GetSegment(k);
        const D3DXMATRIX& world = entity->segmentTransforms[segment->index].worldMatrix;
        for (int32_t f = 0; segment->faces && f < segment->faceCount; ++f) {
            const QV_FACE& face = segment->faces[f];
            QV_VERTEX_DATA corners[3] = {};
            for (int32_t i = 0; i < 3; ++i) {
                const QV_VERTEX* v = face.corners[i];
                const D3DXVECTOR3 local(v->x, v->y, v->z);
                D3DXVECTOR3 p;
                D3DXVec3TransformCoord(&p, &local, &world);
                // Heights count from the ground, so a vertex at ground level stays where it is and
                // higher ones slide further.
                p.y -= ground;
                // With scale 1 and a sun of (1, -1, 0), slopeX is -1, so a vertex at x = 100 and
                // 10 above the ground lands at 100 + 10 = 110, away from the sun.
                corners[i].screenX = s.scale * (p.x - p.y * s.slopeX);
                corners[i].screenY = s.scale * (p.z - p.y * s.slopeZ);
                // Texture coordinates come from the face, not the vertex, because faces sharing a
                // vertex may map it differently.
                corners[i].u = face.u[i];
                corners[i].v = face.v[i];
            }
            QVMaterial* material = face.frontMaterial;
            if (material && IsMasked(material->renderMethod) && material->textures[0]) {
                const ShadowMask mask = LockMask(material->textures[0]);
                DrawShadowTriX(&corners[0], &corners[1], &corners[2], mask);
                // Unlocks only when the lock gave bits, so locks and unlocks stay paired for each
                // face.
                if (mask.bits) {
                    material->textures[0]->Unlock();
                }
            } else {
                DrawShadowTri(&corners[0], &corners[1], &corners[2]);
            }
        }
    }
}

void QVGameEngine::DrawBSPEntityShadow(QVEngineResource* bspEntity) {
    if (bspEntity && !projectSettings.settings.skipShadowPages) {
        QV.LogMessage(QV_LOG_ERROR, "DrawBSPEntityShadow: BSP entities cast no terrain shadow yet");
    }
}

// Rebuilds the static shadows from the base texels. Selected entities are left out and cast in the
// dynamic pass, so their shadow can follow them while they are edited.
void QVGameEngine::DrawAllStaticShadows() {
    if (projectSettings.settings.skipShadowPages || !terrain) {
        return;
    }
    shadowPagesLocked = 0;
    for (QVGameEntity* entity : GameEntities()) {
        if (!(entity->flags & QV_GE_SHADOW_STATIC) || (entity->flags & QV_GE_SELECTED) ||
            (entity->visibility & kStencilShadow)) {
            continue;
        }
        if (entity->IsBSP()) {
            DrawBSPEntityShadow(entity->bspEntity);
        } else if (entity->characterEntity) {
            DrawEntityShadow(entity->characterEntity->MeshEntity(0));
        } else {
            DrawEntityShadow(entity->sceneEntity);
        }
    }
    for (int32_t k = 0; k < terrainPageCount; ++k) {
        TerrainPage& page = terrainPages[k];
        // The page had a shadow in the last bake but was not touched in this one.
        if (!page.locked && page.staticShadow) {
            LockTerrainPage(k); // back to the base texels
            // The mark is cleared only if the lock worked; otherwise it stays and the next bake
            // tries again.
            page.staticShadow = page.locked ? 0 : page.staticShadow;
        } else if (page.locked) {
            page.staticShadow = 1;
        }
        // Covers painted and restored pages alike, and has to happen before the unlock below,
        // while the texels can still be read.
        if (page.locked) {
            SaveStaticCopy(page);
        }
    }
    UnlockAllTexturePages();
}

// Repaints the moving shadows over the static copies, in outdoor mode only. It can be repeated
// freely, as each page it touches starts again from the static copy.
void QVGameEngine::DrawDynamicShadows() {
    if (projectSettings.settings.skipShadowPages || !terrain || !outdoorMode) {
        return;
    }
    shadowPagesLocked = 1;
    for (QVGameEntity* entity : GameEntities()) {
        const bool selected = (entity->flags & QV_GE_SELECTED) && !(entity->flags & kShadowNone);
        if ((entity->visibility & kStencilShadow) ||
            !((entity->flags & QV_GE_SHADOW_DYNAMIC) || selected)) {
            continue;
        }
        // Levels are handled before the range test, so they are not dropped for being out of
        // range.
        if (entity->IsBSP()) {
            DrawBSPEntityShadow(entity->bspEntity);
        } else if (!(entity->flags & QV_GE_IN_RANGE)) {
            continue;
        } else if (entity->characterEntity) {
            entity->characterEntity->Animate(0.0f);
            DrawEntityShadow(entity->characterEntity->MeshEntity(0));
        } else {
            DrawEntityShadow(entity->sceneEntity);
        }
    }
    for (int32_t k = 0; k < terrainPageCount; ++k) {
        TerrainPage& page = terrainPages[k];
        if (page.locked) {
            // Remembers that the page carries a dynamic shadow, so a later pass that no longer
            // reaches it knows to restore it.
            page.dynamicShadow = 1;
        } else if (page.dynamicShadow) {
            LockTerrainPage(k); // back to the static shadows
            // As in the static pass, a failed lock keeps the mark for another try.
            page.dynamicShadow = page.locked ? 0 : page.dynamicShadow;
        }
    }
    UnlockAllTexturePages();
}

} // namespace Quorvane
