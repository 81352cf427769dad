// Projected shadows: a soft, cheap shadow for a single object. Each
// QVProjectedShadow draws its caster, seen from a camera along the light, as
// a flat colour into a small render texture; the receivers are then drawn once
// more with that texture projected onto them and multiplied into the frame.
// QVProjectedShadowEngine, a member of the hub, holds what all of them share:
// the colours, the eye's view, the callbacks and the two render methods.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <string>

namespace Quorvane {

class QVCamera;
class QVEntity;
class QVObject;
class QVRenderTarget;
class QVTexture;
class QVViewport;

class QVProjectedShadow {
public:
    QVProjectedShadow() = default;
    ~QVProjectedShadow();
    QVProjectedShadow(const QVProjectedShadow&) = delete;
    QVProjectedShadow& operator=(const QVProjectedShadow&) = delete;

    // The render texture of that size and the shadow camera.
    void Initialize(long textureWidth, long textureHeight);
    void SetCamera(D3DXVECTOR3 position, D3DXVECTOR3 target);
    void SetEntity(void* caster, D3DXVECTOR3* position) {
        entity = caster;
        entityPosition = position;
    }
    void SetLightVector(D3DXVECTOR3 v) { lightVector = v; }
    void SetAlpha(unsigned char a);
    // Switches fading on between the two distances from the eye.
    void SetFadeDistances(float nearDistance, float farDistance);
    // From the caster's position to the eye; 0 without a caster position.
    float GetDistanceFromCamera() const;
    // The shadow's strength from the caster's distance (fading on only).
    void AdjustFading();
    // The casters into the texture (between BeginCasters and EndCasters).
    void GenerateShadow();
    // The receivers with the texture (between BeginReceivers and EndReceivers).
    void DrawReceivers();
    // Stage 0's texture transform from eye space into the texture; E_FAIL
    // when the device refuses it.
    HRESULT SetProjectionMatrix();
    static void SetFrustumMatrix(D3DXMATRIX* out, float left, float right, float top, float bottom,
                                 float nearZ, float farZ);

    // Neither generated nor drawn: faded out beyond the far distance.
    bool FadedOut() const { return fading && cameraDistance > fadeFar; }

    uint32_t alpha = 0;
    int32_t width = 256;
    int32_t height = 256;
    QVCamera* camera = nullptr;
    D3DXVECTOR3 cameraPosition;
    D3DXVECTOR3 cameraTarget;
    D3DXVECTOR3 lightVector;
    QVTexture* shadowTexture = nullptr;
    QVRenderTarget* renderTarget = nullptr;
    void* entity = nullptr;
    D3DXVECTOR3* entityPosition = nullptr;
    float receiverHeight = 0.0f;
    float fadeNear = 0.0f;
    float fadeFar = 0.0f;
    int32_t fading = 0;
    D3DXMATRIX shadowView{};
    D3DXMATRIX shadowProjection{};
    float fadeScale = 0.0f;
    float cameraDistance = 0.0f;
};

using QVProjectedShadowCallback = void (*)(QVProjectedShadow* shadow);

// The render methods' cache tags: never the ones they compare against, so
// each call sets its states again and no other method skips its own.
inline constexpr int32_t kProjectedGreyscaleTag = -1;
inline constexpr int32_t kProjectedReceiverTag = -201;
inline constexpr int32_t kProjectedShadowSlot = 202;

class QVProjectedShadowEngine {
public:
    QVProjectedShadowEngine();
    ~QVProjectedShadowEngine();
    QVProjectedShadowEngine(const QVProjectedShadowEngine&) = delete;
    QVProjectedShadowEngine& operator=(const QVProjectedShadowEngine&) = delete;

    // Default colours, the receiver method in its slot, the texture bias.
    void Initialize();
    // An optional spotlight drawn over each shadow texture.
    void InitializeSpotlight(const std::string& texture);
    // Both colours are kept as their complements (the shadow subtracts).
    void SetShadowColor(unsigned char red, unsigned char green, unsigned char blue);
    void SetBackgroundColor(unsigned char red, unsigned char green, unsigned char blue);
    // The eye's view for the receiver pass; call with the eye camera active.
    void GetViewMatrix();
    void SetCasterCallback(QVProjectedShadowCallback f) { casterCallback = f; }
    void SetReceiverCallback(QVProjectedShadowCallback f) { receiverCallback = f; }
    void BeginCasters();
    void EndCasters();
    void BeginReceivers();
    void EndReceivers();

    static void LightFunc_PROJECTED_SHADOW_GREYSCALE();
    static void LightFunc_PROJECTED_SHADOW();

    // The shadow being generated or drawn; the render methods read it.
    static QVProjectedShadow* current;

    QVRenderTarget* activeRenderTarget = nullptr;
    D3DXMATRIX eyeView{};
    uint32_t shadowColor = 0;
    uint32_t backgroundColor = 0;
    QVObject* spotlightSprite = nullptr;
    QVEntity* spotlightEntity = nullptr;
    D3DXMATRIX textureBias{};
    D3DXVECTOR3 eyePosition;
    QVProjectedShadowCallback casterCallback = nullptr;
    QVProjectedShadowCallback receiverCallback = nullptr;
    QVCamera* savedCamera = nullptr;
    QVViewport* savedViewport = nullptr;

private:
    void FreeSpotlight();
};

} // namespace Quorvane
