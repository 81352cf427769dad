// Loading and freeing a level: the level library's information, terrain,
// packages, the drawn element of every entity, the entities' variables and
// spawn handlers, and the detail entities.
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/gameengine/QVLevelReader.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cstdlib>
#include <cstring>

namespace Quorvane {
namespace {

// Takes a level from its library to a running world and back. LoadLevel reads the level
// information first, because its settings steer the later steps: level kind 0 brings terrain, quad
// tree and static shadows, and the package list feeds LoadPackage. Outside the editor the library
// is open for terrain and environment, closed while packages load, and opened again for the
// entities' variables. LoadObjects matches entities to objects by name, so it runs after the
// packages and before the Spawn calls. FreeLevel empties the entity and object lists before it
// deletes the resources.
void ResetShadowMapSettings(int32_t* words) {
    // Word 0 keeps its value here; FreeLevel is what zeroes it.
    words[1] = 1024;
    static constexpr float kValues[8] = {0.5f,    1000.0f, 4000.0f,    45.0f,
                                         3200.0f, 0.0f,    2.6179938f, 4.0f};
    for (int32_t i = 0; i < 8; ++i) {
        // The floats go into the integer words bit for bit. A plain assignment would convert them,
        // turning 0.5 into 0.
        std::memcpy(&words[2 + i], &kValues[i], 4);
    }
}

void UnbindStreams() {
    for (int32_t i = 0; i < 8; ++i) {
        // The cache entry is reset together with the device's stream so that the two agree;
        // without a device only the cache is reset.
        QV.streamCache[i] = QVStreamCacheEntry{};
        if (QV.device) {
            QV.device->SetStreamSource(static_cast<UINT>(i), nullptr, 0, 0);
        }
    }
}

} // namespace

void QVGameEngine::GoToFolder(const char* folder) {
    // An empty folder leaves the current directory alone. Otherwise the start path comes first, so
    // a relative folder does not depend on where an earlier step ended.
    if (folder[0]) {
        QV.fileSystem.GoStartPath();
        QV.fileSystem.ChangeDir(folder);
    }
}

// Finds the world's edge length without building the level: it reads the level information and
// takes the width of the height image. Unlike LoadLevel it does not change to levelPath, so the
// level name is looked up from the current folder.
bool QVGameEngine::GetLvlInfo(const std::string& level, int& worldSize) {
    ResetShadowMapSettings(projectSettings.shadowMapSettings);
    UnbindStreams();
    if (!editorMode) {
        if (!QV.fileSystem.FileExists(level)) {
            QV.FatalError("Level not found", level.c_str());
            return false;
        }
        QV.fileSystem.OpenLibrary(level);
    }
    LoadLevelInfo("terrain.lvl", true);
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = QVImage::LoadTGA("height.tga", &width, &height);
    // Only the width is wanted, and free accepts null, so a failed load passes through here too
    // and the library is closed before the error is raised.
    std::free(pixels);
    if (!editorMode) {
        QV.fileSystem.CloseLibrary();
    }
    if (!pixels) {
        QV.FatalError("Cannot open heightfield TGA", "height.tga");
        return false;
    }
    // The product is formed in floats, so a huge one is clamped instead of overflowing an integer.
    // A cell size of 400 and a width of 256 give 102400.
    worldSize = level::ClampedRound(static_cast<float>(projectSettings.settings.cellSize) *
                                    static_cast<float>(width));
    return true;
}

void QVGameEngine::LoadLevel(const std::string& level) {
    ResetShadowMapSettings(projectSettings.shadowMapSettings);
    UnbindStreams();
    if (!editorMode) {
        GoToFolder(levelPath);
        if (!QV.fileSystem.FileExists(level)) {
            QV.FatalError("Level not found", level.c_str());
            return;
        }
        QV.fileSystem.OpenLibrary(level);
    }
    if (LoadLevelInfo("terrain.lvl", false) && !editorMode) {
        // The 64-bit sum is compared in two halves: 0x100000002 gives low 2 and high 1. The level
        // information must be read completely before this, and a mismatch is only logged; loading
        // goes on.
        const auto low = static_cast<int32_t>(static_cast<uint64_t>(gLevelCheck.sum));
        const auto high = static_cast<int32_t>(static_cast<uint64_t>(gLevelCheck.sum) >> 32);
        if (low != gLevelCheck.checkLow || high != gLevelCheck.checkHigh) {
            QV.LogMessage(QV_LOG_WARNING, "Level data check failed: %s", level.c_str());
        }
    }
    if (projectSettings.levelKind == 0) {
        LoadTerrain();
    }
    // LoadTerrain leaves this at 1, so it is set after that call; the environment and the packages
    // then load under -1.
    QV.settings.textureReduction = -1;
    LoadEnvironment(level);
    if (!editorMode) {
        QV.fileSystem.CloseLibrary();
    }
    // A copy of the list, so that the extra package can be added without changing the project
    // settings.
    std::vector<std::string> names(projectSettings.settings.packages.begin(),
                                   projectSettings.settings.packages.end());
    if (!editorMode) {
        names.emplace_back("replay.dat");
    }
    for (const std::string& package : names) {
        GoToFolder(packagePath);
        char buffer[256] = {};
        // The host's callback gets a writable buffer and may replace the name or blank it; a blank
        // name skips the package. Names longer than 255 characters are cut.
        std::snprintf(buffer, sizeof(buffer), "%s", package.c_str());
        if (packageFunction) {
            packageFunction(buffer);
        }
        if (buffer[0]) {
            LoadPackage(buffer);
        }
    }
    // The tree must stand before LoadObjects, because PlaceObjectEntity looks up each placed
    // entity's node.
    if (projectSettings.levelKind == 0) {
        BuildQuadTree();
    }
    LoadObjects();
    GoToFolder(levelPath);
    if (!editorMode) {
        QV.fileSystem.OpenLibrary(level);
    }
    LoadEntityCustoms("terrain.lvl");
    const std::vector<QVGameObject*> objects = GameObjects();
    currentObject = objects.empty() ? nullptr : objects.front();
    if (projectSettings.levelKind == 0) {
        DrawAllStaticShadows();
    }
    InitializeGameFunctions();
    for (QVGameEntity* entity : GameEntities()) {
        // Entities that got no object, for lack of a match or of anything to show, are passed
        // over.
        if (entity->object) {
            entity->object->Spawn(entity);
            entity->AdjustPhysics();
        }
    }
    InitialiazeDetailEntities();
    if (!editorMode) {
        QV.fileSystem.CloseLibrary();
    }
    PrepareLevelShadows();
    StartLevelMusic();
    QV.particleEngine.AllocParticles(maxParticles);
    QV.particleEngine.AllocEmitters(maxEmitters);
}

// Mode 1 plays a track of the compact disc; mode 3 leaves the music files'
// folder current for the host's player.
void QVGameEngine::StartLevelMusic() {
    const QV_GameEngineSettings& s = projectSettings.settings;
    if (s.musicMode == 3) {
        QV.fileSystem.GoStartPath();
        QV.fileSystem.ChangeDir("music");
    } else if (s.musicMode == 1) {
        QVCDMusic& cd = QV.media.cdMusic;
        cd.Initialize();
        cd.Play(s.musicTrack);
        cd.volume = 0.5f;
        QV.media.mixer.SetCDVolume(0.5f);
    }
}

void QVGameEngine::LoadTerrain() {
    const QV_GameEngineSettings& s = projectSettings.settings;
    terrain = static_cast<QVTerrain*>(QV.CreateResource("terrain", QV_RESOURCE_TERRAIN));
    if (!terrain) {
        return;
    }
    terrain->textureScale = s.splatTextureScale;
    if (s.splatTerrain) {
        std::copy(std::begin(s.splatTextures), std::end(s.splatTextures), terrain->splatTextures);
        terrain->splatCount = s.splatTextureCount;
        terrain->LoadSplatTextures();
    }
    QV.settings.textureReduction = 1;
    terrain->Initialize(s.terrainViewSize, s.splatTerrain ? kTerrainSplat : 1, s.cellSize,
                        s.heightScale);
    terrain->texCoordMin = 0.01125f;
    terrain->texCoordMax = 0.98875f;
    terrain->LoadTerrain("height.tga");
    // Known only once the height image has set the grid. 256 cells of 400 give an extent of
    // 102400, while worldExtentInt holds half of it, 51200. The width alone is used, and
    // RenderMeshNode tests both x and z against it.
    worldExtent = static_cast<float>(terrain->gridWidth) * static_cast<float>(terrain->cellSize);
    worldExtentInt = level::ClampedRound(worldExtent) / 2;
    if (s.noWrap) {
        terrain->noWrap = 1;
        terrain->fixedPosition = 1;
    }
    InitializeFogSettings();
}

void QVGameEngine::InitializeFogSettings() {
    QV_GameEngineSettings& s = projectSettings.settings;
    // Packs the three colour bytes from the top down with 255 in the lowest byte: 1, 2, 3 become
    // 0x010203FF.
    s.fogColourArgb =
        ((static_cast<uint32_t>(s.fogColour[0]) * 256 + s.fogColour[1]) * 256 + s.fogColour[2]) *
            256 +
        255;
    QV.fog.SetColor(s.fogColourArgb);
    QV.fog.SetRange(s.fogNear, s.fogFar);
    // Only bit 0 switches the fog on; a value of 2 counts as off.
    QV.fog.SetState(s.fogEnable & 1);
}

// Puts the fog back as the level wants it, for example after the pointer drawing has turned it
// off.
void QVGameEngine::SetFogging() {
    QV_GameEngineSettings& s = projectSettings.settings;
    if (s.fogEnable & 1) {
        InitializeFogSettings();
    } else {
        QV.fog.SetState(0);
    }
}

void QVGameEngine::LoadObjects() {
    for (QVGameEntity* entity : GameEntities()) {
        QVGameObject* object = FindGameObject(entity->objectName);
        if (object) {
            PlaceObjectEntity(entity, object);
        }
    }
}

void QVGameEngine::PlaceObjectEntity(QVGameEntity* entity, QVGameObject* object) {
    // The character flag is tested first, so it wins when an object carries both flags.
    if (object->flags & kObjectCharacter) {
        PlaceCharacterEntity(entity, object);
    } else if (object->flags & kObjectBsp) {
        PlaceBspEntity(entity, object);
    } else {
        PlaceMeshEntity(entity, object);
    }
    AttachCollisionBsp(entity, object, "CLevel");
    entity->GetQuadTreeNode(false);
}

// The object's first mesh, else its icon (hidden outside the level tool).
void QVGameEngine::PlaceMeshEntity(QVGameEntity* entity, QVGameObject* object) {
    QVObject* shown = object->lodObjects[0] ? object->lodObjects[0] : object->iconSprite;
    // With neither mesh nor icon the entity is left before it is given its object here.
    if (!shown) {
        return;
    }
    entity->object = object;
    if (!object->lodObjects[0]) {
        // Bits 0x40 and 0x80 are cleared before the new flags go in, so no old setting survives in
        // them. QueueEntities leaves hidden entities out of the queues.
        entity->flags = static_cast<uint16_t>((entity->flags & ~0xC0) | QV_GE_ICON |
                                              (editorMode ? 0 : QV_GE_HIDDEN));
    }
    QVEntity* drawn = QV.CreateEntity(shown, object->name);
    if (!drawn) {
        return;
    }
    drawn->SetPosition(entity->position);
    drawn->SetRotation(entity->rotation);
    drawn->SetScale(entity->scale);
    drawn->flags |= kOwnedByGameEntity;
    drawn->gameEntity = entity;
    entity->sceneEntity = drawn;
    // Only a real mesh gets a shadow volume; an icon does not.
    if (object->lodObjects[0]) {
        MakeShadowVolume(entity);
    }
}

void QVGameEngine::FreeLevel() {
    FreeLevelShadows();
    projectSettings.shadowMapSettings[0] = 0;
    QV.gameEntities.Clear();
    QV.gameObjects.Clear();
    // Both pointed into the lists just emptied, so they must not outlive them.
    currentEntity = nullptr;
    currentObject = nullptr;
    FreeDetailEntities();
    FreeTerrainPages();
    terrainPageCount = 0; // the page textures go with the level's resources
    FreeQuadTree();
    QV.DeleteAllResource(QV_RESOURCE_TERRAIN);
    terrain = nullptr;
    QVCDMusic& cd = QV.media.cdMusic;
    if (cd.playing) {
        cd.Stop();
        cd.Close();
    }
    FreeEnvironment();
    QV.particleEngine.FreeParticles();
    QV.particleEngine.FreeEmitters();
    for (const int32_t kind : {3, 4, 6, 7}) {
        QV.DeleteAllResource(static_cast<QV_RESOURCE_TYPE>(kind));
    }
}

} // namespace Quorvane
