// Turning clipped, lit vertex records into pre-transformed device vertices:
// single-layer triangles go to the hub's vertex batch, multi-layer ones are
// built and drawn at once.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVPipelineSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane {
namespace {

// Floats of a multi-layer vertex before its coordinates: x, y, z, rhw and the
// two colours.
constexpr int32_t kHeadWords = 6;
// Sizes the storage for the widest vertex, so one buffer serves any layer count that VertexLayers
// can return. With 8 layers that is 6 + 16 = 22 floats.
constexpr int32_t kMaxVertexWords = kHeadWords + 2 * kStagedLayers;
// Bit of the projection override that takes the first layer's coordinates
// from the secondary projection.
constexpr uint8_t kSecondaryCoordinates = 2;

uint32_t Channel(float value) {
    // Written as a negated test so that NaN gives 0 along with zero and negative values; lround
    // has no defined result for NaN.
    if (!(value > 0.0f)) {
        return 0;
    }
    // Capping before rounding keeps the result within one byte, which Diffuse needs because it
    // shifts and ors the channels without masking them.
    return static_cast<uint32_t>(std::lround(std::min(value, 255.0f)));
}

// Packs the four channels as ARGB, as the device expects: alpha 255, red 128, green 0 and blue 0
// give 0xFF800000.
uint32_t Diffuse(const QV_VERTEX_DATA& d) {
    return Channel(d.alpha) << 24 | Channel(d.red) << 16 | Channel(d.green) << 8 | Channel(d.blue);
}

// Fog reaches pre-transformed vertices only through their specular alpha,
// so it is computed here whenever the device does not fog by table.
bool VertexFog() {
    return QV.fog.enabled && !QV.capabilities.fogTable;
}

// Applies just the depth terms of the projection and then the perspective divide through
// reciprocalZ. With _33 = 2, _43 = -2, cameraZ = 2 and reciprocalZ = 0.5 the depth is (4 - 2) *
// 0.5 = 1.
float DepthOf(const QV_VERTEX_DATA& d) {
    const D3DXMATRIX& p = QV.projectionTransform;
    return (p._33 * d.cameraZ + p._43) * d.reciprocalZ;
}

// Any nonzero override gives 1 here, not just the coordinate bit that FirstLayer tests. An rhw of
// 1 at the three corners makes the device interpolate linearly across the screen, without
// perspective correction.
float Rhw(const QV_VERTEX_DATA& d) {
    return QV.settings.secondaryProjection ? 1.0f : d.reciprocalZ;
}

uint32_t Specular(const QV_VERTEX_DATA& d) {
    if (!VertexFog()) {
        return 0;
    }
    // A scratch vertex: AddFogVertex writes nothing but the specular field, which is then copied
    // out.
    D3DTLVERTEX_1 fogged{};
    QV.AddFogVertex(&fogged, d.cameraZ);
    return fogged.specular;
}

// The number of texture layers a multi-layer vertex carries for the
// current material; counts outside 2..8 draw one layer.
int32_t VertexLayers() {
    const int32_t layers = QV.currentMaterial ? QV.currentMaterial->layerCount : 1;
    return layers >= 2 && layers <= kStagedLayers ? layers : 1;
}

// Builds multi-layer vertices and draws them as one triangle.
class LayeredTriangle {
public:
    // The vertex size follows the layer count, so corners are packed at that stride and not at the
    // maximum. Two layers give 10 words, which is 40 bytes a vertex.
    explicit LayeredTriangle(int32_t layers) : layers_(layers), words_(kHeadWords + 2 * layers) {}

    void SetCorner(int32_t corner, const QV_VERTEX_DATA& d) {
        float* out = Corner(corner);
        out[0] = d.screenX;
        out[1] = d.screenY;
        out[2] = DepthOf(d);
        out[3] = Rhw(d);
        const uint32_t colours[2] = {Diffuse(d), Specular(d)};
        // The colours are copied as raw bits. Assigning them to the float slots would convert
        // their numeric value and change the bytes the device reads.
        std::memcpy(&out[4], colours, sizeof(colours));
    }
    void SetLayer(int32_t corner, int32_t layer, float u, float v) {
        float* out = Corner(corner) + kHeadWords + 2 * layer;
        out[0] = u;
        out[1] = v;
    }
    void Draw() {
        QV.device->SetVertexShader(nullptr);
        // 0x0C4 joins the flags for a pre-transformed position, diffuse and specular; the texture
        // count starts at bit 8, hence the factor 256. Three layers give 0x3C4. The format must
        // agree with the layout written by SetCorner and SetLayer.
        QV.device->SetFVF(0x0C4 + 256u * static_cast<DWORD>(layers_));
        // The device reads the vertices from this object during the call, so it can live on the
        // caller's stack. Drawing from caller memory also leaves stream 0 unset on the device.
        QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, data_, static_cast<UINT>(words_ * 4));
        ++QV.drawCallCount;
    }

private:
    float* Corner(int32_t corner) { return data_ + corner * words_; }

