// The environment of an outdoor level, made when the level loads and freed
// with it: the water (plain model, projected reflection or shader surface),
// the sky dome and cloud plane, the water overlay and the lens flare. The
// render methods of the water and the cloud plane are installed here.
#include "engine/core/QVEngine.h"
#include "engine/core/QVRenderTarget.h"
#include "engine/render/QVLensFlare.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/gameengine/QVWorldMethods.h"

#include <algorithm>

namespace Quorvane {
namespace {

constexpr int32_t kWaterTextureFormat = 11;
constexpr int32_t kOverlayTextureFormat = 16;
constexpr int32_t kOverlayMethod = 70;
constexpr int32_t kReflectionSize = 512;
constexpr float kProjectedScale = 0.45f;
constexpr float kProjectedCentre = 0.5f;

QVMaterial* FirstMaterial(const QVObject* object) {
    return object ? object->FirstMaterial() : nullptr;
}

// Asks the engine's list whether the pointer is still in it, for a material that may have been
// deleted together with its water.
bool MaterialListed(const QVMaterial* material) {
    return material && QV.ResourceList(QV_RESOURCE_MATERIAL).GetResourceIndex(material) >= 0;
}

// Takes the pointer by reference so that the caller's own field becomes null and later null tests
// do not meet a deleted resource.
void Delete(auto*& resource) {
    QV.DeleteResource(resource);
    resource = nullptr;
}

bool ProjectsTextures() {
    return QV.capabilities.projectedTextures != 0;
}

} // namespace

// Tries the waters in a fixed order: the shader surface, then projected reflection if the device
// and a model allow it, then the plain model. The steps switch the pipeline between 0 and 1, so
// the mode found at the start is set again at the end.
void QVGameEngine::LoadEnvironment(const std::string& levelName) {
    const int32_t pipeline = QV.settings.pipelineMode;
    QV_GameEngineSettings& s = projectSettings.settings;
    QVFileSystem& files = QV.fileSystem;
    if (s.reflectiveWater) {
        if (!editorMode) {
            // The shader water is initialised from the Maps folder with the level's library
            // closed. The library is opened again below, before LoadSky loads its models; the
            // editor neither closes nor opens it.
            files.CloseLibrary();
        }
        QV.SetD3DPipeline(1);
        files.GoStartPath();
        files.ChangeDir("Maps");
        s.water.Initialize(20, s.waterScale);
        files.GoStartPath();
        files.ChangeDir("Maps");
        if (!editorMode) {
            GoToFolder(levelPath);
            files.OpenLibrary(levelName);
        }
    } else if (s.bumpWater && ProjectsTextures() && s.bumpWaterModel[0]) {
        QV.SetD3DPipeline(1);
        LoadWater(s.bumpWaterModel);
    } else if (s.waterModel[0]) {
        QV.SetD3DPipeline(0);
        LoadWater(s.waterModel);
        waterMaterial = FirstMaterial(s.waterObject);
    }
    QV.SetD3DPipeline(1);
    LoadSky();
    const bool bumpFormat = QV.defaultFormats[QV_FORMAT_V8U8] != -1;
    if ((s.reflectiveWater && bumpFormat) || (s.bumpWater && ProjectsTextures())) {
        InitializeBumpWater();
        // InitializeBumpWater reports failure by clearing these flags. With both at 0 the effect
        // water is taken down and the plain model loaded in its place under pipeline 0.
        if (!s.reflectiveWater && !s.bumpWater) {
            // The pointer is set aside before FreeWater, because the material has to be looked up
            // in the resource list afterwards to learn whether it still needs deleting.
            QVMaterial* material = waterMaterial;
            waterMaterial = nullptr;
            FreeWater();
            // The shader water's Free deletes its own material already.
            if (MaterialListed(material)) {
                QV.DeleteResource(material);
            }
            QV.SetD3DPipeline(0);
            LoadWater(s.waterModel);
            waterMaterial = FirstMaterial(s.waterObject);
        }
    }
    InitializeWaterOverlayMaterial();
    QV.SetD3DPipeline(0);
    if (s.lensFlareSettings.on) {
        BuildFlareFromSettings();
    }
    QV.SetD3DPipeline(pipeline);
}

// The texture format goes back to 0 also when the model does not load, so
// that later textures are not made in the water's format.
void QVGameEngine::LoadWater(const char* modelName) {
    QV_GameEngineSettings& s = projectSettings.settings;
    QV.SetTextureFormat(kWaterTextureFormat);
    s.waterObject = modelName[0] ? QV.LoadQVO(modelName, 0) : nullptr;
    QV.SetTextureFormat(0);
    if (!s.waterObject) {
        return;
    }
    s.waterEntity = QV.CreateEntity(s.waterObject, "WaterPlane");
    if (s.waterEntity) {
        // Only a starting place: DrawWater moves the plane under the camera before each drawing.
        // The scale widens it in x and z and leaves the height at 1.
        s.waterEntity->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        s.waterEntity->SetScale(D3DXVECTOR3(s.waterScale, 1.0f, s.waterScale));
    }
    QV.RegisterRenderMethod(kWaterMethod, LightFunc_WORLDWATER, 0);
    QV.RegisterRenderMethod(kProjectedWaterMethod, LightFunc_PROJECTEDWATER, 0);
}

void QVGameEngine::LoadSky() {
    QV_GameEngineSettings& s = projectSettings.settings;
    // Holds while the sky's models load and is set to -1 at the end, whatever it was before. A
    // return added in between would leave it on for later textures.
    QV.settings.textureReduction = 1;
    if (s.skyDomeModel[0]) {
        s.skyDomeObject = QV.LoadQVO(s.skyDomeModel, 0);
        s.skyDomeEntity = s.skyDomeObject ? QV.CreateEntity(s.skyDomeObject, "Sky") : nullptr;
        if (s.skyDomeEntity) {
            s.skyDomeEntity->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            s.skyDomeEntity->SetScale(D3DXVECTOR3(s.skyDomeScale, s.skyDomeScale, s.skyDomeScale));
        }
    }
    if (s.skyPlaneModel[0]) {
        s.skyPlaneObject = QV.LoadQVO(s.skyPlaneModel, 0);
        // A model that does not load leaves the entity null, and DrawEnvironment then passes over
        // the cloud plane.
        s.skyPlaneEntity =
            s.skyPlaneObject ? QV.CreateEntity(s.skyPlaneObject, "SkyPlane") : nullptr;
        if (s.skyPlaneEntity) {
            const float scale = s.skyPlaneScale;
            s.skyPlaneEntity->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            s.skyPlaneEntity->SetScale(D3DXVECTOR3(scale, scale, scale));
            QV.RegisterRenderMethod(kCloudPlaneMethod, LightFunc_CLOUDPLANE, 1);
        }
    }
    QV.settings.textureReduction = -1;
}

void QVGameEngine::InitializeBumpWater() {
    QV_GameEngineSettings& s = projectSettings.settings;
    // The shader surface's grid comes first, the loaded water model second, so one path serves
    // both kinds of effect water.
    waterMaterial = s.water.grid ? FirstMaterial(s.water.grid) : FirstMaterial(s.waterObject);
    if (!waterMaterial) {
        s.reflectiveWater = 0;
        return;
    }
    reflectionTarget = std::make_unique<QVRenderTarget>(0, kReflectionSize, kReflectionSize,
                                                        "RTBuffer", D3DFMT_A8R8G8B8, 0);
    // A target without a texture cannot show a reflection. Clearing both flags sends
    // LoadEnvironment to the plain water model.
    if (!reflectionTarget->texture) {
        reflectionTarget.reset();
        s.reflectiveWater = 0;
        s.bumpWater = 0;
        return;
    }
    QV.settings.secondaryScaleX = kProjectedScale;
    QV.settings.secondaryScaleY = kProjectedScale;
    QV.settings.secondaryCentreX = kProjectedCentre;
    QV.settings.secondaryCentreY = kProjectedCentre;
    // From here on the water shows what is drawn into the reflection target.
    waterMaterial->SetTexture(0, reflectionTarget->texture);
}

// The texture format applies to what is loaded next, so it goes back to 0 on the early return as
// well as after the texture. Without a texture no sprite or entity is made.
void QVGameEngine::InitializeWaterOverlayMaterial() {
    QV.SetTextureFormat(kOverlayTextureFormat);
    washMaterial =
        static_cast<QVMaterial*>(QV.CreateResource("water overlay sprite", QV_RESOURCE_MATERIAL));
    if (!washMaterial) {
        QV.SetTextureFormat(0);
        return;
    }
    washMaterial->SetRenderMethod(kOverlayMethod);
    washMaterial->SetColor(0.0f, 0.0f, 0.0f);
    washTexture = QV.LoadTexture("wash.tga");
    if (!washTexture) {
        washTexture = QV.LoadTexture("wash.pcx");
    }
    QV.SetTextureFormat(0);
    if (!washTexture) {
        return;
    }
    washMaterial->SetTexture(0, washTexture);
    washMaterial->SetEnvironmentMap(0);
    washMaterial->SetAlpha(255);
    washSprite = QV.AllocSprite(washMaterial);
    washEntity = washSprite ? QV.CreateEntity(washSprite, "overlay") : nullptr;
}

void QVGameEngine::BuildFlareFromSettings() {
    QV_GameEngineSettings& s = projectSettings.settings;
    const QV_LENSFLARE_SETTINGS& settings = s.lensFlareSettings;
    auto* flare = static_cast<QVLensFlare*>(QV.CreateResource("lensflare", QV_RESOURCE_LENSFLARE));
    if (!flare) {
        return;
    }
    // The count comes from the level's settings; clamping keeps the loop inside the fixed arrays
    // of names and values.
    const int32_t count = std::clamp(settings.flareCount, 0, kLensFlares);
    for (int32_t i = 0; i < count; ++i) {
        QVLensFlareImage* image = flare->AddImage();
        image->textureName = settings.names[i];
        image->scale = settings.values[i][0];
        image->factor = settings.values[i][1];
    }
    flare->Create("SunFlare");
    flare->offsetX = settings.position[0];
    flare->offsetY = settings.position[1];
    flare->offsetZ = settings.position[2];
    // Stored only once the flare is complete; if the resource cannot be created, the settings'
    // pointer stays as it was.
    s.lensFlare = flare;
}

// Serves the end of a level and also the fallback in LoadEnvironment, which loads another water
// right after it. Entities go before the objects they were created from, and the reflection target
// goes last because the water's material was given its texture.
void QVGameEngine::FreeWater() {
    QV_GameEngineSettings& s = projectSettings.settings;
    if (s.water.entity) {
        s.water.Free();
    }
    Delete(s.waterEntity);
    Delete(s.waterObject);
    reflectionTarget.reset();
}

void QVGameEngine::FreeSky() {
    QV_GameEngineSettings& s = projectSettings.settings;
    Delete(s.skyDomeEntity);
    Delete(s.skyDomeObject);
    Delete(s.skyPlaneEntity);
    Delete(s.skyPlaneObject);
}

// Follows the same order as FreeWater, with the overlay's entity going before the sprite it shows.
void QVGameEngine::FreeEnvironment() {
    Delete(washEntity);
    Delete(washSprite);
    FreeSky();
    FreeWater();
    Delete(projectSettings.settings.lensFlare);
}

} // namespace Quorvane
