// What projected shadows share: colours, the eye's view, the pass brackets
// around the casters and the receivers, and the two render methods. The
// shadow subtracts: the texture holds the complement of the shadow colour
// where casters are and the complement of the background elsewhere, and the
// receivers multiply the frame by one minus the texture (scaled by alpha).
#include "engine/scene/QVProjectedShadow.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncSteps.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVShadowPassStates.h"

namespace Quorvane {
namespace {

// Sets the device states for the two shadow passes and brackets them. The caller generates its
// shadows between BeginCasters and EndCasters, takes the eye's view with GetViewMatrix, and draws
// the receivers between BeginReceivers and EndReceivers. Both Begin methods save the hub's render
// methods and turn pixel shaders off; both End methods restore the methods and turn pixel shaders
// on. The LightFunc methods set device state when drawNow is set and fill vertex colours when
// lightNow is set, and the receiver one finds its texture and strength through current.
constexpr int32_t kSpotlightMethod = 40;
constexpr int32_t kSpotlightTextureFormat = 16;

// The unsigned 32-bit result matters to SetBackgroundColor, where a signed value shifted by 24
// could run into the sign bit. 64 gives 191.
uint32_t Complement(unsigned char c) {
    return 255u - c;
}

// Every greyscale call: no ambient light and a material that adds nothing.
void BlackMaterial() {
    QV.SetRenderState(D3DRS_AMBIENT, 0);
    static const D3DMATERIAL9 black{};
    if (QV.device) {
        QV.device->SetMaterial(&black);
    }
}

// Stage 0 selects the texture factor alone, so a caster comes out in one flat shadowColor whatever
// its textures, vertex colours or lighting; only its outline counts.
void GreyscaleBlock() {
    QV.SetTexture(0, nullptr);
    QV.SetTexture(1, nullptr);
    QV.SetRenderState(D3DRS_TEXTUREFACTOR, QV.projectedShadowEngine.shadowColor);
    SetStageOp(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE);
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    QV.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    QV.SetRenderState(D3DRS_LIGHTING, 0);
    QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    QV.SetRenderState(D3DRS_SPECULARENABLE, 0);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }
    if (QV.currentMaterial) {
        QV.renderMethodCache[0] = QV.currentMaterial->identity;
    }
    QV.renderMethodCache[1] = kProjectedGreyscaleTag;
}

// On a new material: the shadow texture projected from camera space.
void ReceiverMaterial() {
    QV.renderMethodCache[0] = QV.currentMaterial->identity;
    const QVProjectedShadow* shadow = QVProjectedShadowEngine::current;
    QV.SelectTexture(0, shadow ? shadow->shadowTexture : nullptr);
    // The vertex's camera-space position serves as its texture coordinate, so the mesh needs none
    // of its own. The stage 0 transform from SetProjectionMatrix carries it into the shadow
    // texture, and the projected flag then divides by the third coordinate.
    QV.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    // Receivers outside the projected square take the edge texels, so a caster that touches the
    // texture's border would smear outwards; without clamping the shadow would repeat.
    ClampSampler(0);
    QV.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    CullMode();
}

void ReceiverBlock() {
    const QVProjectedShadow* shadow = QVProjectedShadowEngine::current;
    QV.SetRenderState(D3DRS_TEXTUREFACTOR, shadow ? shadow->alpha : 0xFFFFFFFF);
    SetStageOp(0, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
    QV.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_COLORVERTEX, 0);
        QV.SetRenderState(D3DRS_LIGHTING, 0);
    }
    if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        // The frame is multiplied by one minus texture times alpha. The default shadow texel 0x7F
        // at full alpha leaves about 0.50 of the frame, at alpha 0x7F about 0.75, and a black
        // texel leaves it unchanged.
        QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    }
    QV.renderMethodCache[1] = kProjectedReceiverTag;
}

// Software pipeline: the corners in the material's colour and alpha.
void MaterialCorners() {
    const QVMaterial& m = *QV.currentMaterial;
    for (QV_VERTEX_DATA* data : QV.currentData) {
        data->red = MaterialColour(m, 0);
        data->green = MaterialColour(m, 1);
        data->blue = MaterialColour(m, 2);
        data->alpha = m.diffuse[3];
    }
    TextureCoordinateStep();
}

} // namespace

QVProjectedShadow* QVProjectedShadowEngine::current = nullptr;

QVProjectedShadowEngine::QVProjectedShadowEngine() = default;

QVProjectedShadowEngine::~QVProjectedShadowEngine() {
    FreeSpotlight();
}

// The entity goes before the sprite it was created from. Clearing both pointers lets
// InitializeSpotlight and the destructor call this repeatedly.
void QVProjectedShadowEngine::FreeSpotlight() {
    if (spotlightEntity) {
        QV.DeleteResource(spotlightEntity);
        spotlightEntity = nullptr;
    }
    if (spotlightSprite) {
        QV.DeleteResource(spotlightSprite);
        spotlightSprite = nullptr;
    }
}