    int32_t layers_;
    int32_t words_;
    float data_[3 * kMaxVertexWords] = {};
};

// The first layer's coordinates: the vertex's own, or with the override's
// bit of value 2 its secondary projection.
void FirstLayer(LayeredTriangle& triangle, int32_t corner, const QV_VERTEX_DATA& d) {
    const QVSettings& s = QV.settings;
    if (s.secondaryProjection & kSecondaryCoordinates) {
        const float r = d.reciprocalZ;
        // Projects the camera position to get the coordinates, with the vertical term subtracted
        // because screen y runs downwards. With r = 0.5, cameraX = 2, scale 100 and centre 320, u
        // is 0.5 * 2 * 100 + 320 = 420.
        triangle.SetLayer(corner, 0, r * d.cameraX * s.secondaryScaleX + s.secondaryCentreX,
                          s.secondaryCentreY - r * d.cameraY * s.secondaryScaleY);
    } else {
        triangle.SetLayer(corner, 0, d.u, d.v);
    }
}

// The coordinates of one corner on layer k (from 0) of the current face.
bool FaceLayer(int32_t k, int32_t corner, float* u, float* v) {
    // The face's table leaves out layer 0, so layer k sits at entry k - 1: layer 1 reads entry 0,
    // and needs extraLayerCount to be at least 1.
    const QV_FACE_LAYER* layer = k >= 1 && k <= QV.extraLayerCount && k < kStagedLayers
                                     ? QV.currentFaceLayers[k - 1]
                                     : nullptr;
    if (!layer) {
        // The outputs stay untouched here, so whatever the caller put in u and v beforehand serves
        // as the default.
        return false;
    }
    *u = layer->u[corner];
    *v = layer->v[corner];
    return true;
}

} // namespace

D3DTLVERTEX_1 PipelineVertex(const QV_VERTEX_DATA& d) {
    const QVViewport* viewport = QV.activeViewport;
    const float minZ = viewport ? viewport->minZ : 0.0f;
    const float maxZ = viewport ? viewport->maxZ : 1.0f;
    // The device does not apply the viewport's depth range to pre-transformed vertices, so it is
    // applied here. A depth of 0.5 in the range 0.2 to 0.6 becomes 0.4; without a viewport the
    // range 0 to 1 leaves it unchanged.
    return D3DTLVERTEX_1{d.screenX, d.screenY,  DepthOf(d) * (maxZ - minZ) + minZ,
                         Rhw(d),    Diffuse(d), Specular(d),
                         d.u,       d.v};
}

void QVEngine::Graphics_LoadTriangle(const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                                     const QV_VERTEX_DATA* c) {
    // A full batch drops the new triangle with a logged error and keeps what is already loaded.
    if (batchTriangles >= kBatchTriangles) {
        LogMessage(QV_LOG_ERROR, "Graphics_LoadTriangle: the vertex batch is full");
        return;
    }
    // Each triangle takes three consecutive vertices: with two loaded, the next fills vertices 6
    // to 8. The count goes up after they are written.
    D3DTLVERTEX_1* out = &batchVertices[batchTriangles * 3];
    for (const QV_VERTEX_DATA* d : {a, b, c}) {
        *out++ = PipelineVertex(*d);
    }
    ++batchTriangles;
}

void QVEngine::DrawLoadedTriangle(D3DPRIMITIVETYPE type) {
    if (batchTriangles == 0) {
        return;
    }
    device->SetVertexShader(nullptr);
    device->SetFVF(kTLVertexFormat);
    // Draws one primitive, starting at the first vertex of the triangle loaded last; the batch is
    // then emptied.
    device->DrawPrimitiveUP(type, 1, &batchVertices[(batchTriangles - 1) * 3], kTLVertexStride);
    ++drawCallCount;
    batchTriangles = 0;
}

