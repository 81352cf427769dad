// The hub's resource operations: every resource is made, found and deleted
// through the list of its kind, and told of lost and reset devices.
#include "engine/core/QVEngine.h"
#include "engine/render/QVFont.h"
#include "engine/render/QVLatentOcclusionQueryBank.h"
#include "engine/render/QVLensFlare.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVPointSpriteList.h"
#include "engine/render/QVXFont.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVInstanceBuffer.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVShadowMap.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/terrain/QVTerrain.h"
#include "engine/world/terrain/QVTerrainDecal.h"

namespace Quorvane {
namespace {

// The hub list that holds each kind.
constexpr int32_t kListOfKind[kResourceKinds] = {1,  0,  4,  3,  5,  7,  8,  2,  9,
                                                 6,  10, 11, 12, 14, 15, 16, 17, 18,
                                                 19, 20, 21, 22, 23, 24, 13, 25, 26};

// Objects, entities and cameras compare names with their case.
bool ExactCase(QV_RESOURCE_TYPE kind) {
    return kind == QV_RESOURCE_OBJECT || kind == QV_RESOURCE_ENTITY || kind == QV_RESOURCE_CAMERA;
}

// Kinds 4 and 22 have no enumerator but lie inside the range, so they pass here. The table gives
// them lists 5 and 23, which lets the lookups index it without a second test.
bool ValidKind(int32_t kind) {
    return kind >= 0 && kind < kResourceKinds;
}

// The classes the engine can make so far.
QVEngineResource* Construct(QV_RESOURCE_TYPE kind) {
    // A sound file kind lands in the default branch as well, although CreateResource refuses it
    // before coming here. A new kind needs a case here and an entry in kListOfKind.
    switch (kind) {
    case QV_RESOURCE_MATERIAL:
        return new QVMaterial;
    case QV_RESOURCE_TEXTURE:
        return new QVTexture;
    case QV_RESOURCE_PIXELSHADER:
        return new QVPixelShader;
    case QV_RESOURCE_VERTEXSHADER:
        return new QVVertexShader;
    case QV_RESOURCE_OBJECT:
        return new QVObject;
    case QV_RESOURCE_ENTITY:
        return new QVEntity;
    case QV_RESOURCE_MATERIALEFFECT:
        return new QVMaterialEffect;
    case QV_RESOURCE_CAMERA:
        return new QVCamera;
    case QV_RESOURCE_FONT:
        return new QVFont;
    case QV_RESOURCE_TERRAIN:
        return new QVTerrain;
    case QV_RESOURCE_CHARACTER:
        return new QVCharacter;
    case QV_RESOURCE_CHARACTERENTITY:
        return new QVCharacterEntity;
    case QV_RESOURCE_PARTICLESYSTEM:
        return new QVParticleSystem;
    case QV_RESOURCE_GAMEOBJECT:
        return new QVGameObject;
    case QV_RESOURCE_GAMEENTITY:
        return new QVGameEntity;
    case QV_RESOURCE_POINTSPRITELIST:
        return new QVPointSpriteList;
    case QV_RESOURCE_LENSFLARE:
        return new QVLensFlare;
    case QV_RESOURCE_OCCLUSIONQUERYBANK:
        return new QVLatentOcclusionQueryBank;
    case QV_RESOURCE_INSTANCEBUFFER:
        return new QVInstanceBuffer;
    case QV_RESOURCE_XFONT:
        return new QVXFont;
    case QV_RESOURCE_BSP:
        return new QVBsp;
    case QV_RESOURCE_BSPENTITY:
        return new QVBspEntity;
    case QV_RESOURCE_SHADOWMAP:
        return new QVShadowMap;
    case QV_RESOURCE_TERRAINDECAL:
        return new QVTerrainDecal;
    default:
        return nullptr;
    }
}

} // namespace

// Makes an object of the kind's class, labels it and hands it to the kind's list, which owns it
// from then on. The name is not checked for duplicates: a second resource of the same name is
// added too, and FindResource then returns the later one. Null means that nothing was made.
void* QVEngine::CreateResource(const std::string& name, QV_RESOURCE_TYPE kind) {
    if (!ValidKind(kind) || kind == 4 || kind == 22) {
        return nullptr;
    }
    // Sound files belong to the sound engine, which loads them itself.
    if (kind == QV_RESOURCE_SOUNDFILE) {
        LogMessage(QV_LOG_ERROR,
                   "CreateResource: sound files are made by the sound engine, not as resources");
        return nullptr;
    }
    QVEngineResource* resource = Construct(kind);
    if (!resource) {
        return nullptr;
    }
    // Name and type are written after construction, so a constructor still finds the base's empty
    // name and material kind.
    resource->name = name;
    resource->type = kind;
    // The list index differs from the kind: a texture, kind 1, goes to list 0 and a camera, kind
    // 8, to list 9.
    resourceLists[kListOfKind[kind]].Add(resource);
    // The void pointer carries the address as a QVEngineResource, so that is the type to cast back
    // to before going on to the derived class.
    return resource;
}

// A reference cannot be null, so a kind out of range yields the material list instead.
const QVResourceList& QVEngine::ResourceList(QV_RESOURCE_TYPE kind) const {
    return resourceLists[ValidKind(kind) ? kListOfKind[kind] : kListOfKind[QV_RESOURCE_MATERIAL]];
}

// Null stands for an unknown name as well as for a kind out of range. NextInChain relies on this
// for materials, whose names match without regard to case.
QVEngineResource* QVEngine::FindResource(const std::string& name, QV_RESOURCE_TYPE kind) {
    if (!ValidKind(kind)) {
        return nullptr;
    }
    const QVResourceList& list = resourceLists[kListOfKind[kind]];
    return ExactCase(kind) ? list.FindCaseSensitive(name) : list.Find(name);
}

// The pointer is looked up before it is read, so a resource deleted earlier
// is never touched.
void QVEngine::DeleteResource(QVEngineResource* resource) {
    // The kind cannot be read from a pointer that may be stale, so the lists are searched by
    // address. The return after the first match matters because the resource is gone by then. The
    // use count is not consulted here, so a holder of a reference does not delay the deletion.
    for (QVResourceList& list : resourceLists) {
        if (resource && list.GetResourceIndex(resource) >= 0) {
            list.Delete(resource);
            return;
        }
    }
}

// Unlike ResourceList, a kind out of range does nothing here; falling back would empty the
// materials.
void QVEngine::DeleteAllResource(QV_RESOURCE_TYPE kind) {
    if (ValidKind(kind)) {
        resourceLists[kListOfKind[kind]].Clear();
    }
}

// The numbers are list indexes, not kinds: the order starts with materials (list 1) and textures
// (list 0), then vertex shaders (3) and pixel shaders (4). Material effects (2) come after list 8.
void QVEngine::ReleaseEngineResources() {
    static constexpr int32_t kOrder[] = {1,  0,  3,  4,  5,  6,  7,  8,  2,  9,  10, 11, 12,
                                         13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    for (const int32_t list : kOrder) {
        resourceLists[list].OnLostDevice();
    }
}

// The counterpart of ReleaseEngineResources, for use once the device works again. It likewise
// begins with list 1 and list 0 and counts in list indexes.
void QVEngine::ResetEngineResources() {
    static constexpr int32_t kOrder[] = {1,  0,  3,  4,  5,  6,  7,  8,  2,  9,  10, 11, 12,
                                         13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26};
    for (const int32_t list : kOrder) {
        resourceLists[list].OnResetDevice();
    }
}

} // namespace Quorvane
