// A character type: an animated figure described once for any number of
// placed instances. It is read from a character library (".chr"): a script
// names the layers (mesh, bones and weights, animation file of one of five
// kinds, particle types, motion list), and the loaders below read each file
// while the library is the current one. Instances are QVCharacterEntity.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/scene/QVCharacterRecords.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVEntity;
class QVSegment;

class QVCharacter : public QVEngineResource {
public:
    QVCharacter() = default;
    ~QVCharacter() override;

    // The script's keywords; 0, also when the script cannot be read.
    int32_t ParseCharacterScript(const std::string& scriptName);
    // One layer's motion-list file into its motion list.
    void ParseCharacterMotions(const std::string& fileName, int32_t layer);
    // Loads the type whose animation the named type's script shares, when it
    // is not loaded yet; false when that fails (reported).
    static bool SearchForSharedAnimation(const std::string& typeName);
    void ShareMotionData(QV_CHARACTER_MOTIONDATA* data, int32_t layer);
    // The motion of exactly that name in the layer's list, or -1.
    int32_t FindMotion(const std::string& motionName, int32_t layer) const;
    static void SetBBox(QVSegment* segment, const QV_CHARACTER_BBOX& box);

    // Binary animation and skinning files; a malformed file is refused whole
    // with its message and leaves the layer without that data.
    void LoadANMMotionData(QV_CHARACTER_MOTIONDATA* data, const std::string& fileName);
    void LoadANBMotionData(QV_CHARACTER_MOTIONDATA* data, const std::string& fileName);
    void LoadMRPMotionData(QV_CHARACTER_MOTIONDATA* data, const std::string& fileName,
                           int32_t layer);
    void LoadMotionData(QV_CHARACTER_MOTIONDATA* data, const std::string& fileName, int32_t layer);
    // The weights of the layer's mesh, checked against the mesh and bones
    // objects when given; null when the file is missing or refused.
    QV_DEFORMED_MESH* LoadWeights(const std::string& fileName, const QVObject* mesh = nullptr,
                                  const QVObject* bones = nullptr);
    void LoadBindMatrices(QV_DEFORMED_MESH* mesh);
    static void FreeWeights(QV_DEFORMED_MESH* mesh);
    void ConvertMRPToD3D(QV_CHARACTER_MOTIONDATA* data, int32_t layer);
    // Case-blind look-up of a named keyframe set, or -1.
    int32_t FindKeyframeSet(const std::string& setName, int32_t layer) const;
    // Lends the set's tracks to the segments of the entity's object.
    void InitializeKeyframes(int32_t layer, QVEntity* entity, int32_t set);
    // Forgets every layer's bound set.
    void ResetBoundKeyframes();

    // Particle-type script of a layer: gives it its particle system.
    void ReadParticleTypes(int32_t layer, const std::string& fileName);

    // Skinning: every bone's world matrix from the bones entity's keys (or
    // from the given bone matrices while `external` is set).
    static void CalculateBipedMatrices(QVEntity* bones, const D3DXMATRIX* user,
                                       const D3DXMATRIX* boneMatrices, bool userOn, bool external);
    static void TransformBoneSegment(QVEntity* bones, QVSegment* segment, D3DXMATRIX parent,
                                     D3DXMATRIX parentRotation, const D3DXMATRIX* user,
                                     const D3DXMATRIX* boneMatrices, bool userOn, bool external);
    // Software skinning of the object's vertices (and its device buffers).
    static void DeformMesh(QVObject* object, QVEntity* bones, const QV_DEFORMED_MESH* weights,
                           bool skipNormals);
    static void InitializeFaceNormals(QVObject* object);
    static void InitializeVertexNormals(QVObject* object);

    QV_CHARACTER_MESHLAYER* Layer(int32_t index) const;
    int32_t LayerCount() const { return static_cast<int32_t>(layers.size()); }

    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 rotation;
    float defaultHitDistance = 0.0f;
    float maximumHealth = 0.0f;
    int32_t flags = 0;
    int32_t layerCount = 0;
    std::vector<std::unique_ptr<QV_CHARACTER_MESHLAYER>> layers;
    std::string sharedAnimationSource;

private:
    // A new type read from its library; null when it could not be.
    static QVCharacter* Load(const std::string& name);
    // Loads every layer's files; false when a fatal error stopped it.
    bool LoadLayers();
    bool LoadLayer(int32_t index);
    void LoadSkeleton(QV_CHARACTER_MESHLAYER* layer);
    void ReleaseLayer(QV_CHARACTER_MESHLAYER* layer);
    void ReleaseMorphFrames(QV_CHARACTER_MESHLAYER* layer);
    const QVCharacter* SharedSource() const;
    // Reports through the fatal-error path and marks the load as failed.
    void Fail(const char* text, const char* caption);
    void ScriptLine(const std::string& line, const std::string& keyword);
    void LayerLine(QV_CHARACTER_MESHLAYER* layer, const std::string& line,
                   const std::string& keyword);

    // The script reader's selections.
    QV_CHARACTER_MESHLAYER* currentLayer_ = nullptr;
    int32_t currentBox_ = 0;
    bool failed_ = false;

    friend class QVEngine;
};

// Takes the segments' own keyframe lists away (deleted) or gives borrowed
// ones back, leaving every segment of the object without tracks.
void DetachKeyframes(QVObject* object, bool deleteOwn);

} // namespace Quorvane
