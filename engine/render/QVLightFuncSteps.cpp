/*
 * Fills the corner records in QV.currentData with colours and texture coordinates, and sets the
 * device states for environment mapping, bump mapping and culling. Everything is read from the
 * current face, vertices and material held by QV, so those have to be set before a step is called.
 * Environment mapping has two routes: TextureCoordinateStep works out coordinates per corner,
 * while EnvironmentStage has the device generate them through a texture matrix.
 */
#include "engine/render/QVLightFuncSteps.h"

namespace Quorvane {
namespace {

// The texture transforms of environment mapping, one per axis (row vectors):
// they map the camera-space normal to coordinates 0..1.
const D3DXMATRIX kEnvironmentMatrices[3] = {
    D3DXMATRIX(0.0f, 0.0f, 0.5f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f,
               0.0f, 0.0f),
    D3DXMATRIX(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.5f, 0.5f,
               0.0f, 0.0f),
    D3DXMATRIX(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f,
               0.0f, 0.0f),
};

} // namespace

// A corner's coordinates from its camera-space normal by axis; false for an
// axis that has none.
bool EnvironmentCoordinates(uint8_t axis, const QV_VERTEX& vertex, float* u, float* v) {
    // Normal components of -1 to 1 land in 0 to 1. For axis 2, cnx 0.6 gives u 0.8 and cny 0.6
    // gives v 0.2.
    switch (axis) {
    case 0:
        *u = 0.5f + 0.5f * vertex.cnz;
        *v = 0.5f - 0.5f * vertex.cny;
        return true;
    case 1:
        *u = 0.5f - 0.5f * vertex.cnx;
        *v = 0.5f - 0.5f * vertex.cnz;
        return true;
    case 2:
        *u = 0.5f + 0.5f * vertex.cnx;
        *v = 0.5f - 0.5f * vertex.cny;
        return true;
    default:
        return false;
    }
}

void TextureCoordinateStep() {
    const QVMaterial& material = *QV.currentMaterial;
    for (int32_t i = 0; i < 3; ++i) {
        QV_VERTEX_DATA& data = *QV.currentData[i];
        // The returned flag is not looked at, so an axis above 2 leaves the corner's earlier
        // coordinates in place.
        if (material.environmentMap[0]) {
            EnvironmentCoordinates(material.environmentAxis[0], *QV.currentVertices[i], &data.u,
                                   &data.v);
        } else if (QV.settings.secondaryProjection != 1) {
            data.u = QV.currentFace->u[i];
            data.v = QV.currentFace->v[i];
        }
    }
}

void ClipTriUnlitColorsAndUV() {
    for (QV_VERTEX_DATA* data : QV.currentData) {
        data->red = data->green = data->blue = data->alpha = 255.0f;
    }
    TextureCoordinateStep();
}

void SetPackedCornerColours(float alpha) {
    for (int32_t i = 0; i < 3; ++i) {
        // Red sits in the lowest byte: 0x00102030 gives red 48, green 32 and blue 16. The top byte
        // is ignored, since alpha comes from the caller.
        const uint32_t packed = QV.currentFace->colour[i];
        QV_VERTEX_DATA& data = *QV.currentData[i];
        data.red = static_cast<float>(packed & 0xFF);
        data.green = static_cast<float>((packed >> 8) & 0xFF);
        data.blue = static_cast<float>((packed >> 16) & 0xFF);
        data.alpha = alpha;
    }
}

void SetBumpEnvStage(long stage) {
    const QVMaterial& material = *QV.currentMaterial;
    const int32_t s = static_cast<int32_t>(stage);
    // The four values form a 2 by 2 matrix stored row by row.
    QV.SetTextureStageState(s, D3DTSS_BUMPENVMAT00, material.bumpMatrix[0]);
    QV.SetTextureStageState(s, D3DTSS_BUMPENVMAT01, material.bumpMatrix[1]);
    QV.SetTextureStageState(s, D3DTSS_BUMPENVMAT10, material.bumpMatrix[2]);
    QV.SetTextureStageState(s, D3DTSS_BUMPENVMAT11, material.bumpMatrix[3]);
    QV.SetTextureStageState(s, D3DTSS_BUMPENVLSCALE, material.bumpScale);
}

void EnvironmentStage(int32_t stage, int32_t index) {
    const QVMaterial& material = *QV.currentMaterial;
    if (material.environmentMap[stage]) {
        QV.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX,
                                D3DTSS_TCI_CAMERASPACENORMAL + static_cast<DWORD>(stage));
        const uint8_t axis = material.environmentAxis[stage];
        // Any other axis keeps the stage's previous matrix, and guards the three-entry table
        // against reading past its end.
        if (axis < 3) {
            QV.device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage),
                                    &kEnvironmentMatrices[axis]);
        }
        QV.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        // Under a scaled transform the normals would no longer have length 1 and the coordinates
        // would leave the range 0 to 1.
        QV.SetRenderState(D3DRS_NORMALIZENORMALS, 1);
        return;
    }
    // Without this the matrix of an earlier environment-mapped material would still bend ordinary
    // coordinates.
    QV.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    if (index >= 0) {
        QV.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(index));
    }
}

void EnvironmentStage0() {
    if (HardwarePipeline()) {
        EnvironmentStage(0, 0);
    }
}

void CullMode() {
    if (!HardwarePipeline()) {
        return;
    }
    const uint8_t cull = QV.currentMaterial->cull;
    // Two-sided materials return early, since mirroring makes no difference to them.
    if (cull == QV_CULL_NONE) {
        QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        return;
    }
    // Mirroring flips the winding of a face, so it cancels a reversed material: both together give
    // CCW again, either one alone gives CW.
    const bool reversed = (cull == QV_CULL_REVERSED) != (QV.settings.mirrored != 0);
    QV.SetRenderState(D3DRS_CULLMODE, reversed ? D3DCULL_CW : D3DCULL_CCW);
}

} // namespace Quorvane