void QVProjectedShadowEngine::Initialize() {
    // The same as SetShadowColor(128, 128, 128) and SetBackgroundColor(255, 255, 255). The byte
    // orders differ: the shadow colour has blue in its lowest byte, the background has alpha
    // there.
    shadowColor = 0x7F7F7F;
    backgroundColor = 0x000000FF;
    QV.RegisterRenderMethod(kProjectedShadowSlot, LightFunc_PROJECTED_SHADOW, 0);
    // Turns clip coordinates (x, y, z, w) into (0.5x + 0.5w, 0.5w - 0.5y, w, w). Dividing by the
    // third value maps x/w from -1..1 to u 0..1 and flips y, so y/w = 1 lands on v = 0. Depth is
    // dropped.
    textureBias = D3DXMATRIX(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.5f, 0.5f, 1.0f, 1.0f);
}

void QVProjectedShadowEngine::InitializeSpotlight(const std::string& texture) {
    FreeSpotlight();
    QV.SetTextureFormat(kSpotlightTextureFormat);
    auto* material =
        static_cast<QVMaterial*>(QV.CreateResource("ProjectedShadow_Spot", QV_RESOURCE_MATERIAL));
    if (!material) {
        return;
    }
    material->SetRenderMethod(kSpotlightMethod);
    material->SetColor(255.0f, 255.0f, 255.0f);
    material->SetAlpha(255);
    material->SetTexture(0, QV.LoadTexture(texture));
    spotlightSprite = QV.AllocSprite(material);
    spotlightEntity = spotlightSprite ? QV.CreateEntity(spotlightSprite, "spotlight") : nullptr;
}

void QVProjectedShadowEngine::SetShadowColor(unsigned char red, unsigned char green,
                                             unsigned char blue) {
    shadowColor = Complement(red) << 16 | Complement(green) << 8 | Complement(blue);
}

void QVProjectedShadowEngine::SetBackgroundColor(unsigned char red, unsigned char green,
                                                 unsigned char blue) {
    backgroundColor =
        Complement(red) << 24 | Complement(green) << 16 | Complement(blue) << 8 | 0xFFu;
}

void QVProjectedShadowEngine::GetViewMatrix() {
    eyeView = QV.viewTransform;
}

void QVProjectedShadowEngine::BeginCasters() {
    savedCamera = QV.activeCamera;
    savedViewport = QV.activeViewport;
    QV.sceneLights.Clear();
    QV.SaveRenderMethods();
    QV.graphics.SetColor(backgroundColor);
    QV.settings.pixelShaders = 0;
    // Null tells the first GenerateShadow of this pass that the back buffer is not saved yet.
    activeRenderTarget = nullptr;
    if (savedCamera) {
        eyePosition = savedCamera->position;
    }
}

void QVProjectedShadowEngine::EndCasters() {
    if (savedCamera) {
        savedCamera->SetActive();
    }
    if (savedViewport) {
        savedViewport->SetActive();
    }
    QV.SetRenderState(D3DRS_AMBIENT, 0);
    QV.RestoreRenderMethods();
    QV.settings.pixelShaders = 1;
    QV.SetRenderState(D3DRS_SPECULARENABLE, 1);
    // Stays null when no shadow reached its render target, for instance when they had all faded
    // out; then nothing was saved and nothing is restored.
    if (activeRenderTarget) {
        activeRenderTarget->RestoreBackBuffer();
    }
}

void QVProjectedShadowEngine::BeginReceivers() {
    QV.SaveRenderMethods();
    QV.ChangeRenderMethods(LightFunc_PROJECTED_SHADOW);
    QV.settings.pixelShaders = 0;
}

void QVProjectedShadowEngine::EndReceivers() {
    QV.RestoreRenderMethods();
    QV.settings.pixelShaders = 1;
}

void QVProjectedShadowEngine::LightFunc_PROJECTED_SHADOW_GREYSCALE() {
    BlackMaterial();
    if (QV.drawNow) {
        GreyscaleBlock();
        if (QV.currentMaterial) {
            CullMode();
        }
    }
    if (QV.lightNow && QV.currentMaterial) {
        LightFaceCorners();
    }
}

void QVProjectedShadowEngine::LightFunc_PROJECTED_SHADOW() {
    if (QV.drawNow) {
        // Texture and projection stages are set up once per material change, while ReceiverBlock
        // runs on each draw call and so picks up the current shadow's alpha.
        if (ShadowMaterialChanged()) {
            ReceiverMaterial();
        }
        ReceiverBlock();
    }
    if (QV.lightNow && QV.currentMaterial) {
        MaterialCorners();
    }
}

} // namespace Quorvane