void QVEngine::Graphics_LoadTriangleStaged(const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                                           const QV_VERTEX_DATA* c) {
    const int32_t layers = VertexLayers();
    LayeredTriangle triangle(layers);
    const QV_VERTEX_DATA* corners[3] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i) {
        triangle.SetCorner(i, *corners[i]);
        FirstLayer(triangle, i, *corners[i]);
        for (int32_t k = 1; k < layers; ++k) {
            float u = 0.0f;
            float v = 0.0f;
            // The result can be ignored because a layer the face lacks keeps the zeros set above.
            // The corner index pairs a, b and c with the face's own corner order.
            FaceLayer(k, i, &u, &v);
            triangle.SetLayer(i, k, u, v);
        }
    }
    triangle.Draw();
}

// Takes the further layers from the vertices themselves and not from the current face, so the
// corners need not be those of the face. Entry 0 of layers is not read, as FirstLayer supplies
// that layer.
void QVEngine::Graphics_LoadTriangleStored(const QV_VERTEX_DATA_STAGED* a,
                                           const QV_VERTEX_DATA_STAGED* b,
                                           const QV_VERTEX_DATA_STAGED* c) {
    const int32_t layers = VertexLayers();
    LayeredTriangle triangle(layers);
    const QV_VERTEX_DATA_STAGED* corners[3] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i) {
        triangle.SetCorner(i, *corners[i]);
        FirstLayer(triangle, i, *corners[i]);
        for (int32_t k = 1; k < layers; ++k) {
            triangle.SetLayer(i, k, corners[i]->layers[k][0], corners[i]->layers[k][1]);
        }
    }
    triangle.Draw();
}

void QVEngine::Graphics_LoadTriangleStagedPass(const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                                               const QV_VERTEX_DATA* c, long pass) {
    LayeredTriangle triangle(1);
    const QV_VERTEX_DATA* corners[3] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i) {
        triangle.SetCorner(i, *corners[i]);
        float u = corners[i]->u;
        float v = corners[i]->v;
        // Passes count from 1. Pass 1 asks for layer 0, which FaceLayer refuses, so the vertex's
        // own coordinates stand; pass 2 asks for layer 1, the first entry of the face's table.
        FaceLayer(static_cast<int32_t>(pass) - 1, i, &u, &v);
        triangle.SetLayer(i, 0, u, v);
    }
    triangle.Draw();
}

void QVEngine::Graphics_LoadTriangleStoredPass(const QV_VERTEX_DATA_STAGED* a,
                                               const QV_VERTEX_DATA_STAGED* b,
                                               const QV_VERTEX_DATA_STAGED* c, long pass) {
    LayeredTriangle triangle(1);
    const QV_VERTEX_DATA_STAGED* corners[3] = {a, b, c};
    // Pass 3 reads layers[2]; a pass outside 1 to kStagedLayers falls back to layer 0.
    const long layer = pass >= 1 && pass <= kStagedLayers ? pass - 1 : 0;
    for (int32_t i = 0; i < 3; ++i) {
        triangle.SetCorner(i, *corners[i]);
        triangle.SetLayer(i, 0, corners[i]->layers[layer][0], corners[i]->layers[layer][1]);
    }
    triangle.Draw();
}

// Stores how much of the surface stays visible in the specular alpha: 255 is free of fog, 0 is
// fully fogged. With start 100, end 200 and rangeScale 0.01, a z of 150 gives f = 0.5 and visible
// = 127.5, which truncates to 127.
void QVEngine::AddFogVertex(D3DTLVERTEX_1* vertex, float z) {
    float f = 0.0f;
    if (z > fog.fogEnd) {
        f = 1.0f;
    } else if (z > fog.fogStart) {
        f = std::min((z - fog.fogStart) * fog.rangeScale, 1.0f);
    }
    const float visible = (1.0f - f) * 255.0f;
    // Bounding the value on both sides matters because converting a negative or too large float to
    // an unsigned integer is undefined.
    const uint32_t clear = visible > 0.0f ? static_cast<uint32_t>(std::min(visible, 255.0f)) : 0;
    vertex->specular =
        clear << 24 | (fogColor[0] & 0xFF) << 16 | (fogColor[1] & 0xFF) << 8 | (fogColor[2] & 0xFF);
}

} // namespace Quorvane
