// A BSP level placed in the world: the level (not owned), a position, a
// rotation in degrees and a uniform scale. Collision works in level-local
// coordinates: relative to the position with the rotation undone and y and z
// exchanged into the level's axes (z up), not divided by the scale; the
// level's planes and boxes are multiplied by the scale instead.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVBsp;

class QVBspEntity : public QVEngineResource {
public:
    QVBspEntity();

    void SetPosition(D3DXVECTOR3 p) { position = p; }
    void Move(D3DXVECTOR3 d) { position += d; }
    void SetRotation(D3DXVECTOR3 degrees) { rotation = degrees; }
    void Rotate(D3DXVECTOR3 degrees) { rotation += degrees; }
    void SetScale(float s) { scale = s; }

    // Moves the box (six floats: minimum then maximum corner, level axes)
    // from `from` toward `to`, sliding along the brushes it meets and
    // stepping up onto ones lower than stepHeight; `to` receives the point
    // reached. 0 when a floor-like plane was touched, else 1.
    long CollisionCheck(D3DXVECTOR3* from, D3DXVECTOR3* to, float* box, float stepHeight);
    // Sweeps the box from `from` to `to`: `to` receives the hit point (or
    // stays the end), `normal` the hit plane's normal in world orientation.
    // 0 nothing hit, 1 hit, 4 the start lies inside a brush.
    long TraceCheck(D3DXVECTOR3* from, D3DXVECTOR3* to, float* box, D3DXVECTOR3* normal);
    // Paints the dynamic lights into the lightmaps, walks the level's tree
    // front to back from the active camera, listing the faces of the leaves
    // that lie in the view and in the camera cluster's visible set, and
    // draws them sorted by texture. Nothing without a level or a camera.
    void Render();
    // The walk of Render without lights and drawing; the camera's position
    // is taken as level-local as it is, and the visible list grows from
    // where it stands.
    void GetVisibleFaces();

    QVBsp* level = nullptr;
    D3DXVECTOR3 position;
    D3DXVECTOR3 rotation;
    float scale = 1.0f;
    D3DXMATRIX world;
    D3DXMATRIX worldViewProjection;
    int32_t cameraInside = 0;

private:
    // The camera cluster, the counters and the walk from the camera point;
    // `project` moves a camera outside the level's box into it.
    void Walk(float* camera, bool project);
    // Moves the point `distance` past where its line to the centre of the
    // (scaled) root box enters it; the centre when the line misses the box.
    void ProjectIntoBBox(float* point, float distance) const;
    // 1 when the point lies strictly inside the node's box shrunk by the
    // margin and then scaled.
    long CameraInNode(long node, const float* point, float margin) const;
    // 1 when every corner of the box (level axes) lies outside one and the
    // same plane of the view.
    int FrustumCullBox_short(const int32_t* mins, const int32_t* maxs) const;
    void WalkNode(long node, const float* camera, float scale);
    void GenerateDynamicLights();
    // The transforms; in and out may be the same array.
    void WorldToLocalCoordinates(const float* in, float* out) const;
    void LocalToWorldCoordinates(const float* in, float* out) const;
    void NormalToWorldCoordinates(const float* in, float* out) const;
    D3DXMATRIX Rotation() const;
    // The point in level axes (y and z exchanged after the transform).
    D3DXVECTOR3 ToLevel(const D3DXVECTOR3& world) const;
    D3DXVECTOR3 ToWorld(const D3DXVECTOR3& local) const;
};

} // namespace Quorvane
