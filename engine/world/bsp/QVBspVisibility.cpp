// Which faces of a placed level are drawn: the tree is walked front to back
// from the camera, nodes and leaves outside the view are left out, and so are
// leaves whose cluster the camera's cluster cannot see. Each face is listed
// once however many leaves hold it.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVBoundingBox.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/collision/QVBox.h"
#include "engine/world/collision/QVRay.h"

#include <cstring>

namespace Quorvane {
namespace {} // namespace

QVBspEntity::QVBspEntity() {
    type = QV_RESOURCE_BSPENTITY;
}

// Must run before a walk that is to list the faces afresh, since WalkFace passes over marked ones.
void QVBsp::UnmarkFaces() {
    for (BSPfacedata_t& data : faceData) {
        data.visited = 0;
    }
}

// Goes down from the root to the leaf holding the point. A child below zero names a leaf as -index
// - 1, so -1 is leaf 0 and -5 is leaf 4. Plane distances are scaled because the point is in scaled
// units. Without nodes the result is 0.
long QVBsp::FindLeaf(const float* point, float scale) const {
    long node = 0;
    while (node >= 0 && static_cast<size_t>(node) < nodes.size()) {
        const BSPnode_t& n = nodes[static_cast<size_t>(node)];
        const BSPplane_t& plane = planes[static_cast<size_t>(n.plane)];
        node = n.children[Dot(plane.normal, point) - plane.distance * scale >= 0.0f ? 0 : 1];
    }
    return node < 0 ? -node - 1 : 0;
}

bool QVBsp::ClusterVisible(int32_t cluster) const {
    // Without visibility data, or with the camera in no cluster, nothing is ruled out here and the
    // view test alone decides.
    if (visibility.empty() || cameraCluster < 0) {
        return true;
    }
    BSPvisibility_t head;
    std::memcpy(&head, visibility.data(), 8);
    if (cameraCluster >= head.clusterCount) {
        return true;
    }
    // A leaf in no cluster is hidden, and a cluster beyond the row is refused before its byte is
    // worked out.
    if (cluster < 0 || cluster >= head.clusterCount || cluster / 8 >= head.bytesPerCluster) {
        return false;
    }
    // After the 8-byte head comes one row of bits for a camera cluster. With camera cluster 3,
    // rows of 16 bytes and cluster 21, the byte is 8 + 48 + 2 = 58 and the bit is 5.
    const size_t byte = 8 + static_cast<size_t>(cameraCluster) * head.bytesPerCluster + cluster / 8;
    return (visibility[byte] >> (cluster % 8) & 1) != 0;
}

void QVBsp::WalkFace(long face) {
    BSPfacedata_t& data = faceData[static_cast<size_t>(face)];
    if (data.visited) {
        return;
    }
    // Marked even when it is not listed, so a face without triangles or without room is not looked
    // at again. The last entry of the list stays unused: a capacity of 100 takes 99 faces.
    data.visited = 1;
    QVBspEngine& engine = BspEngine();
    if (engine.visibleCount < engine.visibleCapacity - 1 && data.triangles > 0) {
        engine.visibleFaces[engine.visibleCount++] = static_cast<int32_t>(face);
    }
}

long QVBspEntity::CameraInNode(long node, const float* point, float margin) const {
    const BSPnode_t& n = level->nodes[static_cast<size_t>(node)];
    for (int axis = 0; axis < 3; ++axis) {
        // A positive margin shrinks the box: bounds 0 and 100 with margin 10 and scale 2 accept
        // points between 20 and 180, ends excluded.
        const float low = (static_cast<float>(n.mins[axis]) + margin) * scale;
        const float high = (static_cast<float>(n.maxs[axis]) - margin) * scale;
        if (!(point[axis] > low && point[axis] < high)) {
            return 0;
        }
    }
    return 1;
}

// Moves the point in place along the line to the centre of the root box, to where it meets the box
// plus distance. If the ray misses, the centre is used.
void QVBspEntity::ProjectIntoBBox(float* point, float distance) const {
    const BSPnode_t& root = level->nodes[0];
    QVBox box;
    box.minimum = D3DXVECTOR3(static_cast<float>(root.mins[0]), static_cast<float>(root.mins[1]),
                              static_cast<float>(root.mins[2])) *
                  scale;
    box.maximum = D3DXVECTOR3(static_cast<float>(root.maxs[0]), static_cast<float>(root.maxs[1]),
                              static_cast<float>(root.maxs[2])) *
                  scale;
    const D3DXVECTOR3 centre = (box.minimum + box.maximum) * 0.5f;
    QVRay ray;
    ray.FromPoints(D3DXVECTOR3(point[0], point[1], point[2]), centre);
    float t = 0.0f;
    const D3DXVECTOR3 moved =
        ray.IntersectsBox(box, &t) ? ray.origin + ray.direction * (t + distance) : centre;
    point[0] = moved.x;
    point[1] = moved.y;
    point[2] = moved.z;
}

int QVBspEntity::FrustumCullBox_short(const int32_t* mins, const int32_t* maxs) const {
    QVBoundingBox box;
    // The second and third components change places between level data and the engine's axes.
    box.SetExtent(D3DXVECTOR3(static_cast<float>(mins[0]), static_cast<float>(mins[2]),
                              static_cast<float>(mins[1])),
                  D3DXVECTOR3(static_cast<float>(maxs[0]), static_cast<float>(maxs[2]),
                              static_cast<float>(maxs[1])));
    int32_t codes[kBoxCorners] = {};
    box.Transform(codes, kBoxCorners, worldViewProjection, 1);
    // Starts with all bits set, so what remains is common to the eight corner codes. Codes 1 and 3
    // share bit 1 and the box is culled; 1 and 2 share nothing and it is kept.
    int32_t shared = ~0;
    for (int32_t code : codes) {
        shared &= code;
    }
    return shared != 0 ? 1 : 0;
}

void QVBspEntity::WalkNode(long node, const float* camera, float walkScale) {
    QVBspEngine& engine = BspEngine();
    while (node >= 0) {
        ++engine.nodesVisited;
        const BSPnode_t& n = level->nodes[static_cast<size_t>(node)];
        // Leaving here drops the whole subtree, since its boxes lie within this one.
        if (FrustumCullBox_short(n.mins, n.maxs)) {
            return;
        }
        const BSPplane_t& plane = level->planes[static_cast<size_t>(n.plane)];
        const bool front = Dot(plane.normal, camera) - plane.distance * walkScale > 0.0f;
        // The camera's side goes first, which lists faces roughly front to back. The far side
        // continues in the loop, so it costs no stack.
        WalkNode(n.children[front ? 0 : 1], camera, walkScale);
        node = n.children[front ? 1 : 0];
    }
    ++engine.leavesVisited;
    const BSPleaf_t& leaf = level->leaves[static_cast<size_t>(-node - 1)];
    if (!level->ClusterVisible(leaf.cluster) || FrustumCullBox_short(leaf.mins, leaf.maxs)) {
        return;
    }
    for (int32_t i = 0; i < leaf.leafFaceCount; ++i) {
        level->WalkFace(level->leafFaces[static_cast<size_t>(leaf.leafFace + i)]);
    }
}

void QVBspEntity::Walk(float* camera, bool project) {
    // Tested before the point is moved, so cameraInside tells of the real camera; the leaf search
    // and the walk use the moved point.
    cameraInside = CameraInNode(0, camera, BspEngine().cameraMargin) ? 1 : 0;
    if (!cameraInside && project) {
        ProjectIntoBBox(camera, BspEngine().projectDistance);
    }
    const long leaf = level->FindLeaf(camera, scale);
    QVBspEngine& engine = BspEngine();
    engine.trianglesDrawn = 0;
    engine.facesDrawn = 0;
    engine.leavesVisited = 0;
    engine.nodesVisited = 0;
    // ClusterVisible reads this during the walk, so it has to be set first.
    level->cameraCluster =
        level->leaves.empty() ? -1 : level->leaves[static_cast<size_t>(leaf)].cluster;
    WalkNode(0, camera, scale);
}

void QVBspEntity::Render() {
    const QVCamera* camera = QV.activeCamera;
    if (!level || level->nodes.empty() || !camera) {
        return;
    }
    GenerateDynamicLights();
    level->UnmarkFaces();
    level->skyVisible = 0.0f;
    cameraInside = 0;
    QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    QV.SetRenderState(D3DRS_LIGHTING, 1);
    const D3DXVECTOR3 local = ToLevel(camera->position);
    float point[3] = {local.x, local.y, local.z};
    // Row vectors make the product read left to right: scale, rotate, place, then the scene
    // matrix. Both matrices must be ready before Walk, whose box tests use worldViewProjection.
    world = matrix::Scaling(scale, scale, scale) * Rotation() * scene::Translation(position) *
            QV.sceneMatrix;
    worldViewProjection = world * QV.worldMatrix[kCameraMatrix];
    QV.SetWorldTransform(&world);
    BspEngine().visibleCount = 0;
    Walk(point, true);
    level->DrawFaces();
    // Passes can ask for no depth writing, so the state is put back on for what is drawn next.
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

// Walks without moving the camera point or drawing. The face marks, visibleCount and
// worldViewProjection are used as they stand, so newly found faces are added behind those already
// listed.
void QVBspEntity::GetVisibleFaces() {
    const QVCamera* camera = QV.activeCamera;
    if (!level || level->nodes.empty() || !camera) {
        return;
    }
    level->skyVisible = 0.0f;
    cameraInside = 0;
    float point[3] = {camera->position.x, camera->position.z, camera->position.y};
    Walk(point, false);
}

} // namespace Quorvane
