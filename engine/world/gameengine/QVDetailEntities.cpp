// Detail entities: small scenery placed from the vegetation map around the
// camera, made at every level load.
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/gameengine/QVLevelReader.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cstdio>
#include <cstdlib>

namespace Quorvane {

void QVGameEngine::InitialiazeDetailEntities() {
    QV_DetailEntitySettings& d = projectSettings.detailEntitySettings;
    std::snprintf(d.vegMapName, sizeof(d.vegMapName), "vegmap.tga");
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = QVImage::LoadTGA(d.vegMapName, &width, &height);
    if (!pixels) {
        return;
    }
    if (!terrain || width != terrain->gridWidth || height != terrain->gridHeight) {
        std::free(pixels);
        QV.FatalError("Vegetation map doesn't match heightmap dimensions", d.vegMapName);
        return;
    }
    std::free(d.vegMap);
    d.vegMap = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * height, 4));
    for (int64_t i = 0; d.vegMap && i < static_cast<int64_t>(width) * height; ++i) {
        const uint8_t* p = pixels + i * 4;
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
            model.material = nullptr;
        }
    }
    AllocateDetailEntities(d.detailEntityCount);
}

void QVGameEngine::AllocateDetailEntities(long count) {
    QV_DetailEntitySettings& d = projectSettings.detailEntitySettings;
    d.detailRangeInt = level::ClampedRound(d.fadeEnd);
    d.detailEntities = static_cast<DetailEntity*>(
        std::calloc(static_cast<size_t>(count) + 1, sizeof(DetailEntity)));
    if (!d.detailEntities) {
        QV.LogMessage(QV_LOG_FATAL, "ERROR: Memory Allocation Error - Try Reducing your map & "
                                    "uniform settings in the options");
        d.detailEntityCount = 0;
        return;
    }
    d.detailEntityCount = static_cast<int32_t>(count);
    QVObject* mesh = d.detailTypeCount > 0 ? d.detailTypes[0].models[0].mesh : nullptr;
    for (int32_t i = 0; mesh && i < d.detailEntityCount; ++i) {
        DetailEntity& record = d.detailEntities[i];
        record.entity = QV.CreateEntity(mesh, "detail");
        if (record.entity) {
            record.entity->SetPosition(D3DXVECTOR3(9999999.0f, 0.0f, 9999999.0f));
        }
    }
}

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

} // namespace Quorvane
