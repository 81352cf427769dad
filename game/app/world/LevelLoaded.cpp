#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"

namespace {

// The alpha sort mode that keys each translucent triangle by its mean depth.
constexpr uint8_t kMeanDepthSort = 3;

void LogResourceCounts(const char* step) {
    MpLog(
        "%d,%s,%u\n", CurrentGameTime, step,
        static_cast<uint32_t>(QV.ResourceList(Quorvane::QV_RESOURCE_GAMEENTITY).GetNumResources()));
}

// Yards of the map scale as world units.
float LodDistance(const IniMap& ini, const char* key, int32_t yards) {
    const FixedPos units =
        FixedMul(FixedPos::FromInt(IniGetInt(ini, "MapPerf", key, yards)), UnitsPerYard);
    return static_cast<float>(static_cast<double>(units.raw) / 268435456.0);
}

void SetColour(uint8_t (&colour)[3], const IniMap& ini, const char* r, const char* g,
               const char* b) {
    colour[0] = static_cast<uint8_t>(IniGetInt(ini, "Defaults", r, 192));
    colour[1] = static_cast<uint8_t>(IniGetInt(ini, "Defaults", g, 192));
    colour[2] = static_cast<uint8_t>(IniGetInt(ini, "Defaults", b, 192));
}

} // namespace

void OnLevelLoaded() {
    BattleMap& map = TheMap;
    Quorvane::QVGameEngine& engine = QV.gameEngine;
    Quorvane::QV_GameEngineSettings& level = engine.projectSettings.settings;
    map.skyMode = 4;
    LogResourceCounts("ZELKLOAD1");
    const IniMap ini = ReadMapIni(map.mapName);
    QV.SetMultisampling(1);
    level.terrainViewSize = map.terrainViewSize;
    level.noWrap = map.worldWrap == 0 || IsCampaignMap != 0 ? 1 : 0;
    level.reflectiveWater = 0;
    level.skipShadowPages = 1;
    level.bumpWater = 0;
    engine.projectSettings.shadowMapSettings[0] = 0;
    engine.shadowVolumes = 0;
    if (IsCampaignMap != 0) {
        map.viewDistance = 100000;
    }
    if (map.camera) {
        map.camera->SetNearClip(1.0f);
        map.camera->SetFarClip(static_cast<float>(map.viewDistance));
    }
    const char* lodKeys[4] = {"LOD1", "LOD2", "LOD3", "LOD4"};
    const int32_t lodYards[4] = {600, 4000, 6000, 9000};
    for (int i = 0; i < 4; ++i) {
        engine.lodDistance[i] = LodDistance(ini, lodKeys[i], lodYards[i]);
    }
    level.fogEnable = IniGetInt(ini, "Defaults", "FogEnable", 1);
    SetColour(level.fogColour, ini, "FogR", "FogG", "FogB");
    level.fogNear = static_cast<float>(IniGetInt(ini, "Defaults", "FogNear", 25000));
    level.fogFar = static_cast<float>(IniGetInt(ini, "Defaults", "FogFar", 95000));
    map.daySkyAlpha = IniGetInt(ini, "Defaults", "SkyAlpha", 255);
    map.dayFogNear = static_cast<int32_t>(level.fogNear);
    map.dayFogFar = static_cast<int32_t>(level.fogFar);
    for (int i = 0; i < 3; ++i) {
        map.dayFogColor[i] = level.fogColour[i];
    }
    map.skyMaterial = nullptr;
    map.savedFogNear = level.fogNear;
    map.savedFogFar = level.fogFar;
    SetColour(level.skyCubeColour, ini, "SkyCubeR", "SkyCubeG", "SkyCubeB");
    SetColour(level.skyLayerColour, ini, "SkyPlaneR", "SkyPlaneG", "SkyPlaneB");
    level.skyPlaneHeight = static_cast<float>(IniGetInt(ini, "Defaults", "SkyPlaneHeight", 100));
    level.lensFlareSettings.on = 0;
    // Translucent triangles sort by the mean depth of their corners.
    QV.settings.alphaSortMode = kMeanDepthSort;
    LogResourceCounts("ZELKLOAD2");
}
