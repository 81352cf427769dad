#include "engine/core/QVEngine.h"
#include "engine/render/CZelkRend.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVParticleSystem.h"
#include "engine/world/terrain/QVTerrain.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/files/DataSums.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"

#include <memory>
#include <vector>

namespace {

MapLevelLink engineLink;
MapLevelLink* activeLink = &engineLink;

std::string IniText(const IniMap& ini, const char* section, const char* key) {
    std::string value;
    IniGetString(ini, section, key, "", value);
    return value;
}

// The path of the last copy of the level library in "Maps\"; the name itself
// when none is found, empty when it would leave the folder.
std::string FindLevel(const std::string& name) {
    if (name.empty()) {
        Log("The map names no level library");
        return {};
    }
    if (!IsContentRelativeName(name)) {
        Log("Level file %s refused: it leaves the Maps folder", name.c_str());
        return {};
    }
    FileSearch search;
    MakeFileSearch(nullptr, name.c_str(), search, "Maps\\", 0);
    return search.ResultCount() > 0 ? search.LastPath() : name;
}

void ReadNightValues(const IniMap& ini, BattleMap& map) {
    map.nightFogNear = IniGetInt(ini, "Sunset", "FogNear", 0);
    map.nightFogFar = IniGetInt(ini, "Sunset", "FogFar", 10000);
    map.nightFogColor = IniGetInt(ini, "Sunset", "FogColor", 0);
    map.sunsetMinutes = IniGetInt(ini, "Sunset", "Length", 60);
    map.nightSkyAlpha = IniGetInt(ini, "Sunset", "SkyAlpha", 0);
    map.sunriseMinutes = IniGetInt(ini, "Sunrise", "Length", 60);
}

void ReadScale(const IniMap& ini) {
    const double unitsPerYard = IniGetFloat(ini, "Settings", "UnitPerYard", 16.0f);
    if (unitsPerYard <= 0.0) {
        Log("UnitPerYard %g refused; the map keeps 16", unitsPerYard);
        UnitsPerYard = FixedPos::FromInt(16);
        return;
    }
    UnitsPerYard = FixedPos::FromDouble(unitsPerYard);
}

void ReadRoadMaps(const IniMap& ini, BattleMap& map) {
    map.roadMaps.clear();
    for (int n = 1;; ++n) {
        const std::string value = IniText(ini, "Settings", ("RoadMap" + std::to_string(n)).c_str());
        if (value.empty()) {
            break;
        }
        map.roadMaps.push_back(value);
    }
}

void AddSun(const IniMap& ini, BattleMap& map) {
    const auto value = [&](const char* key, int32_t fallback) {
        return static_cast<float>(IniGetInt(ini, "SunLight", key, fallback));
    };
    const D3DXVECTOR3 sun(value("SunX", 4000), value("SunY", 4000), value("SunZ", 4000));
    map.sunLight = QV.gameEngine.lights.AddLight();
    map.sunLight->SetActive(true);
    map.sunLight->SetPosition(sun);
    map.sunLight->SetType(0);
    map.sunLight->SetColor(value("SunColorR", 1), value("SunColorG", 1), value("SunColorB", 1));
    map.sunLight->SetStrength(value("SunPower", 1));
    QV.gameEngine.sunDirection = sun;
    QV.SetD3DPipeline(1);
}

// The level's particle system, made the active one.
void StartParticleSystem() {
    auto* system = static_cast<Quorvane::QVParticleSystem*>(
        QV.CreateResource("ParticleSystem1", Quorvane::QV_RESOURCE_PARTICLESYSTEM));
    QV.particleEngine.SetActiveParticleSystem(system);
}

void TakeTerrainMeasures(BattleMap& map) {
    map.terrain = QV.gameEngine.GetTerrain();
    MapSize = map.terrain ? map.terrain->gridWidth * map.terrain->cellSize : 0;
    CoarseGridSize = MapSize / kCoarseCellSize;
    if (map.terrain) {
        TerrainWidth = map.terrain->gridWidth;
    }
}

} // namespace

IniMap ReadMapIni(const std::string& mapName) {
    IniMap ini;
    FileSearch search;
    MakeFileSearch(nullptr, (mapName + ".ini").c_str(), search, "Maps\\", 0);
    CWMemFile file;
    if (search.NextFile(file, true, nullptr)) {
        ParseIni(file, ini);
    }
    return ini;
}

