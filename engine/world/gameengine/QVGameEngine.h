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
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <string>

namespace Quorvane {

class QVTerrain;
class QVTexture;
class QVCamera;
class QVObject;
class QVEntity;
class QVEngineResource;
class QVGameObject;
class QVGameEntity;

using QVHostFunction = void (*)();
using QVPackageFunction = void (*)(char* name);
using QVDrawObjectFunction = bool (*)(QVGameEntity* entity);

// Grid points a side above which a world quad-tree node is split.
inline constexpr int32_t kQuadTreeLeafSize = 128;

class QVGameEngine {
public:
    QVGameEngine();
    ~QVGameEngine();
    // One instance lives in the hub; a copy would free its level twice.
    QVGameEngine(const QVGameEngine&) = delete;
    QVGameEngine& operator=(const QVGameEngine&) = delete;

    // Sets the display mode to viewWidth x viewHeight, the viewport over the
    // back buffer and the defaults of a new engine; keeps the staging,
    // package and post-draw functions and clears the other four.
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

    QVTerrain* GetTerrain() const { return terrain; }
    void SetDrawMode(long mode) { drawMode = static_cast<int32_t>(mode); }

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

    D3DXVECTOR3 sunDirection{0.0f, 0.0f, 0.0f};
    QVTerrain* terrain = nullptr;
    int32_t terrainPageCount = 0;
    int32_t terrainPageSize = 0;
    QVTexture* pageTextures[512] = {};
    uint16_t shadowColour = 0xF7DE;
    int32_t shadowPagesLocked = 0;
    QVTexture* pageSecondTexture = nullptr;
    int32_t drawMode = 0;
    QVGameObject* currentObject = nullptr;
    QVGameEntity* currentEntity = nullptr;
    float lodDistance[4] = {};
    // The reflection target, environment texture and water overlay materials.
    void* waterEnvironment[7] = {};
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
    std::string levelChangeTarget;
    int32_t levelChangePending = 0;
    int32_t savedPipeline = 0;
    int32_t currentPipeline = 0;
    float visibilityRange = 0.0f;

private:
    void Visit(QV_QUADTREE_NODE* node, bool enterAll);
};

} // namespace Quorvane
