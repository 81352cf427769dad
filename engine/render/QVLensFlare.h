// A lens flare: additive images along the line from the sun's screen position
// through the screen centre, fading in while the pixel at the sun shows the
// sky colour read earlier in the frame and out while something covers it.
#pragma once

#include "engine/core/QVEngineResource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVEntity;
class QVMaterial;
class QVObject;
class QVTexture;

class QVLensFlareImage {
public:
    QVLensFlareImage() = default;
    // Deletes the entity, sprite, material and texture through the registry.
    ~QVLensFlareImage();
    QVLensFlareImage(const QVLensFlareImage&) = delete;
    QVLensFlareImage& operator=(const QVLensFlareImage&) = delete;

    // 0 = screen centre, 1 = the sun, negative beyond the centre.
    float factor = 0.0f;
    QVEntity* entity = nullptr;
    int32_t halfHeight = 0;
    int32_t halfWidth = 0;
    QVMaterial* material = nullptr;
    std::string textureName;
    float scale = 1.0f;
    QVObject* sprite = nullptr;
    QVTexture* texture = nullptr;
};

class QVLensFlare : public QVEngineResource {
public:
    QVLensFlare() { type = QV_RESOURCE_LENSFLARE; }

    // A new image (scale 1) for the caller to fill.
    QVLensFlareImage* AddImage();
    void SetFadeSpeed(float in, float out) {
        fadeIn = in;
        fadeOut = out;
    }
    long GetImageCount() const { return static_cast<long>(images.size()); }
    // Per image: a material "<base><i>" of the additive light-map method, its
    // texture, and when that loads a sprite shown by an entity "overlay".
    void Create(const std::string& base);
    // The raw pixel of the hub's frame surface at (x, y); 0 outside the
    // viewport or the surface, or when the surface cannot be locked.
    unsigned long GetBackground(float x, float y) const;
    // Remembers the pixel at the sun (1 when it is off the viewport).
    void GetSkyColor();
    // Fades by dt and draws the images.
    void Render(float dt);

    float intensity = 1.0f;
    float fadeIn = 0.1f;
    float fadeOut = 0.05f;
    std::vector<std::unique_ptr<QVLensFlareImage>> images;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    unsigned long skyValue = 0;
    float sunX = 0.0f;
    float sunY = 0.0f;
    float sunZ = 0.0f;

private:
    // The sun in camera space; false when it is not in front of the camera.
    bool ProjectSun(float* screenX, float* screenY);
};

} // namespace Quorvane
