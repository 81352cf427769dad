// The game-level layer of the engine, one member of the hub: the current
// level's terrain and settings, the world quad tree, the 3D viewport, camera
// and lights, and the seven functions through which the engine calls the
// host program.
#pragma once

#include "engine/core/QVViewport.h"
#include "engine/render/QVRenderRecords.h"
#include "engine/scene/QVLight.h"
#include "engine/world/gameengine/QVGameEngineSettings.h"
#include "engine/world/gameengine/QVQuadTreeNode.h"
#include "engine/world/gameengine/QVTerrainPage.h"
#include "platform/d3dx9/D3DXMath.h"

#include "engine/world/entities/QVGameObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVTerrain;
class QVTexture;
class QVMaterial;
class QVRenderTarget;
class QVCamera;
class QVObject;
class QVEntity;
class QVEngineResource;
class QVGameObject;
class QVGameEntity;
class QVCharacterEntity;
class QVBspEntity;

using QVHostFunction = void (*)();
using QVPackageFunction = void (*)(char* name);
using QVDrawObjectFunction = bool (*)(QVGameEntity* entity);

// Grid points a side above which a world quad-tree node is split.
inline constexpr int32_t kQuadTreeLeafSize = 128;
inline constexpr int32_t kMaxTokens = 512;

class QVFile;

// A game function: objects of its name get their handlers from it.
struct VD_GAMEFUNCTION {
    std::string name;
    void (*initialiser)(QVGameObject* object) = nullptr;
};

class QVGameEngine {
public:
    QVGameEngine();
    ~QVGameEngine();
    // One instance lives in the hub; a copy would free its level twice.
    QVGameEngine(const QVGameEngine&) = delete;
    QVGameEngine& operator=(const QVGameEngine&) = delete;

    // Sets the display mode to viewWidth x viewHeight, the viewport over the
    // back buffer and the defaults of a new engine; keeps the staging,
    // package and post-draw functions and clears the other five.
    void Initialize();

    void RegisterHUDFunction(QVHostFunction function) { hudFunction = function; }
    void RegisterEndRenderFunction(QVHostFunction function) { endRenderFunction = function; }
    void RegisterRenderStagingFunction(QVRenderStagingFunction function) {
        renderStagingFunction = function;
    }
    void RegisterPackageFunction(QVPackageFunction function) { packageFunction = function; }
    void RegisterPostDrawFunction(QVHostFunction function) { postDrawFunction = function; }
    void RegisterLevelLoadCallback(QVHostFunction function) { levelLoadCallback = function; }
    void RegisterDrawObjCallback(QVDrawObjectFunction function) { drawObjectCallback = function; }
    // The host's drawing of its own figures into the reflection, called with
    // the world mirrored in the water plane (the post-draw function runs the
    // host's frame and cannot run twice).
    void RegisterReflectionFunction(QVHostFunction function) { reflectionFunction = function; }

    QVTerrain* GetTerrain() const { return terrain; }
    void SetDrawMode(long mode) { drawMode = static_cast<int32_t>(mode); }

    // --- World frame ---
    // One frame of the world; `elapsed` in sixtieths of a second. With
    // `entitiesOnly` the terrain, sky and water are left out.
    void DrawWorld(float elapsed, bool entitiesOnly);
    // The quad tree's visible entities, each in its object's render queue.
    void QueueEntities();
    void ClearRenderQueues();
    // Every object's queue through the batched renderer.
    void RenderEntityQueues();
    void RenderMeshNode(QVGameEntity* entity);
    // The collision cylinder and facing arrow when their switches are on.
    void DrawDebugShapes(QVGameEntity* entity) const;
    // An animated character: drawn in range, its pipeline left at 1.
    void RenderCharacterNode(QVGameEntity* entity);
    void RenderNodeAsIcon(QVGameEntity* entity);
    // The projection mapped to texture space as the texture transform of
    // stage 0 or 1; E_FAIL, with nothing set, for another stage or a failed
    // device call.
    long SetScreenSpaceMatrix(long stage);

    // --- Shadow mapping ---
    // The shadow-map engine from the level's shadow settings, from the start
    // folder; the settings' first word switches it on and off.
    void InitializeShadowMapEngine();
    void CloseShadowMapEngine();
    void SetShadowMapping(long on);
    // At level load: the stencil-shadow overlay, and the shadow-map engine
    // when the level turns it on; at level end both go.
    void PrepareLevelShadows();
    void FreeLevelShadows();
    // The scene for shadow mapping: the light placed around the camera, the
    // environment, then the shadow-map engine's splits.
    void DrawSceneShadowMapped(float elapsed);

