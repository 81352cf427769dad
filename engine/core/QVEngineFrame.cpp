// The frame cycle: begin and end a scene, present, and bring the device and
// every resource back after the device was lost.
#include "engine/core/QVEngine.h"
#include "engine/core/QVWindowLink.h"
#include "platform/win32/Clock.h"

#include <climits>

namespace Quorvane {
namespace {

// Tries per Flip. When all of them fail, deviceLost stays true and the next Flip that finds the
// device lost tries again.
constexpr int32_t kResetAttempts = 3;
constexpr int32_t kFrameStreams = 8;
constexpr DWORD kLostPollMilliseconds = 1000;

// Position matters: ResetSpriteFX stores the handle of entry i in spriteEffectHandles[i], so
// moving a name changes which handle its index gives.
constexpr const char* kSpriteParameters[kSpriteEffectHandles] = {
    "gLMap0",  "gLMap1",  "gLMap2",  "gLMap3",  "textot", "texalp", "gLVec1r", "gLVec2r",
    "gLVec3r", "gLVec1p", "gLVec2p", "gLVec3p", "gLLim1", "gLLim2", "gLLim3"};

} // namespace

void QVEngine::NewFrame() {
    drawCallCount = 0;
    triangleCount = 0;
    alphaElementCount = 0;
    sceneLights.Clear();
    renderMethodCache[0] = 0;
    renderMethodCache[1] = -1;
    const HRESULT result = device->BeginScene();
    if (FAILED(result) && settings.verboseLog) {
        LogMessage(QV_LOG_ERROR, "%i File: %s\nLine: %d\nError: %s\n", result, __FILE__, __LINE__,
                   GetErrorString(result));
    }
    // Starting over avoids signed overflow. The textures' stamps go back to 0 as well, or they
    // would hold numbers far above the new count.
    if (frameStamp == INT32_MAX) {
        frameStamp = 0;
        QVResourceList& textures = resourceLists[0];
        for (int32_t i = 0; i < textures.GetNumResources(); ++i) {
            static_cast<QVTexture*>(textures.GetResource(i))->frameStamp = 0;
        }
    } else {
        ++frameStamp;
    }
    // Cache and device are cleared together so that streamCache agrees with what the device has
    // bound.
    for (int32_t stream = 0; stream < kFrameStreams; ++stream) {
        streamCache[stream] = QVStreamCacheEntry{nullptr, 0};
        device->SetStreamSource(static_cast<UINT>(stream), nullptr, 0, 0);
    }
    softwareVertexProcessing = -1;
    ActivateDefaultRenderStyle();
}

void QVEngine::RenderFrame(int32_t first) {
    batchTriangles = 0;
    batchMaterial = nullptr;
    // Read before the switch to pipeline 0, in which the alpha triangles and the end callback run,
    // so that the earlier mode can be put back after the scene.
    const int32_t savedPipeline = settings.pipelineMode;
    if (savedPipeline != 0) {
        SetD3DPipeline(0);
    }
    if (alphaElementCount > first) {
        DrawAlphaTriangles(first);
    }
    // Called before EndScene, so the callback can still draw into this frame.
    if (gameEngine.endRenderFunction) {
        gameEngine.endRenderFunction();
    }
    const HRESULT result = device->EndScene();
    if (FAILED(result) && settings.verboseLog) {
        LogMessage(QV_LOG_ERROR, "%x File: %s\nLine: %d\nError: %s\n",
                   static_cast<uint32_t>(result), __FILE__, __LINE__, GetErrorString(result));
    }
    softwareVertexProcessing = -1;
    SetD3DPipeline(savedPipeline);
}

// Presents the frame and handles a lost device in two steps. The first Flip that finds it lost
// only frees resources and sets deviceLost; a later one that still finds it lost waits, resets and
// restores. Other Present results cause no action here.
void QVEngine::Flip() {
    RECT client{};
    WindowClientRect(hWnd, &client);
    // A window without client height, as when it is minimised, has nothing to show.
    if (client.bottom == client.top) {
        return;
    }
    const HRESULT result =
        config.windowed ? device->Present(&presentSourceRect, &presentDestRect, nullptr, nullptr)
                        : device->Present(nullptr, nullptr, nullptr, nullptr);
    if (result != D3DERR_DEVICELOST) {
        return;
    }
    if (!deviceLost) {
        LogMessage(QV_LOG_WARNING, "Device Lost");
        // In Direct3D 9 a Reset fails while default-pool resources or references to the back
        // buffer are still held, so both are given up before any attempt.
        ReleaseEngineResources();
        backBuffer.surface.Release();
        deviceLost = true;
        return;
    }
    for (int32_t attempt = 0; attempt < kResetAttempts; ++attempt) {
        if (ResetLostDevice()) {
            RestoreAfterReset();
            return;
        }
    }
}

// Blocks the calling thread for as long as the device reports itself lost, asking once a second
// with no time limit. A failed Reset returns false, which lets Flip try again.
bool QVEngine::ResetLostDevice() {
    IDirect3DDevice9* lost = adapters[deviceIndex].device;
    // Waits while the device is still lost; any other answer goes on to the
    // reset, which reports whether the device came back.
    while (lost->TestCooperativeLevel() == D3DERR_DEVICELOST) {
        ::Sleep(kLostPollMilliseconds);
    }
    return SUCCEEDED(lost->Reset(&adapters[deviceIndex].presentParameters));
}

// The order counts: the render target and monitor are set before the default states, the engine's
// resources come back before the sprite effect, and deviceLost is cleared only after all of it.
void QVEngine::RestoreAfterReset() {
    LogMessage(QV_LOG_WARNING, "Device Reset");
    IDirect3DDevice9* reset = adapters[monitorIndex].device;
    // The reset device holds Direct3D's defaults: the caches take them first
    // so that the engine's defaults below reach it.
    GetDeviceStates(reset);
    renderTarget = &backBuffer.surface;
    SetMonitor(monitorIndex);
    SetDefaultRenderState();
    if (monitorIndex == deviceIndex) {
        InitializeRenderMethods();
    }
    SetAmbientLight(0.0f, 0.0f, 0.0f);
    GetDeviceStates(reset);
    if (config.multiSampleType > 0) {
        SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
    }
    if (settings.pipelineMode != 1) {
        renderMethodCache[0] = 0;
        renderMethodCache[1] = -1;
        settings.pipelineMode = 1;
        SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    }
    occlusionQueries = capabilities.IsOcclusionQuerySupported();
    ResetEngineResources();
    ResetSpriteFX();
    deviceLost = false;
}

void QVEngine::ResetSpriteFX() {
    const std::string path =
        std::string(fileSystem.GetStartPath()) + "\\" + world.dataPath + "Shaders\\multisprite.fx";
    spriteEffect =
        static_cast<QVMaterialEffect*>(CreateResource("SpriteEffect", QV_RESOURCE_MATERIALEFFECT));
    // If the effect can't be created, the method returns early and spriteEffectHandles keep their
    // previous values.
    if (!spriteEffect ||
        FAILED(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr,
                                         &spriteEffect->effect, nullptr))) {
        return;
    }
    ID3DXEffect* effect = spriteEffect->effect;
    effect->SetTechnique(effect->GetTechniqueByName("Technique0"));
    for (int32_t i = 0; i < kSpriteEffectHandles; ++i) {
        spriteEffectHandles[i] = effect->GetParameterByName(nullptr, kSpriteParameters[i]);
    }
    effect->OnResetDevice();
}

