// A placed instance of a character type: one mesh entity per layer (and one
// bones entity per skinned layer), the motion playing with a queue of motions
// to follow, timed events, skinning, morphing and entities carried by bones.
#pragma once

#include "engine/core/QVQuaternion.h"
#include "engine/scene/QVRenderElement.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVCharacter;
class QVEntity;
struct QV_CHARACTER_MESHLAYER;
struct QV_CHARACTER_MOTION;

using QVAnimationMode = int32_t;

// An entity carried by a bone of layer 0's skeleton.
struct QV_CHARACTER_ATTACHMENT {
    QVEntity* entity = nullptr; // not owned
    std::string boneName;
    D3DXVECTOR3 offset;
    D3DXVECTOR3 rotation; // degrees
    int32_t boneIndex = 0;
};

struct QV_ANIMATION_QUEUE_ENTRY {
    int32_t motion = 0;
    float speed = 1.0f;
    int32_t loopMode = 0;
};

// Motion numbers of a stopped and of a new entity.
inline constexpr int32_t kMotionStopped = -2;
inline constexpr int32_t kMotionNone = -1;

class QVCharacterEntity : public QVRenderElement {
public:
    QVCharacterEntity() = default;
    ~QVCharacterEntity() override;

    // Builds the per-layer entities and arrays and starts motion 0; false
    // when an entity could not be made (reported).
    bool InitializeCharacterData(QVCharacter* type);

    void Move(D3DXVECTOR3 d) override;
    void Render() override;
    void Rotate(D3DXVECTOR3 degrees) override;
    void Scale(D3DXVECTOR3 s) override;
    void SetPosition(D3DXVECTOR3 p) override;
    void SetRotation(D3DXVECTOR3 degrees) override;
    void SetScale(D3DXVECTOR3 s) override;
    // The layers are transformed inside Render.
    void Transform() override {}
    void GetPosition(D3DXVECTOR3* out) const;
    void GetMatrix(D3DXMATRIX* out) const;

    // Mode 0 starts the motion now; any other mode queues it.
    void InitiateMotion(int32_t motion, QVAnimationMode mode, int32_t loop, float speed);
    void SetMotion(int32_t motion);
    void ClearAnimationQueue() { queue.clear(); }
    void Animate(float elapsed);
    // Moves the frame of the current motion on by f frames: wraps, holds,
    // stops or hands over to the queue at its end.
    void Advance(float f);
    void PlayAnimationEvents(int32_t layer, float frames);
    void SetUserMatrix(int32_t index, const D3DXMATRIX& m);
    // Blends the morph layer's two current frames: on the device in pipeline
    // mode 1, into the mesh's segment vertices in mode 0.
    void MorphLayer(int32_t i);
    void EnableUserMatrices(bool on) { userMatricesEnabled = on ? 1 : 0; }
    void AddBoneRecursive(void* /*ragdoll*/, void* /*segment*/, void* /*parent*/,
                          const D3DXMATRIX& /*m*/) {}
    void FreeRagdoll() { physicsBody.reset(); }

    void AttachEntityToBone(QVEntity* entity, const std::string& boneName, D3DXVECTOR3 offset,
                            D3DXVECTOR3 rotation);
    void RemoveAttachedEntity(QVEntity* entity);
    void DrawAttachedEntities();

    int32_t LayerCount() const { return static_cast<int32_t>(meshEntities.size()); }
    // The mesh entity of layer i (null outside the layers).
    QVEntity* MeshEntity(int32_t i) const;
    QVEntity* BonesEntity(int32_t i) const;
    int32_t BoneCount() const { return static_cast<int32_t>(userMatrices.size()); }

    QVCharacter* characterType = nullptr;
    std::vector<QVEntity*> meshEntities;
    std::vector<QVEntity*> bonesEntities;
    std::vector<int32_t> layerActive;
    int32_t currentMotion = kMotionNone;
    int32_t previousMotion = 0;
    float frame = 0.0f;
    int32_t loopMode = 0;
    float speed = 0.0f;
    int32_t blockState = 0;
    D3DXVECTOR3 motionSpeed;
    int32_t animateEnabled = 0;
    std::vector<D3DXMATRIX> userMatrices;
    std::vector<D3DXMATRIX> boneMatrices;
    uint8_t userMatricesEnabled = 0;
    uint8_t externalBoneMatrices = 0;
    uint8_t physicsDriven = 0;
    std::vector<std::unique_ptr<QV_CHARACTER_ATTACHMENT>> attachments;
    std::deque<QV_ANIMATION_QUEUE_ENTRY> queue;
    uint8_t blending = 0;
    int32_t blendFrames = 5;
    int32_t motionFinished = 0;
    std::unique_ptr<int32_t> physicsBody;
    float morphWeights[2] = {0.0f, 1.0f};
    int32_t morphFrames[2] = {0, 0};
    std::vector<QVQuaternion> storedRotations;
    std::vector<D3DXVECTOR3> storedPositions;
    std::vector<D3DXVECTOR3> storedScales;

private:
    QV_CHARACTER_MESHLAYER* Layer(int32_t i) const;
    bool Skinned(int32_t i) const;
    bool MakeLayerEntities(int32_t i);
    // The motion m of the layer's list, or null.
    QV_CHARACTER_MOTION* Motion(int32_t layer, int32_t m) const;
    int32_t MotionCount() const;
    void BindSet(int32_t layer, QVEntity* entity, int32_t set);
    void AnimateStopped();
    void AnimateLayer(int32_t i, float f);
    void AdvanceMotion(QV_CHARACTER_MOTION* motion, float f);
    void StorePose();
    void SkinBones(int32_t i);
    void ComputeMorph(int32_t i);
    void CarryAttachedLayer(int32_t i);
    void FireEmitter(int32_t layer, const struct QV_CHARACTER_EVENT& event);
    void FireSound(const struct QV_CHARACTER_EVENT& event);
    void RenderLayer(int32_t i);
};

} // namespace Quorvane