    // --- Software shadows painted into the terrain's colour pages ---
    // The shadows of the entities marked static, kept as the pages' static
    // copies; a page no longer shadowed gets its base texels back.
    void DrawAllStaticShadows();
    // The shadows of the moving and selected entities over the static ones,
    // outdoors only; a page they left shows its static copy again.
    void DrawDynamicShadows();
    // Locks the page (once per pass) and restores the texels the pass paints
    // over: the static copy in the dynamic pass, else the base texels.
    void LockTerrainPage(long page);
    void UnlockAllTexturePages();
    // Darkens the texels x0..x1 of one row of the pages' whole texture,
    // continuing across page edges and around the texture's right edge.
    void Shadow_Line(long x0, long x1, long row);
    // The entity's triangles projected along the sun onto the ground plane
    // under it; faces of the alpha-masked methods only where the mask is.
    void DrawEntityShadow(QVEntity* entity);
    // The level's solid faces that rise above the terrain.
    void DrawBSPEntityShadow(QVBspEntity* level);

    // --- Environment: water, sky, fog and lens flare ---
    void LoadEnvironment(const std::string& levelName);
    void FreeEnvironment();
    void BuildFlareFromSettings();
    // The water drawn after the entities: the shader surface or the
    // projected reflection, opaque while the camera is below it.
    void DrawWorldWater();
    void DrawEnvironment();
    void DrawWater();
    // The environment, the queued objects, the host's reflection function and
    // the alpha polygons drawn into the reflection target, the world mirrored
    // in the water plane (objects only while the camera is above the water);
    // nothing without a target or camera. The frame runs it before its scene
    // while effect water shows the target.
    void RenderReflection();
    bool StartReflection();
    void EndReflection();
    // The wash colour over the whole active viewport; the frame lays it over
    // its scene while the camera is below the water.
    void DrawWash();

    // --- World quad tree over the terrain's grid points ---
    // Null for a range without extent in x or z.
    QV_QUADTREE_NODE* AllocQuadTreeNode(long x0, long z0, long x1, long z1);
    void SubDivideNode(QV_QUADTREE_NODE* node);
    // The tree over the terrain's grid, kept as the terrain's quad-tree root.
    void BuildQuadTree();
    void RecurseDeleteQuadTree(QV_QUADTREE_NODE* node);
    void FreeQuadTree();
    void ClearSubTree(QV_QUADTREE_NODE* node);
    // Marks the nodes the active camera sees; stops below an unseen node.
    void DetermineQuadTreeVisibility(QV_QUADTREE_NODE* node);
    // The deepest node from `node` down whose box strictly holds the box in
    // x and z.
    QV_QUADTREE_NODE* RecurseGetQuadTreeNode(QV_QUADTREE_NODE* node, QVBoundingBox* box);

    // --- Levels ---
    // Reads the level information and the height map's size; false when a
    // fatal report returned.
    bool GetLvlInfo(const std::string& level, int& worldSize);
    void LoadLevel(const std::string& level);
    void FreeLevel();
    void LoadTerrain();
    void SetFogging();
    // The level information file of the open library (or the current
    // folder): settings and entities, with the level-data check; false when
    // it cannot be opened. Also used by the level tool.
    bool LoadLevelInfo(const std::string& file, bool infoOnly);
    // The entities' variables from the same file.
    void LoadEntityCustoms(const char* file);
    // The colour map "terrain.jpg" cut into page textures and materials,
    // with the pages' shadow texel copies unless those are skipped.
    void InitializeTerrainMaterials();
    // A terrain page material's colour and render method.
    void UpdateMaterial(QVMaterial* material);

    // --- Packages and object scripts ---
    void LoadPackage(const std::string& file);
    QVGameObject* AddObject();
    void RegisterObjectInitFunction(const std::string& name, void (*initialiser)(QVGameObject*));
    void ResetObjectInitFunctions();
    void InitializeGameFunctions();
    // Registers the nine game functions built into the engine.
    void RegisterEnginePackage();
    void TriggerEvent(QVGameEntity* source, const std::string& event);
    void MakeSound(QVGameEntity* entity, const std::string& sound, float nearDistance,
                   float farDistance, float volume, bool loop);
    QVGameEntity* CreateGamePlayer(const std::string& object, D3DXVECTOR3 position);
    // Parses one object script of a package; public for the tools and tests.
    void ParseScriptFile(const std::string& file, const std::string& package);
    // The model named by the object's "SHADOW:" line.
    void LoadShadowMeshFile(QVGameObject* object);

