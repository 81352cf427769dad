// Drawing the terrain through the splat shader: the shader and its splat
// textures, the world matrix of the window, the lights, and the patches the
// patch tree leaves after culling.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVMaterialEffect.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVLight.h"
#include "engine/world/terrain/QVTerrain.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Quorvane {
namespace {

// Offsets match what ConvertPatchSplat writes: position at byte 0, normal at 12, then two texture
// coordinate pairs at 24 and 32, 40 bytes in all. A change to the vertex layout has to be made
// here too.
constexpr D3DVERTEXELEMENT9 kSplatDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END()};

constexpr int32_t kMaxSplatGroups = 4;

IDirect3DBaseTexture9* DeviceTexture(const QV_SPLAT_TEXTURE& entry) {
    return entry.texture ? entry.texture->texture : nullptr;
}

void AddressStage(int32_t stage, DWORD mode) {
    QV.SetSamplerState(stage, D3DSAMP_ADDRESSU, mode);
    QV.SetSamplerState(stage, D3DSAMP_ADDRESSV, mode);
}

} // namespace

// Nulls both pointers after the release, so a second call does nothing and RenderTnLTerrain can
// tell that no effect is loaded.
void QVTerrain::ReleaseEffect() {
    if (effect) {
        effect->Release();
        effect = nullptr;
    }
    if (vertexDeclaration) {
        vertexDeclaration->Release();
        vertexDeclaration = nullptr;
    }
}

void QVTerrain::OnLostDevice() {
    if (effect) {
        effect->OnLostDevice();
    }
}

void QVTerrain::OnResetDevice() {
    // With no effect loaded nothing is tried here; a loaded one is rebuilt whole, its splat
    // textures included.
    if (effect) {
        LoadSplatTextures();
    }
}

