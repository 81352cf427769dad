/*
 * Builds one material, texture, sprite and overlay entity per image, then fades and places those
 * overlays from the sun's projected screen position. AddImage and the filling of its fields come
 * before Create, which reads the texture names. In each frame GetSkyColor has to run before
 * anything that may cover the sun is drawn, because Render compares the same spot with the value
 * stored then. Both go through ProjectSun, which needs an active camera and viewport.
 */
#include "engine/render/QVLensFlare.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {
namespace {

// The same number is the id of kLightmapA, whose set-up adds the source, scaled by its alpha, to
// the frame.
constexpr int32_t kAdditiveLightMap = 69;

} // namespace

// Users go before what they use: the entity was created from the sprite, the sprite from the
// material, and the material holds the texture. Create can stop part way through an image, so null
// members are skipped.
QVLensFlareImage::~QVLensFlareImage() {
    for (QVEngineResource* owned :
         std::initializer_list<QVEngineResource*>{entity, sprite, material, texture}) {
        if (owned) {
            QV.DeleteResource(owned);
        }
    }
}

// The image lives on the heap, so the returned pointer stays valid when the vector grows. The
// flare keeps ownership.
QVLensFlareImage* QVLensFlare::AddImage() {
    images.push_back(std::make_unique<QVLensFlareImage>());
    return images.back().get();
}

void QVLensFlare::Create(const std::string& base) {
    QV.SetTextureFormat(0);
    for (size_t i = 0; i < images.size(); ++i) {
        QVLensFlareImage& image = *images[i];
        const std::string name = base + std::to_string(i);
        image.material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
        if (!image.material) {
            continue;
        }
        image.material->SetRenderMethod(kAdditiveLightMap);
        image.material->SetColor(255.0f, 255.0f, 255.0f);
        image.material->SetAlpha(255);
        image.texture = QV.LoadTexture(image.textureName);
        // The material stays, but the entity remains null, and Render passes over such an image.
        if (!image.texture) {
            continue;
        }
        // Integer halves: a texture 65 wide gives 32. Render scales them and measures them out on
        // both sides of the image's centre.
        image.halfWidth = image.texture->width / 2;
        image.halfHeight = image.texture->height / 2;
        image.material->SetTexture(0, image.texture);
        image.sprite = QV.AllocSprite(image.material);
        image.entity = image.sprite ? QV.CreateEntity(image.sprite, "overlay") : nullptr;
    }
}

// Inside the viewport and inside the surface itself, so that a viewport
// larger than the frame never reads past it.
unsigned long QVLensFlare::GetBackground(float x, float y) const {
    const QVViewport* view = QV.activeViewport;
    IDirect3DSurface9* surface = QV.backBuffer.surface.surface;
    // Negative coordinates are refused here, before the casts to unsigned below, which simply cut
    // the fraction: 12.9 reads column 12.
    if (!view || !surface || x < 0.0f || y < 0.0f || x >= view->width || y >= view->height) {
        return 0;
    }
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    const auto px = static_cast<UINT>(x);
    const auto py = static_cast<UINT>(y);
    D3DLOCKED_RECT locked{};
    if (px >= desc.Width || py >= desc.Height ||
        FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        return 0;
    }
    // Rows are stepped by the locked pitch, which counts bytes and may be larger than the width
    // times the pixel size.
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) +
                         static_cast<size_t>(py) * static_cast<size_t>(locked.Pitch);
    unsigned long value = 0;
    if (QV.config.color32) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + px * 4, sizeof pixel);
        value = pixel;
    } else {
        uint16_t pixel = 0;
        std::memcpy(&pixel, row + px * 2, sizeof pixel);
        value = pixel;
    }
    surface->UnlockRect();
    return value;
}

// With sunX 1, sunZ 2, halfWidth 320 and centreX 320, the screen x is 0.5 * 320 + 320 = 480. The y
// term is subtracted because screen rows grow downwards.
bool QVLensFlare::ProjectSun(float* screenX, float* screenY) {
    const QVCamera* camera = QV.activeCamera;
    const QVViewport* view = QV.activeViewport;
    if (!camera || !view) {
        return false;
    }
    // The sun is an offset from the camera, so moving the camera never brings it nearer; only
    // turning moves it on the screen.
    const D3DXVECTOR3 p(camera->position.x + offsetX, camera->position.y + offsetY,
                        camera->position.z + offsetZ);
    const D3DXMATRIX& m = QV.viewTransform;
    sunX = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    sunY = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
    sunZ = p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43;
    // Dividing by zero or a negative depth would fail or mirror a sun behind the camera onto the
    // screen.
    if (sunZ <= 0.0f) {
        return false;
    }
    *screenX = sunX / sunZ * view->halfWidth + view->centreX;
    *screenY = view->centreY - sunY / sunZ * view->halfHeight;
    return true;
}

void QVLensFlare::GetSkyColor() {
    float x = 0.0f;
    float y = 0.0f;
    if (!ProjectSun(&x, &y)) {
        return;
    }
    const QVViewport& view = *QV.activeViewport;
    const bool inside = x >= 0.0f && y >= 0.0f && x < view.width && y < view.height;
    // Off the viewport GetBackground gives 0, which differs from this 1, so a sun that is still
    // outside in Render fades the flare out.
    skyValue = inside ? GetBackground(x, y) : 1;
}

void QVLensFlare::Render(float dt) {
    float sx = 0.0f;
    float sy = 0.0f;
    // With no projected sun nothing is drawn and the intensity keeps its value.
    if (!ProjectSun(&sx, &sy)) {
        return;
    }
    if (GetBackground(sx, sy) == skyValue) {
        intensity = std::min(intensity + fadeIn * dt, 1.0f);
    } else {
        intensity -= fadeOut * dt;
        if (intensity < 0.0f) {
            intensity = 0.0f;
            return;
        }
    }
    const QVViewport& view = *QV.activeViewport;
    const float scaleX = view.halfWidth;
    const float scaleY = view.halfHeight;
    // The offset of the sun from the middle, which each image's factor scales: dx 100 with factor
    // -0.5 puts the image 50 pixels left of the middle.
    const float dx = sx - scaleX;
    const float dy = sy - scaleY;
    // Brightness falls with the squared distance, from 255 in the middle to 0 at a corner. In a
    // 640 by 480 view a sun at mid-height on the right edge gives 255 - 0.64 * 255, about 92.
    const float b = std::clamp(
        255.0f - (dx * dx + dy * dy) / (scaleX * scaleX + scaleY * scaleY) * 255.0f, 0.0f, 255.0f);
    const float alpha = intensity * b;
    const float depth = QV.activeCamera->nearClip + 1.0f;
    for (const auto& image : images) {
        if (!image->entity) {
            continue;
        }
        const float cx = image->factor * dx + scaleX;
        const float cy = image->factor * dy + scaleY;
        const float w = static_cast<float>(image->halfWidth) * image->scale;
        const float h = static_cast<float>(image->halfHeight) * image->scale;
        image->material->diffuse[3] = alpha;
        image->entity->ShowOverlay(static_cast<long>(cx - w), static_cast<long>(cy - h),
                                   static_cast<long>(cx + w), static_cast<long>(cy + h), depth);
    }
}

} // namespace Quorvane
