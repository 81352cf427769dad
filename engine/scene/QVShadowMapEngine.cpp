// Setting the split shadow maps up and down, their setters, the choice of the
// effect's techniques, and the three render methods of the shadow passes.
#include "engine/scene/QVShadowMapEngine.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/render/QVLightFuncSteps.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/scene/QVShadowPassStates.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quorvane {
namespace {

// Prepares what the shadow passes need and supplies the state setup for their draws. Initialize
// checks the size, loads the effect, picks the hardware or float-texture path and makes the map
// and light camera; that choice later decides the texture GetDepthTexture returns and the
// technique names StartTechnique builds. The three LightFunc methods are static, so they reach the
// instance through QV.shadowMapEngine. They share renderMethodCache[1], which holds the tag of the
// method whose states are set, so the fixed states are sent only when the method changes.
constexpr const char* kEffectName = "ShadowMap.fx";
constexpr int32_t kRenderStyleMethod = 2;

// Takes the pointer by reference and clears it, so a second Close finds nothing to delete.
void Delete(auto*& resource) {
    if (resource) {
        QV.DeleteResource(resource);
        resource = nullptr;
    }
}

// The smaller of the two limits, so one number serves both sides: 4096 x 2048 gives 2048. Without
// a device it gives 0, which makes Initialize refuse every size.
int32_t LargestTexture() {
    D3DCAPS9 caps{};
    if (!QV.device || FAILED(QV.device->GetDeviceCaps(&caps))) {
        return 0;
    }
    return static_cast<int32_t>(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight));
}

// The effect from "Maps\Shaders" below the current folder, which stays the
// current folder afterwards.
QVMaterialEffect* LoadShadowEffect() {
    QVFileSystem& files = QV.fileSystem;
    const std::string folder = files.GetCurrentFolder();
    files.ChangeDir("Maps");
    files.ChangeDir("Shaders");
    QVFile probe;
    // The probe only decides whether the message box appears. The load is tried either way, and
    // Initialize judges its result.
    if (probe.fopen(kEffectName)) {
        probe.fclose();
    } else {
        QV.MessageBoxA(nullptr, "Cannot file ShadowMap.fx", " ", MB_OK);
    }
    QVMaterialEffect* effect = QV.LoadMaterialEffect(kEffectName);
    files.SetCurrentFolder(folder);
    return effect;
}

void BindShadowMap(int32_t stage) {
    QV.SetTexture(stage, QV.shadowMapEngine.GetDepthTexture());
}

} // namespace

void QVShadowMapEngine::Initialize(long mapWidth, long mapHeight, int noHardware) {
    const int32_t largest = LargestTexture();
    if (mapWidth < 1 || mapHeight < 1 || mapWidth > largest || mapHeight > largest) {
        QV.LogMessage(QV_LOG_ERROR, "Shadow map size %ld x %ld is outside 1 .. %d", mapWidth,
                      mapHeight, largest);
        return;
    }
    // Loaded before any member is written, so a missing or broken effect leaves the engine's
    // settings as they were.
    QVMaterialEffect* loaded = LoadShadowEffect();
    if (!loaded || !loaded->effect) {
        QV.LogMessage(QV_LOG_ERROR, "ShadowMap.fx did not build; shadow mapping stays off");
        return;
    }
    // Overwrites an earlier SetZBias, so a level's own bias has to be set after Initialize.
    // MakeTargets does the same to the field of view.
    zBias = -250.0f;
    width = static_cast<int32_t>(mapWidth);
    height = static_cast<int32_t>(mapHeight);
    // A nonzero noHardware forces the float-texture path even where the device supports hardware
    // shadow maps.
    hardwareShadowMaps = noHardware == 0 && QV.capabilities.GetShadowMapSupport() ? 1 : 0;
    if (hardwareShadowMaps) {
        const DWORD raster = QV.devices[QV.selectedDevice].caps.RasterCaps;
        slopeScaleSupported = (raster & D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS) ? 1 : 0;
    }
    if (!MakeTargets()) {
        QV.DeleteResource(loaded);
        return;
    }
    // Set only once the targets exist, because Initialized() tests this pointer; on a fresh engine
    // a failure above leaves it false.
    effect = loaded;
    effectInterface = loaded->effect;
    if (!hardwareShadowMaps) {
        Make_ShowShadowMapPS();
        MakeVertexBuffers();
    }
}

// Only a missing texture counts as failure. A missing camera still returns true, which is why the
// camera is tested before each use here and in SetFOV.
bool QVShadowMapEngine::MakeTargets() {
    viewport.Open(0, 0, width - 1, height - 1);
    shadowTexture = hardwareShadowMaps ? QV.CreateShadowMapTexture(width, height, "shadowmap")
                                       : QV.CreateShadowMapPSTexture(width, height, "shadowmap");
    if (!shadowTexture) {
        QV.FatalError("Device does not support rendering to texture.", " ");
        return false;
    }
    shadowCamera = static_cast<QVCamera*>(QV.CreateResource("shadowmapcam", QV_RESOURCE_CAMERA));
    fovDegrees = 120.0f;
    // 120 degrees in radians, replacing the 90 degree default; the two fields must stay in step,
    // as they do in SetFOV.
    fovRadians = 2.0943952f;
    if (shadowCamera) {
        shadowCamera->SetAspectRatio(1.0f);
        shadowCamera->SetPosition(D3DXVECTOR3(100.0f, 500.0f, 100.0f));
        shadowCamera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        shadowCamera->SetMode(QV_CAMERA_TARGET);
        shadowCamera->SetFieldOfView(fovRadians);
    }
    return true;
}

