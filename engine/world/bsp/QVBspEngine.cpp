// The BSP engine's life: its settings, the visible-face list and the shader
// table's entries.
#include "engine/world/bsp/QVBspEngine.h"

#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBspEntity.h"

#include <cstdlib>
#include <cstring>

namespace Quorvane {
namespace {

// Manages the state that level loading and drawing share: the visible-face array, the default
// settings, the dynamic lights and the shader table. Initialize may be called again, since it
// frees the earlier array and entries first. Close, which the destructor also calls, leaves null
// and zero behind, so repeating it does no harm.
constexpr int32_t kBspLights = 255;

} // namespace

// One and zero are the pair ApplyBlend treats as opaque, so a pass that names no blending replaces
// the frame.
void SetPassDefaults(QVBSP_SHADERPASS* pass) {
    pass->srcBlend = 2; // one
    pass->dstBlend = 1; // zero
    pass->depthWrite = 1;
    pass->depthFunc = 4; // less or equal
}

QVBspEngine& BspEngine() {
    return QV.bspEngine;
}

QVBspEngine::QVBspEngine() {
    for (int32_t i = 0; i < kBspLights; ++i) {
        lights.AddLight()->SetActive(false);
    }
}

QVBspEngine::~QVBspEngine() {
    Close();
}

void QVBspEngine::Initialize(long capacity, long indices) {
    std::free(visibleFaces);
    visibleFaces =
        capacity > 0
            ? static_cast<int32_t*>(std::calloc(static_cast<size_t>(capacity), sizeof(int32_t)))
            : nullptr;
    // The capacity becomes 0 when the allocation fails, so it always matches the array.
    visibleCapacity = visibleFaces ? static_cast<int32_t>(capacity) : 0;
    maxIndices = static_cast<int32_t>(indices);
    drawSky = 0;
    lightmapScale = 2;
    for (int32_t i = 0; i < shaderCount; ++i) {
        FreeShader(&shaders[i]);
    }
    shaderCount = 0;
    projectDistance = 12.0f;
    cameraMargin = 12.0f;
    collisionMins = D3DXVECTOR3(-10.0f, -10.0f, -10.0f);
    collisionMaxs = D3DXVECTOR3(10.0f, 10.0f, 40.0f);
}

void QVBspEngine::Close() {
    std::free(visibleFaces);
    visibleFaces = nullptr;
    visibleCapacity = 0;
    visibleCount = 0;
    for (int32_t i = 0; i < shaderCount; ++i) {
        FreeShader(&shaders[i]);
    }
    shaderCount = 0;
}

// Resetting the entry clears its owned pointers, so freeing it twice is harmless.
void QVBspEngine::FreeShader(QVBSP_SHADER* shader) {
    delete[] shader->name;
    delete[] shader->scriptFile;
    delete shader->def;
    *shader = QVBSP_SHADER{};
}

bool QVBspEngine::Register(const char* name, const char* scriptFile) {
    if (shaderCount >= kMaxShaders) {
        return false;
    }
    QVBSP_SHADER& entry = shaders[shaderCount++];
    FreeShader(&entry);
    // The entry owns copies of both strings, each with room for the terminator: "sky" takes 4
    // bytes.
    entry.name = new char[std::strlen(name) + 1];
    std::strcpy(entry.name, name);
    entry.scriptFile = new char[std::strlen(scriptFile) + 1];
    std::strcpy(entry.scriptFile, scriptFile);
    return true;
}

QVBspEntity* QVBspEngine::CreateEntity(const std::string& name, QVBsp* level) {
    auto* entity = static_cast<QVBspEntity*>(QV.CreateResource(name, QV_RESOURCE_BSPENTITY));
    if (entity) {
        entity->level = level;
    }
    return entity;
}

} // namespace Quorvane
