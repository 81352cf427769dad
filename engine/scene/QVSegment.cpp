/*
 * Computes a segment's bounds, projects its box to the screen and orders its faces by material.
 * The bounding box is measured from the vertices, and GetBBox later reads the box's transformed
 * corners, which must have been brought up to date before the call. SortMaterials brings faces
 * with equal materials together, after which GetNumberOfMaterials counts each material once. The
 * segment frees its own arrays, while linked parents, children and siblings are left alone.
 */
#include "engine/scene/QVSegment.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Quorvane {
namespace {

constexpr float kNoCorner = 999999.0f;

// Materials sort by their serial, so that a sorted mesh (and a file written
// from it) does not depend on where the materials happen to lie in memory.
int64_t MaterialKey(const QV_FACE& face) {
    // Faces without a material get -1, which places them ahead of the serials.
    return face.frontMaterial ? face.frontMaterial->identity : -1;
}

} // namespace

QVSegment::QVSegment() : matrix(scene::Identity()) {}

QVSegment::~QVSegment() {
    QV.free(faces);
    // Walks the whole layer array instead of stopping at layerCount, so records beyond that count
    // are released too.
    for (QV_FACE_LAYER* layer : layers) {
        QV.free(layer);
    }
    QV.free(vertexData);
    QV.free(vertices);
}

void QVSegment::CalculateBoundingBox() {
    if (!vertices || vertexCount <= 0) {
        return;
    }
    // Starting from vertex 0 makes a single vertex give a box of zero size, and loop values need
    // no artificial limits.
    D3DXVECTOR3 low(vertices[0].x, vertices[0].y, vertices[0].z);
    D3DXVECTOR3 high = low;
    for (int32_t i = 1; i < vertexCount; ++i) {
        const QV_VERTEX& v = vertices[i];
        low = D3DXVECTOR3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high = D3DXVECTOR3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }
    boundingBox.SetExtent(low, high);
    // The sphere shares the box's centre; w is 1 so that a matrix transforms the centre as a
    // point, translation included.
    const D3DXVECTOR3& c = boundingBox.centre;
    boundingSphere.centre = D3DXVECTOR4(c.x, c.y, c.z, 1.0f);
    boundingSphere.radius = boundingBox.CalculateRadius();
}

void QVSegment::GetBBox(D3DXVECTOR3* min, D3DXVECTOR3* max) const {
    *min = D3DXVECTOR3(kNoCorner, kNoCorner, kNoCorner);
    *max = D3DXVECTOR3(-kNoCorner, -kNoCorner, -kNoCorner);
    const QVViewport* view = QV.activeViewport;
    if (!view) {
        QV.LogMessage(QV_LOG_ERROR, "GetBBox: no active viewport");
        return;
    }
    for (const D3DXVECTOR4& corner : boundingBox.transformedCorners) {
        // Skips corners at or behind the eye, where the division below would fail or mirror the
        // point. The negated test also drops NaN.
        if (!(corner.z > 0.0f)) {
            continue;
        }
        const float r = 1.0f / corner.z;
        // With halfWidth and centreX both 320, a corner at x = 1, z = 2 lands on 0.5 * 320 + 320 =
        // 480. The y line subtracts because screen y grows downwards.
        const float x = std::trunc(corner.x * r * view->halfWidth + view->centreX);
        const float y = std::trunc(view->centreY - corner.y * r * view->halfHeight);
        *min = D3DXVECTOR3(std::min(min->x, x), std::min(min->y, y), std::min(min->z, corner.z));
        *max = D3DXVECTOR3(std::max(max->x, x), std::max(max->y, y), std::max(max->z, corner.z));
    }
}

// Counts changes between neighbours, so the order A, A, B, A gives 3; sort first to get the number
// of different materials.
int32_t QVSegment::GetNumberOfMaterials() const {
    int32_t runs = 0;
    const QVMaterial* previous = nullptr;
    for (int32_t i = 0; faces && i < faceCount; ++i) {
        if (faces[i].frontMaterial != previous) {
            ++runs;
        }
        previous = faces[i].frontMaterial;
    }
    return runs;
}

void QVSegment::SortMaterials() {
    if (!faces || faceCount < 2) {
        return;
    }
    // Keeps the layer index inside the fixed array whatever layerCount says.
    const int32_t used = std::clamp(layerCount, 0, kMaxExtraLayers);
    // A shell sort: 10 faces are compared at gaps 5, 2 and 1, and each gap is repeated until a
    // pass makes no exchange. Faces with equal keys may change their relative order.
    for (int32_t gap = faceCount / 2; gap > 0; gap /= 2) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (int32_t i = 0; i < faceCount - gap; ++i) {
                // Equal keys must not be exchanged, or the passes would swap them back and forth
                // without end.
                if (MaterialKey(faces[i]) <= MaterialKey(faces[i + gap])) {
                    continue;
                }
                std::swap(faces[i], faces[i + gap]);
                for (int32_t l = 0; l < used; ++l) {
                    if (layers[l]) {
                        std::swap(layers[l][i], layers[l][i + gap]);
                    }
                }
                exchanged = true;
            }
        }
    }
}

} // namespace Quorvane
