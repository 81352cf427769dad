// The settings records of a level: the game-engine settings (terrain scale,
// fog, water, sky, music, packages, splat textures) and the project settings
// that embed them. The level information reader fills them.
#pragma once

#include "engine/render/QVWater.h"
#include "engine/world/terrain/QVSplatTexture.h"

#include <cstdint>
#include <list>
#include <string>

namespace Quorvane {

class QVLensFlare;
class QVGameObject;
class QVObject;
class QVEntity;
class QVMaterial;

inline constexpr int32_t kDetailTypes = 16;
inline constexpr int32_t kDetailModels = 16;
inline constexpr int32_t kMaxDetailEntities = 65536;

struct DetailModel {
    char objectName[32];
    QVGameObject* object;
    QVObject* mesh;
    QVMaterial* material;
};

struct DetailType {
    uint32_t key;
    int32_t modelCount;
    DetailModel models[kDetailModels];
    uint8_t hideBelowWater;
    uint8_t hideAboveWater;
};

struct DetailEntity {
    QVEntity* entity;
    int32_t visible;
    QVMaterial* material;
};

struct QV_DetailEntitySettings {
    DetailType detailTypes[kDetailTypes] = {};
    int32_t detailTypeCount = 0;
    DetailEntity* detailEntities = nullptr;
    int32_t detailEntityCount = 0;
    int32_t detailRangeInt = 0;
    float fadeStart = 0.0f;
    float fadeEnd = 0.0f;
    int32_t vegMapWidth = 0;
    int32_t vegMapHeight = 0;
    uint32_t* vegMap = nullptr;
    char vegMapName[128] = {};
};

inline constexpr int32_t kTexGenLayers = 8;
inline constexpr int32_t kLensFlares = 8;

struct QV_LENSFLARE_SETTINGS {
    int32_t flareCount = 0;
    char names[kLensFlares][32] = {};
    float position[3] = {};
    float values[kLensFlares][2] = {};
    uint8_t on = 0;
};

class QV_GameEngineSettings {
public:
    QV_GameEngineSettings() = default;
    QV_GameEngineSettings(const QV_GameEngineSettings&) = default;
    QV_GameEngineSettings& operator=(const QV_GameEngineSettings&) = default;
    ~QV_GameEngineSettings() = default;

    // Appends the name, also when it is listed already.
    void AddPackage(const std::string& name) { packages.push_back(name); }
    // Removes the first entry equal to the name (case-sensitive).
    void RemovePackage(const std::string& name);
    // The entry at that position, null at or past the end.
    const char* GetPackageName(long index) const;
    void AddRef() {}
    void DecRef() {}

    int32_t cellSize = 1;
    int32_t heightScale = 1;
    int32_t terrainViewSize = 32;
    int32_t fogEnable = 0;
    uint8_t fogColour[3] = {};
    uint32_t fogColourArgb = 0;
    float fogNear = 1.0f;
    float fogFar = 65535.0f;
    float fogNear2 = 1.0f;
    float fogFar2 = 65535.0f;
    int32_t chunk1006Value = 0;
    int32_t chunk1004Value = 0;
    // Shader water (the engine's water surface) and projected-reflection
    // water switches.
    int32_t reflectiveWater = 0;
    int32_t bumpWater = 0;
    float waterHeight = 0.0f;
    // Plane scale (and shader-water extent), scroll offsets within (-1, 1),
    // scroll speeds per sixtieth of a second, alpha 0..255.
    float waterScale = 0.0f;
    float waterScrollU = 0.0f;
    float waterScrollV = 0.0f;
    float waterSpeedU = 0.0f;
    float waterSpeedV = 0.0f;
    float waterAlpha = 0.0f;
    uint8_t washColour[3] = {};
    // The first water name is carried, not used.
    char waterTexture[128] = {};
    char bumpWaterModel[128] = {};
    char waterModel[128] = {};
    // Chunk 0x1018's nine water-surface values, in the order they are read.
    int32_t waterSurface[9] = {};
    QVObject* waterObject = nullptr;
    QVEntity* waterEntity = nullptr;
    QVWater water;
    QVObject* skyDomeObject = nullptr;
    QVEntity* skyDomeEntity = nullptr;
    QVObject* skyPlaneObject = nullptr;
    QVEntity* skyPlaneEntity = nullptr;
    // Cloud texture scroll offsets and speeds per sixtieth of a second.
    float skyScrollU = 0.0f;
    float skyScrollV = 0.0f;
    float skySpeedU = 0.0f;
    float skySpeedV = 0.0f;
    float skyPlaneHeight = 0.0f;
    float skyPlaneScale = 0.0f;
    float skyPlaneAlpha = 255.0f;
    float skyDomeScale = 0.0f;
    uint8_t skyCubeColour[3] = {};
    uint8_t skyLayerColour[3] = {};
    // Non-zero: the cloud plane darkens what lies behind; zero: it adds.
    uint8_t skyFlag = 0;
    // Repeat factor of the cloud texture.
    float skyValue = 1.0f;
    char skyDomeModel[128] = {};
    char skyPlaneModel[128] = {};
    QV_LENSFLARE_SETTINGS lensFlareSettings;
    QVLensFlare* lensFlare = nullptr;
    float physicsValues[6] = {5.0f, 5.0f, 0.001f, 0.001f, 0.01f, 0.01f};
    float wavePhaseX = 0.0f;
    float wavePhaseZ = 0.0f;
    std::list<std::string> packages;
    int32_t musicMode = 0;
    int32_t musicTrack = 0;
    char musicName[128] = {};
    int32_t musicValue = 0;
    float splatTextureScale = 0.0f;
    float detailRange = 50.0f;
    char levelTexts[3][128] = {};
    char levelDescription[1024] = {};
    int32_t noWrap = 0;
    int32_t skipShadowPages = 0;
    int32_t splatTerrain = 0;
    QV_SPLAT_TEXTURE splatTextures[kSplatTextures] = {};
    int32_t splatTextureCount = 0;
    float splatScale = 128.0f;
};

struct QV_TexGenLayer {
    uint8_t enable = 0;
    char name[32] = {};
    int32_t values[2] = {};
};

struct QV_TexGenSettings {
    QV_TexGenLayer layers[kTexGenLayers];
    int32_t layerCount = 0;
};

class QV_ProjectSettings {
public:
    QV_ProjectSettings() = default;
    QV_ProjectSettings(const QV_ProjectSettings&) = default;
    QV_ProjectSettings& operator=(const QV_ProjectSettings&) = default;
    void AddRef() {}
    void DecRef() {}

    char levelName[32] = {};
    int32_t levelKind = 0;
    QV_TexGenSettings texGenSettings;
    QV_GameEngineSettings settings;
    QV_DetailEntitySettings detailEntitySettings;
    int32_t shadowMapSettings[12] = {};
};

} // namespace Quorvane
