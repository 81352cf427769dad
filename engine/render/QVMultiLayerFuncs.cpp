// The common body of the multi-layer render methods: select the material's
// stages, set its bump matrix, set the device when another method set it
// last, then colour the corners and fill the extra layer's coordinates.
#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncSteps.h"
#include "engine/render/QVMultiLayerLook.h"

#include <algorithm>

namespace Quorvane {
namespace {

constexpr int32_t kRenderStyleMethod = 2;
// Layers 1 to 3 use blocks 0 to 2; layer 0 has no block.
constexpr int32_t kLayerBlocks = 3;

// The extra layers whose coordinates a method replaced for the current
// face; the segment's own coordinates stay as they are.
QV_FACE_LAYER gEnvironmentLayers[kLayerBlocks];

// kNoStageArg in a table entry means that the argument keeps its current device value.
void Arg(int32_t stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (value != kNoStageArg) {
        QV.SetTextureStageState(stage, type, value);
    }
}

void SetUpStage(int32_t stage, const QVStageOp& s) {
    if (s.op == 0) {
        return;
    }
    QV.SetTextureStageState(stage, D3DTSS_COLOROP, s.op);
    Arg(stage, D3DTSS_COLORARG1, s.arg1);
    Arg(stage, D3DTSS_COLORARG2, s.arg2);
    // A missing alpha operation is derived from the colour operation: with D3DTOP_MODULATE the
    // alpha stage is disabled explicitly, while with D3DTOP_DISABLE the result is 0 and nothing is
    // written, because the disabled colour stage already ends the cascade.
    const DWORD alphaOp =
        s.alphaOp ? s.alphaOp : (s.op == D3DTOP_DISABLE ? DWORD{0} : DWORD{D3DTOP_DISABLE});
    if (alphaOp) {
        QV.SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    }
    Arg(stage, D3DTSS_ALPHAARG1, s.alphaArg1);
    Arg(stage, D3DTSS_ALPHAARG2, s.alphaArg2);
    if (s.op == D3DTOP_BUMPENVMAP) {
        QV.SetTextureStageState(stage, D3DTSS_BUMPENVLOFFSET, 0);
    }
}

void SetCornerAlpha(float alpha) {
    for (QV_VERTEX_DATA* data : QV.currentData) {
        data->alpha = alpha;
    }
}

// Each corner lit from the scene lights; its alpha stays.
void LitCorners() {
    QV.singleSidedFace = (QV.currentFace->flags & QV_FACE_DOUBLE_SIDED) ? 0 : 1;
    for (int32_t i = 0; i < 3; ++i) {
        QV_VERTEX_DATA& data = *QV.currentData[i];
        QV.CalcVertexLighting(QV.currentVertices[i], &data);
        data.red = QV.litColour[0];
        data.green = QV.litColour[1];
        data.blue = QV.litColour[2];
    }
}

void WhiteCorners(float alpha) {
    for (QV_VERTEX_DATA* data : QV.currentData) {
        data->red = data->green = data->blue = 255.0f;
        data->alpha = alpha;
    }
}

} // namespace

// Restores the default style but leaves renderMethodCache[1] as it is; the caller records the new
// method.
void LeaveRenderStyle() {
    if (QV.renderMethodCache[1] == kRenderStyleMethod) {
        QV.defaultRenderStyle.SetActive();
    }
}

// More than a query: on a change of method it also restores the default style. After true the
// caller must set the device up and store the id, or the next call reports the change again.
bool NeedsSetUp(int32_t id) {
    if (QV.renderMethodCache[1] == id) {
        return false;
    }
    LeaveRenderStyle();
    return true;
}

void SelectLayerStages(int32_t selected) {
    QVMaterial& material = *QV.currentMaterial;
    QV.SelectTextureStages(&material);
    if (HardwarePipeline()) {
        for (int32_t stage = 0; stage < selected; ++stage) {
            EnvironmentStage(stage, stage);
        }
    }
    CullMode();
}

// The array must hold at least count entries; an entry with op 0 leaves its stage untouched.
void SetUpStages(const QVStageOp* stages, int32_t count) {
    for (int32_t stage = 0; stage < count; ++stage) {
        SetUpStage(stage, stages[stage]);
    }
}

// Lets the device light the vertices and ignore their colours, the reverse of PrelitTail. The
// lighting states are touched only with the hardware pipeline, and blending only when BlendManaged
// says so.
void LitTail() {
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_COLORVERTEX, 0);
        QV.SetRenderState(D3DRS_LIGHTING, 1);
    }
    if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }
}