void QVTerrain::LoadSplatTextures() {
    const int32_t count = std::clamp(splatCount, 0, kSplatTextures);
    for (int32_t i = 0; i < count; ++i) {
        QV_SPLAT_TEXTURE& entry = splatTextures[i];
        // Forces a terminator so that reading the name cannot run past its array.
        entry.name[sizeof entry.name - 1] = '\0';
        entry.texture = entry.name[0] ? QV.LoadTexture(entry.name) : nullptr;
    }
    // The old effect goes before the new one is compiled, so a failed compile leaves effect null
    // and the splat path draws nothing.
    ReleaseEffect();
    const std::string path = std::string(QV.fileSystem.GetStartPath()) + "\\" + QV.world.dataPath +
                             "Shaders\\TerrainSplatter.fx";
    // The probe only decides whether to show the message; the compile below is tried either way
    // and logs its own error.
    if (std::FILE* probe = plat::OpenFile(QV.fileSystem.Resolve(path), "rb")) {
        std::fclose(probe);
    } else {
        QV.MessageBoxA(nullptr, "Cannot file TerrainSplatter.fx", " ", MB_OK);
    }
    ID3DXBuffer* errors = nullptr;
    if (FAILED(D3DXCreateEffectFromFileA(QV.device, path.c_str(), nullptr, nullptr, 0, nullptr,
                                         &effect, &errors))) {
        QV.LogMessage(QV_LOG_ERROR, "TerrainSplatter.fx: %s",
                      errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no effect");
        if (errors) {
            errors->Release();
        }
        effect = nullptr;
        return;
    }
    // Handles belong to one effect object, so they are looked up again after each creation.
    technique = effect->GetTechniqueByName("Terrain_MultiTex");
    worldViewProjectionHandle = effect->GetParameterByName(nullptr, "gWVP");
    texScaleHandle = effect->GetParameterByName(nullptr, "gTexScale");
    numTexHandle = effect->GetParameterByName(nullptr, "gNumTex");
    timeOfDayHandle = effect->GetParameterByName(nullptr, "gTimeOfDay");
    weatherHandle = effect->GetParameterByName(nullptr, "gWeatherVisibility");
    worldHandle = effect->GetParameterByName(nullptr, "gW");
    inverseViewHandle = effect->GetParameterByName(nullptr, "gITV");
    sunHandle = effect->GetParameterByName(nullptr, "gDirToSunW");
    // Splat textures come in fours, one gBMap and three gLMap, and an incomplete four is dropped:
    // 10 textures give 2 groups. Group 1 takes entry 4 as gBMap1 and entries 5 to 7 as gLMap3 to
    // gLMap5.
    const int32_t groups = std::min(count / 4, kMaxSplatGroups);
    char name[16];
    for (int32_t g = 0; g < groups; ++g) {
        std::snprintf(name, sizeof name, "gBMap%d", g);
        effect->SetTexture(effect->GetParameterByName(nullptr, name),
                           DeviceTexture(splatTextures[4 * g]));
        for (int32_t k = 0; k < 3; ++k) {
            std::snprintf(name, sizeof name, "gLMap%d", 3 * g + k);
            effect->SetTexture(effect->GetParameterByName(nullptr, name),
                               DeviceTexture(splatTextures[4 * g + 1 + k]));
        }
    }
    const D3DXVECTOR4 scale(textureScale, textureScale, 0.0f, 0.0f);
    effect->SetVector(texScaleHandle, &scale);
    const D3DXVECTOR4 sun(0.0f, 1.0f, 0.0f, 0.0f);
    effect->SetVector(sunHandle, &sun);
    effect->SetInt(numTexHandle, groups);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Starting values only; RenderTnLTerrain sets both matrices before each splat draw.
    effect->SetMatrix(worldHandle, &identity);
    effect->SetMatrix(inverseViewHandle, &identity);
    QV.device->CreateVertexDeclaration(kSplatDeclaration, &vertexDeclaration);
    effect->OnResetDevice();
}

void QVTerrain::Transform() {
    QV.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    QV.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    AddressStage(0, D3DTADDRESS_WRAP);
    RenderTnLTerrain();
    // Stages 0 to 7 are left wrapping for whatever is drawn next.
    for (int32_t stage = 0; stage < 8; ++stage) {
        AddressStage(stage, D3DTADDRESS_WRAP);
    }
}

// Draws the terrain again through the engine's effect override when one is
// active (a shadow pass blending its map over the ground), else through the
// splat shader.
void QVTerrain::TransformWithEffect() {
    AddressStage(0, D3DTADDRESS_CLAMP);
    const int32_t saved = flags;
    // Without the splat flag RenderTnLTerrain skips SetLighting, so the device lights stay as they
    // were; the flags are put back afterwards.
    flags &= ~kTerrainSplat;
    RenderTnLTerrain(true);
    flags = saved;
}

void QVTerrain::SetLighting() {
    // Every slot is switched off first, since fewer lights may be active than in the last call.
    for (int32_t i = 0; i < QV.capabilities.maxActiveLights; ++i) {
        QV.device->LightEnable(static_cast<DWORD>(i), FALSE);
    }
    int32_t enabled = 0;
    for (long i = 0; i < QV.sceneLights.GetCount(); ++i) {
        QVLight* light = QV.sceneLights.GetLight(i);
        // Slots are filled without gaps: with the second of three lights inactive, the first and
        // third take slots 0 and 1. Once the device limit is reached, later lights in the list are
        // left out.
        if (!light || !light->active || enabled >= QV.capabilities.maxActiveLights) {
            continue;
        }
        D3DLIGHT9 device{};
        device.Type = light->type == QV_LIGHT_SPOT          ? D3DLIGHT_SPOT
                      : light->type == QV_LIGHT_DIRECTIONAL ? D3DLIGHT_DIRECTIONAL
                                                            : D3DLIGHT_POINT;
        device.Diffuse = D3DCOLORVALUE{light->color[0], light->color[1], light->color[2], 1.0f};
        device.Position = light->position;
        device.Direction = light->direction;
        device.Range = light->falloff;
        // With the other two attenuation terms zero, distance does not weaken a light within its
        // range.
        device.Attenuation0 = 1.0f;
        QV.device->SetLight(static_cast<DWORD>(enabled), &device);
        QV.device->LightEnable(static_cast<DWORD>(enabled), TRUE);
        ++enabled;
    }
}

void QVTerrain::RenderTnLTerrain(bool throughOverride) {
    const QVCamera* camera = QV.activeCamera;
    if (!camera || !QV.device || patches.empty()) {
        return;
    }
    QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    QV.SetRenderState(D3DRS_LIGHTING, 1);
    D3DXMATRIX world;
    const D3DXVECTOR3 offset(-windowOffsetX, 0.0f, -windowOffsetZ);
    QVEngine::MatrixTranslate(&world, &offset);
    // HeightAt multiplies by heightScale, so a negative scale leaves the vertices with flipped
    // heights; mirroring y flips them back.
    if (heightScale < 0.0f) {
        world._22 = -1.0f;
    }
    QV.SetWorldTransform(&world);
    // Kept in a member because RecurseQuadTree culls the boxes with it, so it has to be set before
    // DrawPatches.
    worldView = world * camera->viewMatrix;
    builtPatchCount = 0;
    // Recounted from the flags, because ConvertPatchSplat also counts a patch it rebuilds.
    for (const QV_TERRAIN_PATCH& patch : patches) {
        builtPatchCount += patch.hasData;
    }
    drawnPatchCount = 0;
    // Follows the same setting as the buffers made in InitializeVertexBuffers, which are software
    // ones in mode 0.
    QV.device->SetSoftwareVertexProcessing(QV.settings.pipelineMode == 0);
    if (flags & kTerrainSplat) {
        SetLighting();
    }
    QVMaterialEffect* shared = throughOverride ? QV.effectOverride : nullptr;
    if (shared && shared->effect) {
        // The override keeps the technique its owner chose; the render
        // method its slot holds sets the pass's states and textures.
        shared->effect->SetMatrix("g_mWorld", &world);
        QVMaterial* material = materials[0];
        QV.currentMaterial = material;
        QV.RunRenderMethodSetup(material ? material->renderMethod : 0);
        DrawPatches(shared->effect);
        return;
    }
    if (!effect) {
        return;
    }
    // Row vectors multiply from the left, so world comes first, then view, then projection.
    const D3DXMATRIX wvp = world * camera->viewMatrix * QV.projectionTransform;
    effect->SetMatrix(worldViewProjectionHandle, &wvp);
    const D3DXVECTOR4 sun(0.0f, 1.0f, 0.0f, 0.0f);
    effect->SetVector(sunHandle, &sun);
    effect->SetFloat(timeOfDayHandle, timeOfDay);
    effect->SetFloat(weatherHandle, weatherVisibility);
    effect->SetMatrix(worldHandle, &world);
    D3DXMATRIX inverseView;
    QVEngine::MatrixInvert(&camera->viewMatrix, &inverseView);
    effect->SetMatrix(inverseViewHandle, &inverseView);
    effect->SetTechnique(technique);
    DrawPatches(effect);
}

// Every visible patch in the effect's first pass.
void QVTerrain::DrawPatches(ID3DXEffect* through) {
    QV.device->SetVertexDeclaration(vertexDeclaration);
    // Clears the marks of the previous draw first, so a failed Begin leaves no leaf marked as
    // drawn.
    ClearQuadTree(patchRoot);
    UINT passes = 0;
    if (FAILED(through->Begin(&passes, 0))) {
        return;
    }
    through->BeginPass(0);
    RecurseQuadTree(patchRoot);
    through->EndPass();
    // Ending the effect puts back the states and textures its pass set.
    through->End();
}

void QVTerrain::DrawPatchSplatPS(QV_TERRAIN_PATCH* patch) {
    // A strip of n indices makes n - 2 triangles, so fewer than 3 draw nothing. A full patch of 17
    // × 17 points has 16 × 34 = 544 indices and counts 542 triangles, the empty ones at the band
    // turns included.
    if (patch->indexCount < 3) {
        return;
    }
    QV.SetStreamSource(0, patch->vertexBuffer, patch->stride);
    QV.device->SetIndices(patch->indexBuffer);
    QV.device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, patch->vertexCount, 0,
                                    static_cast<UINT>(patch->indexCount - 2));
    ++drawnPatchCount;
    QV.triangleCount += patch->indexCount - 2;
    ++QV.drawCallCount;
}

} // namespace Quorvane
