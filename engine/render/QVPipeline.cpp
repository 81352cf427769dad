// The software face pipeline's entry: each face of a segment is rejected,
// culled, lit through its material's render method and drawn at once or
// queued for the alpha pass; faces that cross the view volume are clipped.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVPipelineMath.h"
#include "engine/scene/QVCamera.h"

#include <algorithm>

namespace Quorvane {
namespace {

// The highest plane bit; clipping starts from it and halves down to 1, passing all six planes.
constexpr long kAllPlanes = 32;
constexpr int32_t kWireMethod = 1;
// Methods below this number get a single layer, whatever extraLayerCount says.
constexpr int32_t kFirstMultiLayerMethod = 96;

// The edges of a face drawn in wire frame: flag, first and second corner.
constexpr struct {
    uint8_t flag;
    int32_t from;
    int32_t to;
} kWireEdges[] = {{QV_FACE_EDGE_01, 0, 1}, {QV_FACE_EDGE_12, 1, 2}, {QV_FACE_EDGE_20, 2, 0}};

// AddFace reads the material and the corner data without further checks, so a face failing here
// must not reach it.
bool FaceUsable(const QV_FACE& face) {
    if (!face.frontMaterial) {
        return false;
    }
    for (const QV_VERTEX* corner : face.corners) {
        if (!corner || !corner->data) {
            return false;
        }
    }
    return true;
}

// A pass of the current face where it crosses the view volume: clipped as
// wire frame, as one triangle, or with its layers staged.
void ClipAndRenderCrossing(QV_VERTEX_DATA* const* d) {
    // Wire frame has to be tested first: its method number lies below the multi-layer range, so it
    // has one layer and would otherwise be drawn filled.
    if (QV.currentRenderMethod == kWireMethod) {
        QV.ClipAndRenderWire(d[0], d[1], d[2], kAllPlanes);
    } else if (QV.currentLayerCount < 2) {
        QV.ClipAndRenderTri(d[0], d[1], d[2], kAllPlanes);
    } else {
        // Staging follows the render method's call, so the copies carry the colours of the current
        // pass; it is repeated for each pass.
        QV.ConvertToStaged();
        QV_VERTEX_DATA_STAGED* s = QV.stagedVertices;
        if (QV.passCount < 2) {
            QV.ClipAndRenderTriStaged(&s[0], &s[1], &s[2], kAllPlanes);
        } else {
            QV.ClipAndRenderTriStagedPass(&s[0], &s[1], &s[2], kAllPlanes, QV.renderPass);
        }
    }
}

} // namespace

bool QVEngine::AddElement(QV_FACE* faces, QV_VERTEX*, QV_VERTEX_DATA*, long count) {
    if (!faces || count <= 0) {
        return false;
    }
    if (!device || !activeCamera || !activeViewport) {
        LogMessage(QV_LOG_ERROR, "AddElement: no device, active camera or active viewport");
        return false;
    }
    // One staged slot is reserved for the face's own coordinates, hence kStagedLayers - 1.
    const int32_t layers = extraLayerTable ? std::clamp(extraLayerCount, 0, kStagedLayers - 1) : 0;
    bool drawn = false;
    for (long i = 0; i < count; ++i) {
        for (int32_t k = 0; k < layers; ++k) {
            // Each layer array runs parallel to `faces`, so entry i belongs to face i.
            currentFaceLayers[k] = extraLayerTable[k] ? extraLayerTable[k] + i : nullptr;
        }
        if (FaceUsable(faces[i])) {
            // AddFace stands on the left of || so that it runs for every usable face; the other
            // way round, the first success would skip the rest.
            drawn = AddFace(&faces[i]) || drawn;
        }
    }
    return drawn;
}

bool QVEngine::AddFace(QV_FACE* face) {
    currentFace = face;
    for (int32_t i = 0; i < 3; ++i) {
        currentVertices[i] = face->corners[i];
        currentData[i] = face->corners[i]->data;
    }
    QV_VERTEX_DATA* const* d = currentData;
    const uint16_t f0 = d[0]->clipFlags;
    const uint16_t f1 = d[1]->clipFlags;
    const uint16_t f2 = d[2]->clipFlags;
    // No flag on any corner means wholly inside. A flag common to all three means outside one
    // plane: flags 1, 1 and 3 share bit 1 and are rejected, while 1, 2 and 0 share none and go to
    // the clipper.
    const bool inside = (f0 | f1 | f2) == 0;
    if (!inside && (f0 & f1 & f2) != 0) {
        return false;
    }
    // Only inside faces are culled here. Pieces of crossing faces are tested after clipping, once
    // their new corners are projected.
    if (inside && face->frontMaterial->cull == QV_CULL_BACK && IsBackFace(*d[0], *d[1], *d[2])) {
        return false;
    }
    // Must precede the table reads below, as it checks the method's range. It also returns false
    // for method 0, which draws nothing.
    if (!MakeMaterialCurrent(face->frontMaterial)) {
        return false;
    }
    drawNow = 1;
    lightNow = 1;
    if (renderMethodAlpha[currentRenderMethod]) {
        // Alpha faces are queued: the render method then only colours the corners. The depth key
        // is written here for inside faces, while clipped pieces write one each from their own
        // depths.
        drawNow = 0;
        if (inside) {
            WriteDepthKey(d[0]->cameraZ, d[1]->cameraZ, d[2]->cameraZ);
        }
    }
    if (inside) {
        ++triangleCount;
    }
    passCount = renderMethodPasses[currentRenderMethod];
    for (renderPass = 1; renderPass <= passCount; ++renderPass) {
        CallRenderMethod();
        // The corners are lit once. With two passes, the first call lights and sets the device,
        // the second only sets the device. Each pass must be drawn before the next call, which
        // changes states and perhaps corner colours.
        lightNow = 0;
        if (inside) {
            DrawInsideFace();
        } else {
            ClipAndRenderCrossing(d);
        }
    }
    // A face that had to be clipped yields false even when pieces of it were drawn.
    return inside;
}

bool QVEngine::MakeMaterialCurrent(QVMaterial* material) {
    const int32_t method = material->renderMethod;
    if (method < 0 || method >= kRenderMethods) {
        LogMessage(QV_LOG_ERROR, "AddElement: render method %d is outside the table", method);
        return false;
    }
    // Set only after the range check, so a bad method number leaves the previous material current.
    currentMaterial = material;
    currentRenderMethod = method;
    // The count includes the face's own coordinates: with extraLayerCount 2, method 96 gets 3
    // layers and method 50 gets 1, provided the staged slots suffice.
    const int32_t layers = method >= kFirstMultiLayerMethod
                               ? std::clamp(extraLayerCount, 0, kStagedLayers - 1) + 1
                               : 1;
    material->layerCount = static_cast<uint8_t>(layers);
    currentLayerCount = layers;
    return method != 0;
}

void QVEngine::CallRenderMethod() {
    // The mask leaves valid numbers unchanged only while kRenderMethods is a power of two. An
    // empty table entry is skipped.
    if (QVRenderMethod method = renderMethods[currentRenderMethod & (kRenderMethods - 1)]) {
        method();
    }
}

void QVEngine::DrawInsideFace() {
    QV_VERTEX_DATA* const* d = currentData;
    // Queuing is decided before anything else, so nothing below touches the device for an alpha
    // face.
    if (!drawNow) {
        if (currentLayerCount < 2) {
            StoreTriangle(d[0], d[1], d[2]);
        } else {
            ConvertToStaged();
            StoreTriangleStaged(&stagedVertices[0], &stagedVertices[1], &stagedVertices[2]);
        }
    } else if (currentRenderMethod == kWireMethod) {
        DrawWireEdges();
    } else if (currentLayerCount < 2) {
        Graphics_LoadTriangle(d[0], d[1], d[2]);
        DrawLoadedTriangle(D3DPT_TRIANGLELIST);
    } else if (passCount < 2) {
        Graphics_LoadTriangleStaged(d[0], d[1], d[2]);
    } else {
        Graphics_LoadTriangleStagedPass(d[0], d[1], d[2], renderPass);
    }
}

void QVEngine::DrawWireEdges() {
    for (const auto& edge : kWireEdges) {
        if (currentFace->flags & edge.flag) {
            const QV_VERTEX_DATA* to = currentData[edge.to];
            // The loader takes three corners, so the end of the line is passed twice.
            Graphics_LoadTriangle(currentData[edge.from], to, to);
            DrawLoadedTriangle(D3DPT_LINELIST);
        }
    }
}

void QVEngine::ConvertToStaged() {
    const int32_t layers = std::clamp(extraLayerCount, 0, kStagedLayers - 1);
    for (int32_t i = 0; i < 3; ++i) {
        QV_VERTEX_DATA_STAGED& staged = stagedVertices[i];
        // Assigning through the base type copies the plain vertex and leaves the layers alone.
        // Slot 0 then takes the face's own u and v, and extra layer k goes to slot k + 1.
        static_cast<QV_VERTEX_DATA&>(staged) = *currentData[i];
        staged.layers[0][0] = staged.u;
        staged.layers[0][1] = staged.v;
        for (int32_t k = 0; k < layers; ++k) {
            if (const QV_FACE_LAYER* layer = currentFaceLayers[k]) {
                staged.layers[k + 1][0] = layer->u[i];
                staged.layers[k + 1][1] = layer->v[i];
            }
        }
    }
}

} // namespace Quorvane