    // --- Instances ---
    QVGameEntity* AddInstance(QVGameObject* object, D3DXVECTOR3* position);
    QVGameEntity* AddInstanceByName(const std::string& objectName, D3DXVECTOR3* position);
    long FindUniqueNumber(const std::string& objectName, long start);
    void UpdateEntities(float elapsed);
    void EntityCoordinateFix(QVEntity* entity);
    void CharacterCoordinateFix(QVCharacterEntity* character);
    void BSPEntityCoordinateFix(QVBspEntity* level);
    void InitialiazeDetailEntities();
    void FreeDetailEntities();
    // Moves the detail entities that left the window around the camera to
    // its other side and gives them the vegetation map's model there.
    void UpdateDetailEntities();
    // The visible detail entities, faded out towards the window's edge.
    void DrawDetailEntities();
    // The level tool's grid pointers: the model, and the cells of the
    // selected rectangle or of the round brush.
    void LoadLightPointers();
    void DrawPointers();
    void DrawPointersBrush(long size);
    void AlterLand(float x, float z, long amount);
    long CountSelectedEntities();
    void DeleteSelectedEntities();
    void DeselectAllEntities();
    void DuplicateSelectedEntities();
    QVGameEntity* GetFirstSelectedEntity();
    void MoveSelectedEntities(D3DXVECTOR3 delta);
    void RotateSelectedEntities(D3DXVECTOR3 degrees);
    void SelectAllEntities();
    void SelectAllSimilar();
    void SelectEntitiesByType(const std::string& objectName);

