// An entity puts one mesh object into the world. The object holds the shared
// geometry; the entity holds one placement of it: its own transformation, a
// transformation and a cached matrix per segment, and per-segment flags that
// record which segments survived culling in the current frame. Each frame
// the owner calls Transform for the active camera, then Render.
#pragma once

#include "engine/core/QVQuaternion.h"
#include "engine/core/QVVertex.h"
#include "engine/scene/QVRenderElement.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVObject;
class QVMaterial;
class QVSegment;
class QVGameEntity;
class QVOctTree;

// Bits of entityFlags.
enum QVEntityFlag : int32_t {
    QV_ENTITY_NO_TRANSFORM = 0x4,
    QV_ENTITY_NO_DRAW = 0x10,
    QV_ENTITY_CHANGED = 0x1000, // localMatrix is out of date
    QV_ENTITY_SELECTABLE = 0x2000,
};

// Bits of the per-segment words of segmentFlags.
enum QVSegmentState : int32_t {
    QV_SEGMENT_IN_VIEW = 0x40,
    QV_SEGMENT_CHANGED = 0x1000, // the segment's cached matrix is out of date
};

inline constexpr int32_t kEntityDataWords = 32;
// entityData words the entity itself uses.
inline constexpr int32_t kSoftwareDrawnWord = 21;
inline constexpr int32_t kSelectionRectWord = 28; // left, top, right, bottom

class QVEntity : public QVRenderElement {
public:
    QVEntity();
    ~QVEntity() override;

    // Shows the object: a transformation, a flag word and a cached matrix
    // per segment, from the engine allocator. QVEngine::CreateEntity calls it.
    void Attach(QVObject* shown);
    // The segments the entity has records for: the object's, or none when
    // the records could not be made.
    int32_t SegmentRecords() const;

    void Move(D3DXVECTOR3 d) override;
    void Render() override;
    // Adds the angles (kept within ±360) and turns the rotation matrix by
    // the increment in the entity's own frame.
    void Rotate(D3DXVECTOR3 degrees) override;
    void Scale(D3DXVECTOR3 s) override;
    void SetPosition(D3DXVECTOR3 p) override;
    void SetRotation(D3DXVECTOR3 degrees) override;
    void SetScale(D3DXVECTOR3 s) override;
    // Places every segment for the active camera, culls it against the
    // camera's frustum and, for the software pipeline, transforms its
    // vertices into camera space.
    void Transform() override;

    // Segment operations; an index outside the object's segments is refused.
    void MoveSegment(long index, D3DXVECTOR3 d);
    void SetSegmentPosition(long index, D3DXVECTOR3 p);
    void RotateSegment(long index, D3DXVECTOR3 degrees);
    void SetSegmentRotation(long index, D3DXVECTOR3 degrees);
    void SetSegmentScale(long index, D3DXVECTOR3 s);
    void ScaleSegment(long index, D3DXVECTOR3 s);

    // The screen rectangle and depth range of the whole entity from its last
    // transformation.
    void GetBBox(D3DXVECTOR3* min, D3DXVECTOR3* max) const;
    // Transform with an identity camera and nothing culled, so that spheres,
    // vertices and (with the hub's box switch) box corners come out in world
    // space; leaves the hardware pipeline selected.
    void TransformToWorldSpace();
    void DrawBoundingBoxes();
    // Debug drawing of the object's collision oct-tree: every node's box as
    // white lines at the entity's placement; nothing without a tree.
    void DrawOctTree();
    // attachment × local × scene, the local matrix rebuilt when the entity
    // changed since its last Transform.
    D3DXMATRIX WorldMatrix() const;
    void TransformSegment(QVSegment* segment, D3DXMATRIX parentWorld, D3DXMATRIX parentRotation,
                          D3DXMATRIX camera);
    // A camera-facing quad: its four corners are built in camera space.
    void TransformSprite(QVSegment* segment, D3DXMATRIX parentWorld, D3DXMATRIX parentRotation,
                         D3DXMATRIX camera);

    // Draws through the hardware pipeline once per matrix when it can, else
    // once in software at the entity's own placement.
    void RenderWithInstances(const D3DXMATRIX* matrices, long count);
    // The direction and distance of every scene light in the segment's own
    // frame, for the software vertex lighting.
    void SetSegmentLighting(QVSegment* segment, QVTransformation* segmentTransform);
    // 1 when the upper 3×3 rows of m are not of unit length.
    static long ScaledMatrix(const D3DXMATRIX& m);