void QVEngine::Shutdown() {
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "Shutting down D3D");
    }
    // Resources are deleted in this order, with materials ahead of textures, and while the device
    // still exists.
    static constexpr QV_RESOURCE_TYPE kOrder[] = {QV_RESOURCE_TYPE(4),
                                                  QV_RESOURCE_FONT,
                                                  QV_RESOURCE_XFONT,
                                                  QV_RESOURCE_LENSFLARE,
                                                  QV_RESOURCE_GAMEENTITY,
                                                  QV_RESOURCE_GAMEOBJECT,
                                                  QV_RESOURCE_BSPENTITY,
                                                  QV_RESOURCE_CHARACTERENTITY,
                                                  QV_RESOURCE_TYPE(22),
                                                  QV_RESOURCE_CHARACTER,
                                                  QV_RESOURCE_BSP,
                                                  QV_RESOURCE_TERRAINDECAL,
                                                  QV_RESOURCE_TERRAIN,
                                                  QV_RESOURCE_OBJECT,
                                                  QV_RESOURCE_ENTITY,
                                                  QV_RESOURCE_CAMERA,
                                                  QV_RESOURCE_PARTICLESYSTEM,
                                                  QV_RESOURCE_SHADOWMAP,
                                                  QV_RESOURCE_PIXELSHADER,
                                                  QV_RESOURCE_VERTEXSHADER,
                                                  QV_RESOURCE_MATERIALEFFECT,
                                                  QV_RESOURCE_MATERIAL,
                                                  QV_RESOURCE_TEXTURE,
                                                  QV_RESOURCE_SOUNDFILE,
                                                  QV_RESOURCE_POINTSPRITELIST,
                                                  QV_RESOURCE_OCCLUSIONQUERYBANK,
                                                  QV_RESOURCE_INSTANCEBUFFER};
    for (const QV_RESOURCE_TYPE kind : kOrder) {
        DeleteAllResource(kind);
    }
    // This effect was made through CreateResource as a material effect, a kind just deleted above,
    // so the pointer must not be kept.
    spriteEffect = nullptr;
    sceneLights.Clear();
    selection.FreeList();
    input.FreeDevices();
    if (device) {
        UnbindTextures();
    }
    backBuffer.surface.Release();
    if (backBuffer.depthSurface) {
        backBuffer.depthSurface->Release();
        backBuffer.depthSurface = nullptr;
    }
    // Released after the back buffer's surfaces and ahead of the d3d object that created it.
    // Either pointer may be null, so a shutdown without a device passes through.
    if (device) {
        device->Release();
    }
    if (d3d) {
        d3d->Release();
    }
    device = nullptr;
    d3d = nullptr;
    // Cleared so that no record keeps a device or d3d pointer past the releases above.
    for (QVAdapter& record : adapters) {
        record.device = nullptr;
        record.d3d = nullptr;
    }
    renderTarget = nullptr;
    activeViewport = nullptr;
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "Done shutdown  D3D");
    }
    FreeAlphaBuffers();
}

// The device holds a reference to a bound texture until it is unbound. The entries are only tested
// for null, not followed, which matters in Shutdown, where the texture resources are already
// deleted.
void QVEngine::UnbindTextures() {
    for (int32_t stage = 0; stage < 8; ++stage) {
        if (currentTexture[stage]) {
            device->SetTexture(static_cast<DWORD>(stage), nullptr);
            currentTexture[stage] = nullptr;
        }
    }
}

} // namespace Quorvane