bool MapLevelLink::LoadLevel(const std::string& path) {
    QV.gameEngine.LoadLevel(path);
    return QV.gameEngine.GetTerrain() != nullptr;
}

bool MapLevelLink::GetLevelInfo(const std::string& path, int32_t& size) {
    int worldSize = 0;
    const bool read = QV.gameEngine.GetLvlInfo(path, worldSize);
    size = worldSize;
    return read;
}

void MapLevelLink::InitUnitRenderer() {
    Quorvane::CZelkRend::Init();
}

Quorvane::QVMaterial* MapLevelLink::SkyDomeMaterial() {
    const Quorvane::QVEntity* sky = QV.gameEngine.projectSettings.settings.skyDomeEntity;
    return sky && sky->object ? sky->object->FirstMaterial() : nullptr;
}

void MapLevelLink::FreeUnitRenderer() {
    Quorvane::CZelkRend::Free();
}

void MapLevelLink::FreeLevel() {
    QV.gameEngine.FreeLevel();
}

MapLevelLink& ActiveMapLevelLink() {
    return *activeLink;
}

MapLevelLink* InstallMapLevelLink(MapLevelLink* link) {
    MapLevelLink* previous = activeLink;
    activeLink = link ? link : &engineLink;
    return previous;
}

bool LoadMapSettings(const std::string& mapName, BattleMap& map) {
    if (!IsContentRelativeName(mapName)) {
        Log("Map %s refused: it leaves the Maps folder", mapName.c_str());
        return false;
    }
    map.leashTarget = nullptr;
    map.hudMode = 0;
    CameraMargin = 320;
    map.hudToggle = 1;
    map.mapName = mapName;
    std::vector<std::string> checked{mapName + ".ini"};
    map.skyStepCountdown = 0;
    const IniMap ini = ReadMapIni(mapName);
    map.csvFile = IniText(ini, "Files", "CSVFile");
    map.grayscaleFile = IniText(ini, "Files", "Grayscale");
    map.minimapFile = IniText(ini, "Files", "Minimap");
    ReadNightValues(ini, map);
    checked.push_back(map.csvFile);
    checked.push_back(map.grayscaleFile);
    ReadScale(ini);
    ReadRoadMaps(ini, map);
    IsCampaignMap = IniGetInt(ini, "Settings", "Campaign", 0);
    if (IsCampaignMap != 0) {
        CameraMargin = 10;
    }
    AddSun(ini, map);
    const std::string level = IniText(ini, "Files", "VDLFile");
    checked.push_back(level);
    ChecksumMapFiles(checked, map.mapSum);
    MpLog("Map Name: %s\n", level.c_str());
    MpLog("Map Sum: %u %u\n", static_cast<uint32_t>(map.mapSum >> 32),
          static_cast<uint32_t>(map.mapSum));
    const std::string levelPath = FindLevel(level);
    if (!levelPath.empty()) {
        ActiveMapLevelLink().LoadLevel(levelPath);
    }
    ActiveMapLevelLink().InitUnitRenderer();
    TakeTerrainMeasures(map);
    map.aiGrid = std::make_unique<CHex>();
    BuildCoarseGrid(map);
    StartParticleSystem();
    map.skyMaterial = ActiveMapLevelLink().SkyDomeMaterial();
    if (map.skyMaterial) {
        map.skyMaterial->SetRenderMethod(72);
        map.skyMaterial->SetAlpha(static_cast<uint8_t>(map.daySkyAlpha));
    }
    QV.ResetSpriteFX();
    return true;
}

int32_t ReadMapInfo(const std::string& mapName, int32_t& unitsPerYard, std::string& csvFile) {
    if (!IsContentRelativeName(mapName)) {
        Log("Map %s refused: it leaves the Maps folder", mapName.c_str());
        return 0;
    }
    const IniMap ini = ReadMapIni(mapName);
    csvFile = IniText(ini, "Files", "CSVFile");
    unitsPerYard = IniGetInt(ini, "Settings", "UnitPerYard", 16);
    const std::string levelPath = FindLevel(IniText(ini, "Files", "VDLFile"));
    int32_t size = 0;
    if (!levelPath.empty()) {
        ActiveMapLevelLink().GetLevelInfo(levelPath, size);
    }
    return size;
}
