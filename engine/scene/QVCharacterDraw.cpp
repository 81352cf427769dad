// Drawing a character entity: per active layer the skinned, morphed or
// carried mesh, then the entities attached to its bones.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>

namespace Quorvane {
namespace {

// The morph constants' register: t and 1 - t.
constexpr long kMorphRegister = 9;

// Finds the head of a segment's first material buffer for MorphLayer. A missing mesh, a segment
// past the end or one without buffers gives null. Only the upper bound is checked, so the segment
// must not be negative.
QVVertexBuffer* FirstBuffer(const QVObject* mesh, int32_t segment) {
    if (!mesh || !mesh->segmentBuffers || segment >= mesh->GetNumSegments()) {
        return nullptr;
    }
    const QV_SEGMENTBUFFER& buffer = mesh->segmentBuffers[segment];
    return buffer.count > 0 ? buffer.materialBuffers[0].buffers : nullptr;
}

} // namespace

// Works out the skinning matrices from the pose layer i's bones hold now, so the bones must be
// animated first. Matrix arrays that were never sized go in as null. The bones stay published in
// QV.skinningBones until another layer replaces them or the destructor clears them.
void QVCharacterEntity::SkinBones(int32_t i) {
    QVEntity* bones = BonesEntity(i);
    if (!bones) {
        return;
    }
    QVCharacter::CalculateBipedMatrices(bones, userMatrices.empty() ? nullptr : userMatrices.data(),
                                        boneMatrices.empty() ? nullptr : boneMatrices.data(),
                                        userMatricesEnabled != 0, externalBoneMatrices != 0);
    QV.skinningBones = bones;
}

// Turns the current frame into a pair of frame indices and a weight, which MorphLayer reads at
// draw time. The entity holds one such pair, so a later non-empty set overwrites an earlier one.
void QVCharacterEntity::ComputeMorph(int32_t i) {
    const QV_CHARACTER_MOTION* motion = Motion(i, currentMotion);
    for (const QV_CHARACTER_MRPMOVEMENTSET& set : Layer(i)->motionData.morphSets) {
        const auto count = static_cast<int32_t>(set.frames.size());
        if (count == 0) {
            continue;
        }
        const int32_t k = set.FindMorphFrame(scene::Truncate(frame));
        // The last frame has no successor and is paired with itself: with 4 frames, k = 3 gives
        // next = 3.
        int32_t next = std::min(k + 1, count - 1);
        // When the frame ahead is the motion's end frame, the blend heads for the start frame
        // instead, which closes the loop without a jump.
        if (motion && set.frames[static_cast<size_t>(next)].number == motion->endFrame) {
            next = set.FindMorphFrame(motion->startFrame);
        }
        const float t = set.GetMorphValue(k, frame);
        morphWeights[0] = t;
        morphWeights[1] = 1.0f - t;
        morphFrames[0] = k;
        morphFrames[1] = next;
    }
}

// Hangs the layer's mesh on a bone of layer 0. Animate visits the layers from 0 upwards, so an
// active layer 0 has been posed before its bone is read here.
void QVCharacterEntity::CarryAttachedLayer(int32_t i) {
    const QV_CHARACTER_MESHLAYER* layer = Layer(i);
    QVEntity* mesh = MeshEntity(i);
    const QVEntity* bones = BonesEntity(0);
    const QVSegment* bone =
        Layer(0)->bones ? Layer(0)->bones->GetSegment(layer->attachBoneIndex) : nullptr;
    if (!bone || !bones || bone->index >= bones->SegmentRecords() || mesh->SegmentRecords() == 0) {
        return;
    }
    // Row vectors apply the left factor first: the bone's own matrix without its translation, then
    // its world matrix. Only the rotation matrix is written, so the position offset from
    // MakeLayerEntities stays.
    mesh->segmentTransforms[0].rotationMatrix =
        scene::WithoutTranslation(bone->matrix) * bones->segmentTransforms[bone->index].worldMatrix;
    mesh->segmentFlags[0] |= QV_SEGMENT_CHANGED;
}

void QVCharacterEntity::Render() {
    for (int32_t i = 0; i < LayerCount(); ++i) {
        if (layerActive[static_cast<size_t>(i)]) {
            RenderLayer(i);
        }
    }
    // RenderLayer leaves the last layer's weights here; carried entities must not be drawn with
    // them.
    QV.deformedMesh = nullptr;
    DrawAttachedEntities();
    if (QV.settings.pipelineMode != 0 && QV.settings.pipelineMode != 1) {
        QV.SetD3DPipeline(1);
    }
}

// Publishes the layer's weights and bones, changes the vertices where needed, and only then
// transforms and draws. Deforming or morphing after Render would show one draw late.
void QVCharacterEntity::RenderLayer(int32_t i) {
    QV_CHARACTER_MESHLAYER* layer = Layer(i);
    QVEntity* mesh = MeshEntity(i);
    // Assigned even when null, so that an unskinned layer does not keep the weights of the layer
    // before it.
    QV.deformedMesh = layer->weights;
    if (layer->weights && BonesEntity(i)) {
        // Animate leaves the last skinned layer's bones published. With two skinned layers, layer
        // 0 would otherwise be drawn with the bones of layer 1.
        QV.skinningBones = BonesEntity(i);
        if (!(characterType->flags & QV_CHARACTER_HARDWARE_SKINNING)) {
            QVCharacter::DeformMesh(mesh->object, BonesEntity(i), layer->weights,
                                    (characterType->flags & QV_CHARACTER_OMIT_NORMALS) != 0);
        }
    }
    if (layer->motionData.kind == QV_ANIMATION_MRP) {
        MorphLayer(i);
    }
    mesh->Transform();
    mesh->Render();
}

// Set j of the layer belongs to segment j of the mesh object. The frames and weight come from the
// last ComputeMorph.
void QVCharacterEntity::MorphLayer(int32_t i) {
    const QV_CHARACTER_MESHLAYER* layer = Layer(i);
    const QVObject* object = MeshEntity(i)->object;
    const float t = morphWeights[0];
    if (QV.settings.pipelineMode != 0) {
        // A t of 0.25 sends (0.25, 0.75, 0, 0).
        const float weights[4] = {t, 1.0f - t, 0.0f, 0.0f};
        QV.SetVertexShaderConstant(kMorphRegister, weights, 1);
    }
    const auto& sets = layer->motionData.morphSets;
    for (int32_t j = 0; j < static_cast<int32_t>(sets.size()); ++j) {
        const auto& frames = sets[static_cast<size_t>(j)].frames;
        const auto count = static_cast<int32_t>(frames.size());
        // One pair of indices serves every set, so a set with fewer frames is skipped rather than
        // read past its end.
        if (morphFrames[0] >= count || morphFrames[1] >= count || morphFrames[0] < 0 ||
            morphFrames[1] < 0) {
            continue;
        }
        const QV_MORPH_FRAME& from = frames[static_cast<size_t>(morphFrames[0])];
        const QV_MORPH_FRAME& to = frames[static_cast<size_t>(morphFrames[1])];
        if (QV.settings.pipelineMode != 0) {
            QVVertexBuffer* b = FirstBuffer(object, j);
            // Both streams change together; if either frame has no buffer, the segment keeps what
            // it had.
            if (b && from.buffer && to.buffer) {
                b->vertexBuffer = from.buffer;
                b->secondStream = to.buffer;
            }
        } else if (QVSegment* segment = object->GetSegment(j);
                   segment && segment->vertexCount == sets[static_cast<size_t>(j)].vertexCount) {
            // The blend runs over the segment's vertex count and writes into its own vertices,
            // which is why the counts had to match.
            QV.math.MorphWithNormals(from.vertices.data(), to.vertices.data(), segment->vertices,
                                     segment->vertexCount, t);
        }
    }
}

// Resolves the bone name once and keeps its index for drawing. The entity is not owned, so it must
// be removed here before it is destroyed. Attaching it twice makes two records, and it is drawn at
// both bones.
void QVCharacterEntity::AttachEntityToBone(QVEntity* entity, const std::string& boneName,
                                           D3DXVECTOR3 offset, D3DXVECTOR3 rotation) {
    if (!entity) {
        return;
    }
    const QVSegment* bone =
        Layer(0) && Layer(0)->bones ? Layer(0)->bones->FindSegment(boneName) : nullptr;
    if (!bone) {
        QV.FatalError("Bone not found", boneName.c_str());
        return;
    }
    auto attachment = std::make_unique<QV_CHARACTER_ATTACHMENT>();
    attachment->entity = entity;
    attachment->boneName = boneName;
    attachment->offset = offset;
    attachment->rotation = rotation;
    attachment->boneIndex = bone->index;
    attachments.push_back(std::move(attachment));
}

// Drops all records of the entity but does not delete it.
void QVCharacterEntity::RemoveAttachedEntity(QVEntity* entity) {
    std::erase_if(attachments, [entity](const auto& a) { return a->entity == entity; });
}

// Places each carried entity from layer 0's mesh and bone, so a character without a skeleton there
// draws none. The bone's part travels through the shared QV.attachmentMatrix, the rest through the
// entity's own transform.
void QVCharacterEntity::DrawAttachedEntities() {
    const QVObject* bonesObject = Layer(0) ? Layer(0)->bones : nullptr;
    const QVEntity* bones = BonesEntity(0);
    const QVEntity* mesh = MeshEntity(0);
    if (!bonesObject || !bones || !mesh) {
        return;
    }
    for (const auto& a : attachments) {
        const QVSegment* bone = bonesObject->GetSegment(a->boneIndex);
        if (!bone || bone->index >= bones->SegmentRecords()) {
            continue;
        }
        D3DXMATRIX stored;
        QVEngine::MatrixTranspose(&bone->matrix, &stored);
        // Held on the stack: a nested draw cannot change a parent's matrix.
        const D3DXMATRIX carry = scene::WithoutTranslation(stored) *
                                 scene::YawPitchRoll(a->rotation) *
                                 bones->segmentTransforms[bone->index].worldMatrix;
        QVEntity* carried = a->entity;
        D3DXVECTOR3 offset = a->offset;
        // The offset is turned by the carried entity's first segment, without translation. The
        // result goes into a local copy; writing it back would add the turn again at every draw.
        if (carried->SegmentRecords() > 0) {
            const D3DXMATRIX turn =
                scene::WithoutTranslation(carried->segmentTransforms[0].rotationMatrix);
            D3DXVec3TransformCoord(&offset, &a->offset, &turn);
        }
        QV.attachmentMatrix = carry;
        carried->transform.rotationMatrix = mesh->transform.rotationMatrix;
        // The position is assigned, not added, so nothing drifts: a mesh at (10, 0, 0) and an
        // offset of (0, 2, 0) give (10, 2, 0). A position set on the carried entity by other means
        // is lost here.
        carried->transform.position = mesh->transform.position + offset;
        carried->entityFlags |= QV_ENTITY_CHANGED;
        carried->Transform();
        carried->Render();
        // Reset after each entity, so that whatever is drawn next is not moved by this bone.
        QV.attachmentMatrix = scene::Identity();
    }
}

} // namespace Quorvane