void PrelitTail() {
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_COLORVERTEX, 1);
        QV.SetRenderState(D3DRS_LIGHTING, 0);
        QV.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    }
    if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }
}

// Lit lights each corner on every call and keeps its alpha, whereas LitFace goes through
// LightCorner, which can reuse a stamped corner and adds the face's own brightness. LitFaceAlpha
// sets alpha last because LightFaceCorners writes 255 into newly lit corners.
void ColourLayerCorners(QVLayerColour colour) {
    switch (colour) {
    case QVLayerColour::Lit:
        LitCorners();
        break;
    case QVLayerColour::LitOpaque:
        LitCorners();
        SetCornerAlpha(255.0f);
        break;
    case QVLayerColour::LitFace:
        QV.singleSidedFace = (QV.currentFace->flags & QV_FACE_DOUBLE_SIDED) ? 0 : 1;
        LightFaceCorners();
        break;
    case QVLayerColour::LitFaceAlpha:
        QV.singleSidedFace = (QV.currentFace->flags & QV_FACE_DOUBLE_SIDED) ? 0 : 1;
        LightFaceCorners();
        SetCornerAlpha(QV.currentMaterial->diffuse[3]);
        break;
    case QVLayerColour::Prelit:
        SetPackedCornerColours(255.0f);
        break;
    case QVLayerColour::White:
        WhiteCorners(255.0f);
        break;
    case QVLayerColour::WhiteAlpha:
        WhiteCorners(QV.currentMaterial->diffuse[3]);
        break;
    }
}

// Replaces the coordinates of one extra layer by environment coordinates. With extraLayerCount 2,
// stage 3 returns at once, as does stage 0 or a layer whose environmentMap is off.
void EnvironmentLayer(int32_t stage) {
    const QVMaterial& material = *QV.currentMaterial;
    // Only the layers the segment carries are drawn.
    if (stage < 1 || stage > std::min(kLayerBlocks, QV.extraLayerCount) ||
        !material.environmentMap[stage]) {
        return;
    }
    QV_FACE_LAYER& block = gEnvironmentLayers[stage - 1];
    if (const QV_FACE_LAYER* own = QV.currentFaceLayers[stage - 1]) {
        // Copied first so that the layer's other values survive, and so that the new coordinates
        // go into the copy instead of the segment's data.
        block = *own;
    }
    for (int32_t i = 0; i < 3; ++i) {
        EnvironmentCoordinates(material.environmentAxis[stage], *QV.currentVertices[i], &block.u[i],
                               &block.v[i]);
    }
    // The block is shared by all faces, so this pointer describes the current face only until the
    // next call for the same stage.
    QV.currentFaceLayers[stage - 1] = &block;
}

// Selection comes before NeedsSetUp because it can invalidate the remembered method. The id is
// stored only after the stages and the tail are written, and corner colouring depends on lightNow
// alone.
void RunMultiLayerLook(const QVMultiLayerLook& look) {
    if (QV.drawNow) {
        QVMaterial& material = *QV.currentMaterial;
        if (QV.renderMethodCache[0] != material.identity) {
            SelectLayerStages(look.selected);
            if (look.setUpAfterSelect) {
                // No longer equal to look.id, so NeedsSetUp returns true even when the same method
                // drew last.
                QV.renderMethodCache[1] = -1;
            }
        }
        if (look.bumpStage >= 0) {
            // Outside both cache tests, so the bump stage is set on every drawing call.
            SetBumpEnvStage(look.bumpStage);
        }
        if (NeedsSetUp(look.id)) {
            QV.SetRenderState(D3DRS_SHADEMODE, look.shade);
            SetUpStages(look.stages, 4);
            QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
            look.tail();
            QV.renderMethodCache[1] = look.id;
        }
    }
    if (QV.lightNow) {
        ColourLayerCorners(look.colour);
        TextureCoordinateStep();
        EnvironmentLayer(look.extraLayer);
    }
}

} // namespace Quorvane