void QVShadowMapEngine::Close() {
    Delete(effect);
    // Borrowed from the effect resource just deleted, so it is cleared and not released on its
    // own.
    effectInterface = nullptr;
    Delete(shadowTexture);
    Delete(shadowCamera);
    ReleaseDisplay();
}

void QVShadowMapEngine::SetFOV(float degrees) {
    fovDegrees = degrees;
    fovRadians = scene::Radians(degrees);
    if (shadowCamera) {
        shadowCamera->SetFieldOfView(fovRadians);
    }
}

// Leaves w alone, which starts at 1.
void QVShadowMapEngine::SetAmbient(QVColor colour) {
    ambient.x = colour.red;
    ambient.y = colour.green;
    ambient.z = colour.blue;
}

void QVShadowMapEngine::SetSplitCount(float count) {
    // NaN would pass through std::clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(count)) {
        splitCount = 4;
        return;
    }
    // Clamped before the cast, so a huge value cannot overflow the integer. The fraction is
    // dropped: 2.9 gives 2, 0.2 gives 1 and 40 gives 16. The upper bound also keeps the split
    // count within splitDistances, which has one entry more than the maximum.
    splitCount =
        static_cast<int32_t>(std::clamp(count, 1.0f, static_cast<float>(kMaxShadowSplits)));
}

IDirect3DTexture9* QVShadowMapEngine::GetDepthTexture() const {
    if (!shadowTexture) {
        return nullptr;
    }
    return hardwareShadowMaps ? shadowTexture->depthTexture : shadowTexture->texture;
}

// Joins the parts into a technique name that has to exist in the effect. MeshRender gives
// "ShadowedHWDS_1Tex" with hardware shadow maps and "Shadowed_1Tex" without; does nothing while no
// effect is loaded.
void QVShadowMapEngine::StartTechnique(const char* base, const char* variant, const char* suffix) {
    if (effectInterface) {
        effectInterface->SetTechnique((std::string(base) + variant + suffix).c_str());
    }
}

void QVShadowMapEngine::LightFunc_GREYSCALE() {
    QV.SetRenderState(D3DRS_AMBIENT, 0);
    if (QV.currentMaterial) {
        QV.SelectTextureStages(QV.currentMaterial);
    }
    if (!QV.drawNow) {
        return;
    }
    // The states below do not depend on the material, so they are skipped while this method's tag
    // is still in the cache. Culling is set outside the test because it has to follow each
    // material.
    if (QV.renderMethodCache[1] != kShadowGreyscaleTag) {
        ClampSampler(0);
        GreyscaleCasterStates(D3DSHADE_FLAT);
        QV.renderMethodCache[1] = kShadowGreyscaleTag;
    }
    if (QV.currentMaterial) {
        CullMode();
    }
}

void QVShadowMapEngine::LightFunc_SHADOWMAP() {
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    QV.SetRenderState(D3DRS_AMBIENT, 0);
    if (!QV.drawNow) {
        return;
    }
    if (ShadowMaterialChanged()) {
        const int32_t at = QV.shadowMapEngine.stage;
        QV.SelectTextureStages(QV.currentMaterial);
        // Has to come after SelectTextureStages, which sets up the material's stages and could
        // replace the map. The stages above are then emptied, so with the map at stage 1 nothing
        // from an earlier material stays in 2 to 7.
        BindShadowMap(at);
        for (int32_t s = at + 1; s < 8; ++s) {
            QV.SetTexture(s, nullptr);
        }
        ClampSampler(0);
        CullMode();
    }
    // Each split unbinds the map after its pass, whatever material came last.
    BindShadowMap(QV.shadowMapEngine.stage);
    if (QV.renderMethodCache[1] != kShadowMapTag) {
        // Stage 0 passes the texture colour through without the diffuse colour, and stage 1 ends
        // the chain.
        SetStageOp(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        SetStageOp(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        if (HardwarePipeline()) {
            QV.SetRenderState(D3DRS_COLORVERTEX, 0);
            QV.SetRenderState(D3DRS_LIGHTING, 0);
        }
        QV.SetRenderState(D3DRS_SPECULARENABLE, 1);
        if (BlendManaged()) {
            QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        }
        QV.renderMethodCache[1] = kShadowMapTag;
    }
}

void QVShadowMapEngine::LightFunc_SHADOWMAPBLEND() {
    if (!QV.drawNow) {
        return;
    }
    if (ShadowMaterialChanged()) {
        QV.SelectTextureStages(QV.currentMaterial);
        // Unlike LightFunc_SHADOWMAP, this pass drops the material's textures altogether, leaving
        // the map bound below as the only one.
        for (int32_t s = 0; s < 8; ++s) {
            QV.SetTexture(s, nullptr);
        }
    }
    // The terrain is drawn through the blend without a material of its own.
    BindShadowMap(QV.shadowMapEngine.stage);
    if (QV.renderMethodCache[1] != kShadowMapBlendTag) {
        // When the previous method was the render-style one, the default style is made active
        // first; the states set after it then take precedence. In the other order the style could
        // undo them.
        if (QV.renderMethodCache[1] == kRenderStyleMethod) {
            QV.defaultRenderStyle.SetActive();
        }
        SetStageOp(0, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        SetStageOp(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        ShadowReceiverStates(D3DSHADE_FLAT, true);
        QV.renderMethodCache[1] = kShadowMapBlendTag;
    }
}

} // namespace Quorvane