    // Poses every segment from its keyframes at that time (in frames).
    void Animate(float time);
    // As Animate, also handing back the sampled values: one entry per
    // segment, written only for the tracks that have keys.
    void AnimateStore(float time, QVQuaternion* rotations, D3DXVECTOR3* positions,
                      D3DXVECTOR3* scales);
    // Poses between the stored values (blend 0) and the animation at that
    // time (blend 1); the arrays are only read.
    void AnimateBlend(float time, const QVQuaternion* rotations, const D3DXVECTOR3* positions,
                      const D3DXVECTOR3* scales, float blend);
    // Composes the absolute rotation keys of every segment not yet built.
    void KF_BuildRotMatrix();

    // Places the sprite quad on the pixel rectangle at that camera depth and
    // draws it now; the Exact form samples with point filtering and draws
    // the alpha polygons at once.
    void ShowOverlay(long left, long top, long right, long bottom, float depth);
    void ShowOverlayExact(long left, long top, long right, long bottom, float depth);
    // Corner k at screen (pk.x, pk.y) and depth pk.z with coordinates tk.
    void ShowOverlayQuad(D3DXVECTOR3 p1, D3DXVECTOR3 p2, D3DXVECTOR3 p3, D3DXVECTOR3 p4,
                         D3DXVECTOR3 t1, D3DXVECTOR3 t2, D3DXVECTOR3 t3, D3DXVECTOR3 t4);
    void SetSelectionTest(bool on);

    // 1 when at least one segment passed culling in the last Transform.
    int32_t visible = 0;
    // Non-zero when the last hardware Render used a material vertex shader.
    int32_t shaderDrawn = 0;
    int32_t entityFlags = QV_ENTITY_CHANGED;
    // Scaling · rotation · translation of the entity, rebuilt when changed.
    D3DXMATRIX localMatrix;
    int32_t* segmentFlags = nullptr;
    D3DXMATRIX* segmentMatrices = nullptr;
    QVTransformation* segmentTransforms = nullptr;
    // Not owned.
    QVObject* object = nullptr;
    int32_t entityData[kEntityDataWords] = {};
    // The material whose colour and alpha the particles drawn by this entity
    // set; not owned.
    QVMaterial* particleMaterial = nullptr;
    // The game entity this entity is drawn for, or null.
    QVGameEntity* gameEntity = nullptr;

private:
    // The pose of one segment: the stored arrays are written (store) or
    // blended from (blend >= 0) when given.
    struct PoseArrays {
        QVQuaternion* rotations = nullptr;
        D3DXVECTOR3* positions = nullptr;
        D3DXVECTOR3* scales = nullptr;
        bool store = false;
        float blend = -1.0f;
    };
    void Pose(float time, const PoseArrays& arrays);
    void DrawOctTreeNode(const QVOctTree* node);
    bool HasRecord(const QVSegment* segment) const;
    bool CanTransform() const;
    // TransformSprite or TransformSegment by the segment's kind.
    void TransformLinked(QVSegment* segment, const D3DXMATRIX& parentWorld,
                         const D3DXMATRIX& parentRotation, const D3DXMATRIX& camera);
    void PlaceSegment(QVSegment* segment, const D3DXMATRIX& world, const D3DXMATRIX& view);
    bool Culled(QVSegment* segment);
    void BuildSpriteCorners(QVSegment* segment, const D3DXMATRIX& view);
    // Draws the segments in software with the pipeline mode restored after;
    // true when the pipeline accepted a face.
    bool RenderInSoftware(int32_t mode);
    bool RenderSegment(QVSegment* segment);
    void RenderTnL(const D3DXMATRIX* matrices, long count);
    void RenderSegmentTnL(QVSegment* segment, const D3DXMATRIX* matrices, long count);
    void D3D_SetSegmentLighting(QVSegment* segment, QVTransformation* segmentTransform);
    void PlaceOverlayCorner(int32_t corner, float x, float y, float depth);
    bool OverlayReady(const char* operation) const;
    void RunSelection();
    void TransformSelection();
    long PassTriangleSelection();
    // The segment's transformation, marked as changed; null (logged) for an
    // index the entity has no segment for.
    QVTransformation* ChangeSegment(long index, const char* operation);

    // The object's segment count when the records were made.
    int32_t segmentRecords_ = 0;
};

} // namespace Quorvane
