// Detail entities: small scenery placed from the vegetation map around the
// camera, made at every level load.
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/gameengine/QVLevelReader.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Quorvane {
namespace {

// The front material of the first face of the mesh's first segment.
QVMaterial* FirstFaceMaterial(const QVObject* mesh) {
    // A null mesh, a missing segment or one without faces gives null; DrawDetailEntities then
    // leaves the alpha alone.
    const QVSegment* segment = mesh ? mesh->GetSegment(0) : nullptr;
    return segment && segment->faces && segment->faceCount > 0 ? segment->faces[0].frontMaterial
                                                               : nullptr;
}

// Moves the coordinate by whole steps of 2r until it lies within r of the
// centre; true when it moved.
bool BringWithin(float& value, float centre, int32_t r) {
    const float offset = value - centre;
    if (std::fabs(offset) <= static_cast<float>(r)) {
        return false;
    }
    const float step = 2.0f * static_cast<float>(r);
    // Rounding up takes the fewest whole steps that reach the window: with r = 100, centre 0 and
    // value 350, ceil(250 / 200) = 2 steps of 200 give -50. An r of 0 would divide by zero, which
    // UpdateDetailEntities rules out.
    const float steps = std::ceil((std::fabs(offset) - static_cast<float>(r)) / step);
    value -= std::copysign(steps * step, offset);
    return true;
}

// The index of a coordinate's cell wrapped into 0..size-1.
int32_t WrappedCell(float coordinate, int32_t cellSize, int32_t size) {
    // Rounding down keeps the cells even across zero: -0.5 cells becomes -1, where a plain cast
    // would give 0 and make that cell twice as wide.
    const auto cell = static_cast<int64_t>(std::floor(coordinate / static_cast<float>(cellSize)));
    // The remainder keeps the sign of a negative cell, so size is added before the second one:
    // cell -1 of 256 gives -1, then 255.
    return static_cast<int32_t>(((cell % size) + size) % size);
}

} // namespace

// Load, lookup and allocation run in that order because AllocateDetailEntities creates its
// entities from the first type's first mesh, which the lookup by name fills in. Without a map it
// returns before the lookup.
void QVGameEngine::InitialiazeDetailEntities() {
    QV_DetailEntitySettings& d = projectSettings.detailEntitySettings;
    std::snprintf(d.vegMapName, sizeof(d.vegMapName), "vegmap.tga");
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = QVImage::LoadTGA(d.vegMapName, &width, &height);
    if (!pixels) {
        return;
    }
    // PlaceDetailEntity finds a map pixel by counting terrain cells, so the map needs one pixel
    // for each grid point.
    if (!terrain || width != terrain->gridWidth || height != terrain->gridHeight) {
        std::free(pixels);
        QV.FatalError("Vegetation map doesn't match heightmap dimensions", d.vegMapName);
        return;
    }
    std::free(d.vegMap);
    d.vegMap = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * height, 4));
    // A failed allocation leaves vegMap null; the loop then does nothing and PlaceDetailEntity
    // keeps its entities hidden.
    for (int64_t i = 0; d.vegMap && i < static_cast<int64_t>(width) * height; ++i) {
        const uint8_t* p = pixels + i * 4;
        // Packs the pixel the way a type's key is compared, fourth byte on top: bytes 0x10, 0x20,
        // 0x30, 0xFF become 0xFF102030.
        d.vegMap[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                      static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    std::free(pixels);
    d.vegMapWidth = width;
    d.vegMapHeight = height;
    for (int32_t t = 0; t < d.detailTypeCount; ++t) {
        DetailType& type = d.detailTypes[t];
        for (int32_t m = 0; m < type.modelCount; ++m) {
            DetailModel& model = type.models[m];
            model.object = FindGameObject(model.objectName);
            model.mesh = model.object ? model.object->lodObjects[0] : nullptr;
            model.material = FirstFaceMaterial(model.mesh);
        }
    }
    AllocateDetailEntities(d.detailEntityCount);
}

void QVGameEngine::AllocateDetailEntities(long count) {
    QV_DetailEntitySettings& d = projectSettings.detailEntitySettings;
    // Half the width of the window around the camera. With fadeStart below fadeEnd, an entity
    // changes sides at about the distance where its alpha has reached 0, so the jump does not
    // show.
    d.detailRangeInt = level::ClampedRound(d.fadeEnd);
    // One record more than asked, so that a count of 0 still gives an array and null means
    // failure. The zeroed records start hidden and without an entity.
    d.detailEntities = static_cast<DetailEntity*>(
        std::calloc(static_cast<size_t>(count) + 1, sizeof(DetailEntity)));
    if (!d.detailEntities) {
        QV.LogMessage(QV_LOG_FATAL, "ERROR: Memory Allocation Error - Try Reducing your map & "
                                    "uniform settings in the options");
        d.detailEntityCount = 0;
        return;
    }
    d.detailEntityCount = static_cast<int32_t>(count);
    // Only a starting mesh, as PlaceDetailEntity swaps in the cell's own model. Without it no
    // entity is created, and the update and draw loops skip the empty records.
    QVObject* mesh = d.detailTypeCount > 0 ? d.detailTypes[0].models[0].mesh : nullptr;
    for (int32_t i = 0; mesh && i < d.detailEntityCount; ++i) {
        DetailEntity& record = d.detailEntities[i];
        record.entity = QV.CreateEntity(mesh, "detail");
        if (record.entity) {
            record.entity->SetPosition(D3DXVECTOR3(9999999.0f, 0.0f, 9999999.0f));
        }
    }
}

// The count reset here is also the amount InitialiazeDetailEntities allocates, so it has to be set
// again before the next load.
void QVGameEngine::FreeDetailEntities() {
    QV_DetailEntitySettings& d = projectSettings.detailEntitySettings;
    for (int32_t i = 0; d.detailEntities && i < d.detailEntityCount; ++i) {
        QV.DeleteResource(d.detailEntities[i].entity);
    }
    std::free(d.detailEntities);
    d.detailEntities = nullptr;
    d.detailEntityCount = 0;
    std::free(d.vegMap);
    d.vegMap = nullptr;
    d.vegMapWidth = 0;
    d.vegMapHeight = 0;
}

void QVGameEngine::UpdateDetailEntities() {
    QV_DetailEntitySettings& d = projectSettings.detailEntitySettings;
    const QVCamera* camera = QV.activeCamera;
    const int32_t r = d.detailRangeInt;
    if (!camera || r <= 0 || !d.detailEntities) {
        return;
    }
    for (int32_t i = 0; i < d.detailEntityCount; ++i) {
        DetailEntity& detail = d.detailEntities[i];
        if (!detail.entity) {
            continue;
        }
        EntityCoordinateFix(detail.entity);
        D3DXVECTOR3 at = detail.entity->transform.position;
        // Both axes are moved before the test; joining the two calls with || would skip z whenever
        // x moved.
        const bool movedX = BringWithin(at.x, camera->position.x, r);
        const bool movedZ = BringWithin(at.z, camera->position.z, r);
        if (movedX || movedZ) {
            detail.entity->SetPosition(at);
            PlaceDetailEntity(detail);
        }
    }
}

// The vegetation map's detail type under the entity decides whether it shows
// and which of the type's models; the model follows from the cell, so that a
// cell always shows the same one.
void QVGameEngine::PlaceDetailEntity(DetailEntity& detail) {
    const QV_DetailEntitySettings& d = projectSettings.detailEntitySettings;
    // Hidden until all the tests below have passed, so that each early return leaves the entity
    // undrawn.
    detail.visible = 0;
    const int32_t cellSize = terrain ? terrain->cellSize : 0;
    if (!d.vegMap || cellSize <= 0 || d.vegMapWidth <= 0 || d.vegMapHeight <= 0) {
        return;
    }
    D3DXVECTOR3 at = detail.entity->transform.position;
    // Rows of the map run along x, as in the height map.
    const int32_t row = WrappedCell(at.x, cellSize, d.vegMapHeight);
    const int32_t column = WrappedCell(at.z, cellSize, d.vegMapWidth);
    const uint32_t key = d.vegMap[static_cast<size_t>(row) * d.vegMapWidth + column];
    const int32_t types = std::clamp(d.detailTypeCount, 0, kDetailTypes);
    const DetailType* type = nullptr;
    // The first type with the pixel's key wins; a pixel that matches none shows nothing.
    for (int32_t t = 0; t < types && !type; ++t) {
        type = d.detailTypes[t].key == key ? &d.detailTypes[t] : nullptr;
    }
    const int32_t models = type ? std::clamp(type->modelCount, 0, kDetailModels) : 0;
    if (models == 0) {
        return;
    }
    at.y = terrain->GetHeight(at.x, at.z);
    const float water = projectSettings.settings.waterHeight;
    // A height equal to the water's counts as above it.
    if ((type->hideBelowWater && at.y < water) || (type->hideAboveWater && at.y >= water)) {
        return;
    }
    // Row 2 and column 5 with 3 models give 67 % 3 = 1, the second model, on each visit to the
    // cell.
    const DetailModel& model = type->models[(row * 31 + column) % models];
    if (!model.mesh) {
        return;
    }
    detail.entity->object = model.mesh;
    detail.material = model.material;
    detail.entity->SetPosition(at);
    detail.visible = 1;
}

void QVGameEngine::DrawDetailEntities() {
    const QV_DetailEntitySettings& d = projectSettings.detailEntitySettings;
    const QVCamera* camera = QV.activeCamera;
    if (!camera || !d.detailEntities) {
        return;
    }
    const float span = d.fadeEnd - d.fadeStart;
    for (int32_t i = 0; i < d.detailEntityCount; ++i) {
        const DetailEntity& detail = d.detailEntities[i];
        if (!detail.visible || !detail.entity) {
            continue;
        }
        const D3DXVECTOR3 offset = detail.entity->transform.position - camera->position;
        const float distance = D3DXVec3Length(&offset);
        float alpha = 255.0f;
        if (distance > d.fadeStart) {
            // With a fade from 100 to 200, a distance of 150 leaves 0.5 and an alpha of 127. A
            // span of 0 or less cuts straight to 0 past fadeStart instead of dividing by it.
            const float left = span > 0.0f ? 1.0f - (distance - d.fadeStart) / span : 0.0f;
            alpha = 255.0f * std::clamp(left, 0.0f, 1.0f);
        }
        if (detail.material) {
            // Entities showing the same mesh share this material, so the alpha has to be set just
            // before each one is rendered.
            detail.material->SetAlpha(static_cast<uint8_t>(alpha));
        }
        detail.entity->Transform();
        detail.entity->Render();
    }
}

} // namespace Quorvane