    D3DXVECTOR3 sunDirection{0.0f, 0.0f, 0.0f};
    QVTerrain* terrain = nullptr;
    int32_t terrainPageCount = 0;
    TerrainPage terrainPages[kTerrainPages] = {};
    int32_t terrainPageSize = 0;
    QVTexture* pageTextures[512] = {};
    uint16_t shadowColour = 0xF7DE;
    int32_t shadowPagesLocked = 0;
    QVTexture* pageSecondTexture = nullptr;
    int32_t drawMode = 0;
    QVGameObject* currentObject = nullptr;
    QVGameEntity* currentEntity = nullptr;
    float lodDistance[4] = {};
    // The reflection of projected-reflection water, the water model's
    // material and the water overlay.
    std::unique_ptr<QVRenderTarget> reflectionTarget;
    QVMaterial* waterMaterial = nullptr;
    QVObject* washSprite = nullptr;
    QVEntity* washEntity = nullptr;
    QVTexture* washTexture = nullptr;
    QVMaterial* washMaterial = nullptr;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t maxParticles = 0;
    int32_t maxEmitters = 0;
    char packagePath[128] = {};
    char levelPath[128] = {};
    int32_t quadTreeSettings = 0;
    float quadTreeMinHeight = 0.0f;
    float quadTreeMaxHeight = 0.0f;
    int32_t editorMode = 0;
    int32_t outdoorMode = 0;
    int32_t showCollisionCylinders = 0;
    int32_t showAngles = 0;
    int32_t drawAttachedBsp = 0;
    int32_t shadowVolumes = 0;
    uint8_t shadowVolumeColour[4] = {};
    float shadowVolumeLength = 0.0f;
    QVRenderStagingFunction renderStagingFunction = nullptr;
    QVHostFunction hudFunction = nullptr;
    QVHostFunction endRenderFunction = nullptr;
    QVPackageFunction packageFunction = nullptr;
    QVHostFunction postDrawFunction = nullptr;
    QVDrawObjectFunction drawObjectCallback = nullptr;
    QVHostFunction levelLoadCallback = nullptr;
    QVHostFunction reflectionFunction = nullptr;
    float collisionRange = 0.0f;
    QV_ProjectSettings projectSettings;
    float reflectionValue = 0.0f;
    int32_t pointerAnchorX = 0;
    int32_t pointerCursorX = 0;
    int32_t pointerAnchorZ = 0;
    int32_t pointerCursorZ = 0;
    int32_t showPointers = 0;
    int32_t pointerBrushSize = 0;
    QVObject* pointerModel = nullptr;
    QVEntity* pointerEntity = nullptr;
    float pointerScale = 0.25f;
    QVEngineResource* lightPointer = nullptr;
    QVViewport viewport;
    QVCamera* camera = nullptr;
    QVLightList lights;
    float unitBox[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    float worldExtent = 0.0f;
    int32_t worldExtentInt = 0;
    int32_t clearedNodeCount = 0;
    int32_t visibleNodeCount = 0;
    int32_t quadTreeNodeCount = 0;
    ScriptToken tokens[kMaxTokens] = {};
    int32_t tokenCount = 0;
    int32_t tokenDataSize = 0;
    std::string levelChangeTarget;
    int32_t levelChangePending = 0;
    int32_t savedPipeline = 0;
    int32_t currentPipeline = 0;
    float visibilityRange = 0.0f;
    std::vector<std::unique_ptr<VD_GAMEFUNCTION>> objectInitFunctions;
    // The shadow-map engine's two scene passes.
    void (*casterCallback)() = nullptr;
    void (*receiverCallback)() = nullptr;

private:
    static void DrawShadowCasters();
    static void DrawShadowReceivers();
    void DrawShadowQueues(bool casters);
    void ResetQueueDrawing();
    void PlaceShadowLight();
    void Visit(QV_QUADTREE_NODE* node, bool enterAll);
    bool ReadInfoChunk(QVFile& file, uint16_t id, int32_t length, bool& stop);
    bool ReadEntityChunk(QVFile& file, uint16_t id);
    void FoldImagesIntoCheck();
    void ReadVariableChunk(QVFile& file, uint16_t id);
    void LoadObjects();
    void PlaceObjectEntity(QVGameEntity* entity, QVGameObject* object);
    void PlaceMeshEntity(QVGameEntity* entity, QVGameObject* object);
    void InitializeShadows();
    // Pages to paint, a terrain and a sun that is not level; the texels a
    // row of the pages' texture holds, or 0.
    int32_t ShadowTextureSize() const;
    // Shadow_Line, each texel only where its coverage byte is set (all of
    // them without coverage).
    void ShadowSpan(long x0, long x1, long row, const uint8_t* coverage);
    void DrawEntityListShadows(bool dynamic);
    void SettlePages(bool dynamic);
    void InitializeFogSettings();
    void AddToken(const std::string& name, long type);
    bool ApplyScriptLine(const char* line);
    void FinishScript(QVGameObject* object, const std::string& package);
    void LoadLODMeshFile(QVGameObject* object, long index);
    void LoadIconFile(QVGameObject* object);
    static long IsCharacter(const char* name);
    static long IsBSP(const char* name);
    void AllocateDetailEntities(long count);
    void PlaceDetailEntity(DetailEntity& detail);
    void FreeLightPointers();
    void DrawPointerCell(long column, long row);
    void FreeTerrainPages();
    void StartLevelMusic();
    // Moves the position by the world size towards the camera; true when it
    // moved.
    bool WrapNearCamera(D3DXVECTOR3& at) const;
    void LoadCharacterPackage(const std::string& file);
    QVCharacterEntity* MakeCharacterEntity(QVGameEntity* entity, const QVGameObject* object);
    void PlaceCharacterEntity(QVGameEntity* entity, QVGameObject* object);
    void AddCharacterInstance(QVGameEntity* entity, QVGameObject* object, D3DXVECTOR3 ground,
                              D3DXVECTOR3 where);
    void AnimateCharacter(QVCharacterEntity* character, float elapsed);
    // The object's level placed with the entity's position, rotation and
    // first scale component; null (ERROR logged) when there is none.
    QVBspEntity* MakeBspEntity(QVGameEntity* entity, QVEngineResource* level, const char* name);
    void PlaceBspEntity(QVGameEntity* entity, QVGameObject* object);
    void AddBspInstance(QVGameEntity* entity, QVGameObject* object, D3DXVECTOR3 ground);
    // The object's collision level, moving with the entity.
    void AttachCollisionBsp(QVGameEntity* entity, const QVGameObject* object, const char* name);
    void GoToFolder(const char* folder);
    void DrawScene(float elapsed, bool entitiesOnly);
    void AdvanceLevelValues(float elapsed);
    void SetSceneLights();
    void RenderQueue(QVGameObject* object, bool drawSelected);
    void RenderQueuedCharacter(QVGameEntity* entity);
    bool EffectWaterShown() const;
    bool ReflectionWanted(bool entitiesOnly) const;
    // The render queues and the host's reflection function under the mirror,
    // the scene's lights mirrored with them.
    void DrawMirroredObjects();
    bool WashWanted(bool entitiesOnly) const;
    void SetPipeline(int32_t mode);
    // The entity's stencil shadow volume, when its object casts one and
    // volumes are on, built from the sun.
    void MakeShadowVolume(QVGameEntity* entity);
    // Rebuilds the volume of a casting, selected or just wrapped entity whose
    // volume was made from `drawn` (or from a morphing character).
    void RebuildShadowVolume(QVGameEntity* entity, const QVEntity* drawn, bool wrapped);
    void LoadWater(const char* modelName);
    void FreeWater();
    void LoadSky();
    void FreeSky();
    void InitializeBumpWater();
    void InitializeWaterOverlayMaterial();
    void SetWaterMatrix();
    void DrawSkyEntity(QVEntity* entity, const uint8_t* ambient);
    void ClearToFogColour();
};

} // namespace Quorvane
