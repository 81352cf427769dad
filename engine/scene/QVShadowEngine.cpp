// The stencil side of shadow volumes: the overlay that darkens stencilled
// pixels, the depth-fail passes that count the volumes into the stencil
// buffer, and the check that the display can have a stencil buffer.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/scene/QVShadowVolume.h"

namespace Quorvane {
namespace {

constexpr int32_t kTransGourMethod = 71;
// About half strength on the 0 to 255 alpha scale.
constexpr uint8_t kOverlayAlpha = 128;

// The display's format as the stencil check sees it: the desktop's in a
// window, else the first 640 x 480 mode at the display's bit depth.
bool AdapterFormat(D3DFORMAT* format) {
    if (QV.config.windowed) {
        *format = QV.adapters[QV.monitorIndex].desktopMode.Format;
        return true;
    }
    // Depths other than 32 are looked up as 16-bit modes.
    const int32_t bits = QV.currentMode.bitsPerPixel == 32 ? 32 : 16;
    // An id of -1 ends the table before the index limit does.
    for (int32_t i = 0; i <= kMaxModes && QV.modeTable[i].id != -1; ++i) {
        const QVVideoMode& mode = QV.modeTable[i];
        if (mode.width == 640 && mode.height == 480 && mode.bitsPerPixel == bits) {
            *format = static_cast<D3DFORMAT>(mode.format);
            return true;
        }
    }
    return false;
}

} // namespace

// Call Close before initialising again, because the overlay pointers are overwritten.
void QVShadowEngine::Initialize() {
    lightMode = 0;
    CreateShadowOverlay();
}

void QVShadowEngine::Close() {
    // The entity was created from the sprite, so it goes first. Clearing both pointers makes a
    // second Close harmless and lets DrawShadow skip the overlay.
    if (overlayEntity) {
        QV.DeleteResource(overlayEntity);
        overlayEntity = nullptr;
    }
    if (overlaySprite) {
        QV.DeleteResource(overlaySprite);
        overlaySprite = nullptr;
    }
}

// Builds material, sprite and entity in that order, each from the one before. If a step fails, the
// later pointers are not usable and DrawShadow, which tests them, changes states without drawing
// the overlay.
void QVShadowEngine::CreateShadowOverlay() {
    QV.SetTextureFormat(1);
    overlayMaterial =
        static_cast<QVMaterial*>(QV.CreateResource("shadow overlay", QV_RESOURCE_MATERIAL));
    if (!overlayMaterial) {
        return;
    }
    overlayMaterial->SetRenderMethod(kTransGourMethod);
    overlayMaterial->SetColor(0.0f, 0.0f, 0.0f);
    const QVResourceList& textures = QV.ResourceList(QV_RESOURCE_TEXTURE);
    // The first loaded texture is borrowed when there is one; with an empty list the material
    // keeps no texture from here.
    if (textures.GetNumResources() > 0) {
        overlayMaterial->SetTexture(0, static_cast<QVTexture*>(textures.GetResource(0)));
    }
    overlayMaterial->SetAlpha(kOverlayAlpha);
    overlaySprite = QV.AllocSprite(overlayMaterial);
    overlayEntity = overlaySprite ? QV.CreateEntity(overlaySprite, "shadow_overlay") : nullptr;
}

// Replaces the black and the alpha of 128 chosen at creation. DrawShadow also reads this colour as
// ambient light. Before the overlay material exists the call has no effect.
void QVShadowEngine::SetShadowColor(unsigned char red, unsigned char green, unsigned char blue,
                                    unsigned char alpha) {
    if (overlayMaterial) {
        overlayMaterial->SetColor(red, green, blue);
        overlayMaterial->SetAlpha(alpha);
    }
}

bool QVShadowEngine::ValidateStencilBuffer() const {
    D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
    if (!QV.d3d || !AdapterFormat(&adapterFormat)) {
        return false;
    }
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    const int32_t bits = QV.currentMode.bitsPerPixel == 32 ? 32 : 16;
    // Finding a format is not enough: it must be one of the two with 8 or 4 stencil bits, since
    // counting overlapping volumes needs more than a single bit.
    return QV.FindDepthStencilFormat(QV.monitorIndex, QV.devices[QV.selectedDevice].type, bits, 1,
                                     adapterFormat, &depth) &&
           (depth == D3DFMT_D24S8 || depth == D3DFMT_D24X4S4);
}

// Counts volume faces that lie behind the scene already in the depth buffer. A pixel whose surface
// is inside a volume has an unmatched face behind it and ends with a non-zero count, while one
// outside gets equal steps up and down. This also holds with the eye inside a volume, provided the
// volumes are closed. The scene's depth must therefore be drawn first.
void QVShadowEngine::RenderVolumes(void (*drawVolumes)()) {
    // The volumes are tested against the scene's depth but must not add to it, or they would hide
    // one another and spoil the count.
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    QV.SetRenderState(D3DRS_STENCILENABLE, 1);
    QV.SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    QV.SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    QV.SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    QV.SetRenderState(D3DRS_STENCILREF, 1);
    QV.SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
    QV.SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Source times zero plus destination times one leaves the picture unchanged, so the volumes
    // touch nothing but the stencil buffer.
    QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // With two-sided stencil one draw handles both windings: the plain states apply to clockwise
    // faces and the CCW states to the others. Culling is off so that both arrive.
    if (QV.capabilities.twoSidedStencil) {
        QV.SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
        // INCR and DECR wrap instead of clamping, so the order of faces does not matter: with 8
        // bits, one step down and one up goes 0, 255, 0.
        QV.SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR);
        QV.SetRenderState(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_DECR);
        QV.SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
        QV.SetRenderState(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP);
        QV.SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
        QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        drawVolumes();
    } else {
        // Without two-sided stencil the volumes are drawn twice, first with clockwise faces culled
        // and counting up, then with counter-clockwise faces culled and counting down. The
        // callback must draw the same volumes both times, or the counts do not cancel.
        QV.SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
        QV.SetRenderState(D3DRS_STENCILZFAIL, QV.stencilIncrement);
        QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        drawVolumes();
        QV.SetRenderState(D3DRS_STENCILZFAIL, QV.stencilDecrement);
        QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        drawVolumes();
    }
    // Turns depth writes back on and stencil and blending off for ordinary drawing. The stencil
    // operations and blend factors keep their last values, so later users set their own.
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
    QV.SetRenderState(D3DRS_STENCILENABLE, 0);
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

// Darkens the counted pixels with one overlay the size of the viewport. Run it after
// RenderVolumes, while the counts are still in the stencil buffer.
void QVShadowEngine::DrawShadow() {
    // Depth testing is off so that the overlay reaches pixels at any distance.
    QV.SetRenderState(D3DRS_ZENABLE, 0);
    QV.SetRenderState(D3DRS_STENCILENABLE, 1);
    QV.SetRenderState(D3DRS_STENCILREF, 1);
    // The reference stands on the left: 1 <= count. A count of 0 fails and stays lit, while 1, 2
    // or a wrapped 255 passes.
    QV.SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    QV.SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    QV.SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    if (overlayMaterial) {
        // With the scene lights cleared below, the overlay's colour comes in as ambient light.
        QV.SetAmbientLight(overlayMaterial->diffuse[0], overlayMaterial->diffuse[1],
                           overlayMaterial->diffuse[2]);
    }
    QV.sceneLights.Clear();
    if (overlayEntity && QV.activeViewport && QV.activeCamera) {
        // The overlay is placed one unit beyond the near plane so that it is not clipped.
        overlayEntity->ShowOverlay(0, 0, static_cast<long>(QV.activeViewport->width),
                                   static_cast<long>(QV.activeViewport->height),
                                   QV.activeCamera->nearClip + 1.0f);
        // The alpha polygons must be drawn here, while the stencil test is still on.
        QV.RenderAlphaPolys(1);
    }
    QV.SetRenderState(D3DRS_ZENABLE, 1);
    QV.SetRenderState(D3DRS_STENCILENABLE, 0);
    // Ambient light is left black and the scene lights stay cleared, so a caller that draws more
    // lit geometry sets them again.
    QV.SetAmbientLight(0.0f, 0.0f, 0.0f);
    if (overlaySprite && !overlaySprite->segments.empty()) {
        QVSegment& segment = *overlaySprite->segments.front();
        for (int32_t i = 0; i < segment.vertexCount; ++i) {
            // Resets the stamps so that lighting marked on these vertices in this pass does not
            // carry over to the next.
            segment.vertexData[i].litStamp = -1;
        }
    }
}

} // namespace Quorvane
