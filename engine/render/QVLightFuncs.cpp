// The common body of the first family of render methods: select textures,
// set the device when another method set it last, colour the face's corners.
#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncLook.h"
#include "engine/render/QVLightFuncSteps.h"

#include <algorithm>

namespace Quorvane {
namespace {

constexpr int32_t kRenderStyleMethod = 2;

// The texture steps fall through to the code after the switch. That code does nothing while
// renderMethodCache[0] still holds the material's identity, so faces sharing a material skip the
// selection. Cull and Environment apply their set-up on every call.
void Select(QVSelectStep step) {
    QVMaterial& material = *QV.currentMaterial;
    switch (step) {
    case QVSelectStep::None:
        return;
    case QVSelectStep::Cull:
        CullMode();
        return;
    case QVSelectStep::Environment:
        EnvironmentStage0();
        CullMode();
        return;
    default:
        break;
    }
    if (QV.renderMethodCache[0] != material.identity) {
        QV.SelectTextureStages(&material);
        EnvironmentStage0();
        CullMode();
        // The set-up runs again after a selection; leaving the render-style
        // method is still noticed, so that its default style comes back.
        if (step == QVSelectStep::TexturesThenSetUp &&
            QV.renderMethodCache[1] != kRenderStyleMethod) {
            QV.renderMethodCache[1] = -1;
        }
    }
    if (step == QVSelectStep::TexturesWithoutFog) {
        // Outside the cache test, so fog is turned off on each drawing call, even when the
        // material is already selected.
        QV.SetRenderState(D3DRS_FOGENABLE, 0);
    }
}

void SetCorners(const float* colour) {
    for (QV_VERTEX_DATA* data : QV.currentData) {
        data->red = colour[0];
        data->green = colour[1];
        data->blue = colour[2];
    }
}

void SetAlpha(float alpha) {
    for (QV_VERTEX_DATA* data : QV.currentData) {
        data->alpha = alpha;
    }
}

void MaterialColourStep() {
    const QVMaterial& m = *QV.currentMaterial;
    const float colour[3] = {MaterialColour(m, 0), MaterialColour(m, 1), MaterialColour(m, 2)};
    SetCorners(colour);
}

// Gives the whole face one colour: CalcFaceLightingD3D leaves it in litColour, the brightness of
// corner 0 is added, and every corner receives the sum.
void FaceLightStep() {
    QV.CalcFaceLightingD3D(QV.currentFace);
    const float brightness = QV.currentFace->CornerBrightness(0);
    if (brightness > 0.0f) {
        for (int32_t c = 0; c < 3; ++c) {
            QV.litColour[c] += MaterialColour(*QV.currentMaterial, c) * brightness;
        }
        // The brightness is added to an already limited colour and can pass 255 again: 200 plus
        // material 100 times 0.8 gives 280, cut to 255.
        ClampLitColour();
    }
    SetCorners(QV.litColour);
}

// Uses no scene light: a material channel of 200 at brightness 0.5 becomes 100. With firstOnly,
// the brightness of corner 0 serves all three corners. Alpha is not written.
void PreLitStep(bool firstOnly) {
    const QVMaterial& m = *QV.currentMaterial;
    for (int32_t i = 0; i < 3; ++i) {
        const float brightness = QV.currentFace->CornerBrightness(firstOnly ? 0 : i);
        QV_VERTEX_DATA& data = *QV.currentData[i];
        data.red = MaterialColour(m, 0) * brightness;
        data.green = MaterialColour(m, 1) * brightness;
        data.blue = MaterialColour(m, 2) * brightness;
    }
}

void VertexLightStep() {
    // Set before LightFaceCorners, because the directional branch of AddVertexLight reads it to
    // decide whether a back side stays dark.
    QV.singleSidedFace = (QV.currentFace->flags & QV_FACE_DOUBLE_SIDED) ? 0 : 1;
    LightFaceCorners();
}

void PackedLitStep() {
    SetPackedCornerColours(QV.currentMaterial->diffuse[3]);
    for (int32_t i = 0; i < 3; ++i) {
        QV_VERTEX_DATA& data = *QV.currentData[i];
        // The corner ends up with packed plus lit colour, which differs from what LightCorner
        // would store, so the stamp is made invalid to keep LightCorner from reusing it.
        data.litStamp = -1;
        QV.CalcVertexLighting(QV.currentVertices[i], &data);
        data.red = std::min(data.red + QV.litColour[0], 255.0f);
        data.green = std::min(data.green + QV.litColour[1], 255.0f);
        data.blue = std::min(data.blue + QV.litColour[2], 255.0f);
    }
}

void WaterStep() {
    QV.singleSidedFace = (QV.currentFace->flags & QV_FACE_DOUBLE_SIDED) ? 0 : 1;
    const QVMaterial& m = *QV.currentMaterial;
    const float alpha = QV.currentFace->backMaterial ? 255.0f : m.diffuse[3];
    for (int32_t i = 0; i < 3; ++i) {
        // A corner whose stamp still matches keeps its former alpha along with its colour, since
        // LightCorner then returns before writing either.
        LightCorner(i, QV.currentFace->CornerBrightness(i) > 0.0f, alpha);
    }
}

// The colour step runs before SetAlpha because it may write alpha itself: LightFaceCorners puts
// 255 into newly lit corners, and VertexLightAlpha then replaces that with the material's alpha.
void Colour(QVColourStep step) {
    const float materialAlpha = QV.currentMaterial->diffuse[3];
    switch (step) {
    case QVColourStep::Material:
        MaterialColourStep();
        break;
    case QVColourStep::FaceLight:
        FaceLightStep();
        break;
    case QVColourStep::FaceLightOpaque:
        FaceLightStep();
        SetAlpha(255.0f);
        break;
    case QVColourStep::PreLit:
    case QVColourStep::PreLitFirst:
        PreLitStep(step == QVColourStep::PreLitFirst);
        break;
    case QVColourStep::VertexLight:
        VertexLightStep();
        break;
    case QVColourStep::VertexLightAlpha:
        VertexLightStep();
        SetAlpha(materialAlpha);
        break;
    case QVColourStep::Unlit:
        ClipTriUnlitColorsAndUV();
        break;
    case QVColourStep::UnlitMaterial:
        ClipTriUnlitColorsAndUV();
        MaterialColourStep();
        SetAlpha(materialAlpha);
        break;
    case QVColourStep::UnlitAlpha:
        ClipTriUnlitColorsAndUV();
        SetAlpha(materialAlpha);
        break;
    case QVColourStep::MaterialAlpha:
        MaterialColourStep();
        SetAlpha(materialAlpha);
        break;
    case QVColourStep::Packed:
        SetPackedCornerColours(materialAlpha);
        break;
    case QVColourStep::PackedLit:
        PackedLitStep();
        break;
    case QVColourStep::Water:
        WaterStep();
        break;
    }
}

} // namespace

// Select runs before the comparison with look.id, since it can write -1 to renderMethodCache[1] to
// force setUp. Device set-up and corner colouring are switched separately by drawNow and lightNow,
// and whileQueued lets setUp run without drawNow.
void RunMethodLook(const QVMethodLook& look) {
    if (QV.drawNow) {
        Select(look.select);
    }
    if ((QV.drawNow || look.whileQueued) && QV.renderMethodCache[1] != look.id) {
        // The default style goes first so that setUp has the last word on any state that both of
        // them write.
        if (QV.renderMethodCache[1] == kRenderStyleMethod) {
            QV.defaultRenderStyle.SetActive();
        }
        look.setUp();
        QV.renderMethodCache[1] = look.id;
    }
    if (QV.lightNow) {
        Colour(look.colour);
        if (look.textured) {
            TextureCoordinateStep();
        }
    }
}

} // namespace Quorvane
