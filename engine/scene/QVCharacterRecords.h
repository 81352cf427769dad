// The records of a character type: its layers with their files, motions with
// timed events, and the animation data each layer kind reads (keyframe sets,
// morph frames). The type owns them all; see QVCharacter.
#pragma once

#include "engine/core/QVKeyframe.h"
#include "engine/core/QVVertex.h"
#include "engine/scene/QVDeformedMesh.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVObject;
class QVParticleSystem;

// The largest count a script line may give (layers, motions, events), and the
// bounding-box slots of a layer.
inline constexpr int32_t kMaxScriptCount = 1024;
inline constexpr int32_t kBoundingBoxSlots = 256;

// Animation kinds of a layer, by the word after "ANIMATION_TYPE".
enum QVAnimationKind : int32_t {
    QV_ANIMATION_ANM = 0,
    QV_ANIMATION_ANS = 1,
    QV_ANIMATION_MRP = 2,
    QV_ANIMATION_ANB = 3,
    QV_ANIMATION_ATTACHED = 4,
};

// Flags of a character type.
enum QVCharacterFlag : int32_t {
    QV_CHARACTER_OMIT_NORMALS = 1,
    QV_CHARACTER_SHARES_ANIMATION = 2,
    QV_CHARACTER_HARDWARE_SKINNING = 4,
};

// Event kinds, by the word after "EVENT_TYPE".
enum QVEventKind : int32_t {
    QV_EVENT_SOUND = 0,
    QV_EVENT_EMITTER = 1,
    QV_EVENT_COLLISION = 2,
    QV_EVENT_SPEED = 3,
    QV_EVENT_TRAIL_COLOR = 4,
    QV_EVENT_TRAIL = 5,
};

struct QV_CHARACTER_BBOX {
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    int32_t enabled = 0;
};

struct QV_CHARACTER_EVENT_SOUND {
    std::string name;
    float minimumDistance = 0.0f;
    float maximumDistance = 1000.0f;
};

struct QV_CHARACTER_EVENT_EMITTER {
    int32_t type = 0;
    D3DXVECTOR3 location;
    D3DXVECTOR3 velocity;
    int32_t opposite = 0;
    std::string boneName;
    int32_t boneIndex = 0;
};

struct QV_CHARACTER_EVENT_COLLISION {
    int32_t height = 0; // 1 low, 2 medium, 3 high
    float hitDistance = 0.0f;
    float damage = 0.0f;
};

struct QV_CHARACTER_EVENT_SPEED {
    D3DXVECTOR3 speed;
};

struct QV_CHARACTER_EVENT_COLOR {
    uint32_t colour = 0; // red in the top byte, then green, blue and 255
};

struct QV_CHARACTER_EVENT_TRAIL {
    int32_t values[5] = {};
};

// One timed event; only the record of its kind is set.
struct QV_CHARACTER_EVENT {
    int32_t kind = 0;
    int32_t frame = 0;
    std::unique_ptr<QV_CHARACTER_EVENT_SOUND> sound;
    std::unique_ptr<QV_CHARACTER_EVENT_EMITTER> emitter;
    std::unique_ptr<QV_CHARACTER_EVENT_COLLISION> collision;
    std::unique_ptr<QV_CHARACTER_EVENT_SPEED> speed;
    std::unique_ptr<QV_CHARACTER_EVENT_COLOR> trailColour;
    std::unique_ptr<QV_CHARACTER_EVENT_TRAIL> trail;
};

struct QV_CHARACTER_MOTION {
    std::string name;
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    int32_t eventCount = 0;
    int32_t blockFlag = 0;
    int32_t blockFrame = 0;
    float minimumDistance = 0.0f;
    float maximumDistance = 0.0f;
    float strength = 0.0f;
    std::string reactName;
    std::vector<std::unique_ptr<QV_CHARACTER_EVENT>> events;
};

struct QV_CHARACTER_MOTIONLIST {
    std::vector<std::unique_ptr<QV_CHARACTER_MOTION>> motions;
};

// One named animation: a track (three keyframe lists) per animated segment.
struct QV_CHARACTER_KEYFRAMESET {
    std::string name;
    int32_t trackCount = 0;
    int32_t frameCount = 0;
    std::vector<std::unique_ptr<QVKeyframeSet>> tracks;
};

struct QV_CHARACTER_ANMMOVEMENTSET {
    std::vector<std::unique_ptr<QV_CHARACTER_KEYFRAMESET>> sets;
    int32_t setCount = 0;
};

// One whole-mesh vertex frame of a morph set.
struct QV_MORPH_FRAME {
    int32_t number = 0;
    std::vector<QV_VERTEX> vertices; // position and normal only
    IDirect3DVertexBuffer9* buffer = nullptr;
    // First frame only: the mesh's own buffer, given back at destruction.
    IDirect3DVertexBuffer9* meshBuffer = nullptr;
};

// The morph frames of one mesh segment.
struct QV_CHARACTER_MRPMOVEMENTSET {
    // The last frame numbered below `frame`, held so that the next one exists.
    int32_t FindMorphFrame(int32_t frame) const;
    // Where `frame` lies between frame k and the next; 0 when both carry one
    // number.
    float GetMorphValue(int32_t k, float frame) const;

    int32_t frameCount = 0;
    int32_t vertexCount = 0;
    std::vector<QV_MORPH_FRAME> frames;
};

struct QV_CHARACTER_MOTIONDATA {
    int32_t kind = 0;
    int32_t morphSetCount = 0;
    // Keyframed and skinned layers; shared (not owned) when the type shares
    // another type's animation.
    QV_CHARACTER_ANMMOVEMENTSET* movementSet = nullptr;
    std::unique_ptr<QV_CHARACTER_ANMMOVEMENTSET> ownMovementSet;
    // Morph layers: one set per mesh segment.
    std::vector<QV_CHARACTER_MRPMOVEMENTSET> morphSets;
};

struct QV_CHARACTER_MESHLAYER {
    int32_t active = 0;
    std::string meshFile, bonesFile, animationFile, particleFile, motionFile, weightFile;
    std::string attachBone;
    int32_t attachBoneIndex = 0;
    QV_CHARACTER_MOTIONDATA motionData;
    QVParticleSystem* particleSystem = nullptr;
    QVObject* mesh = nullptr;
    QVObject* bones = nullptr;
    QV_DEFORMED_MESH* weights = nullptr;
    // The layer's list, or the source type's when animation is shared.
    QV_CHARACTER_MOTIONLIST* motionList = nullptr;
    std::unique_ptr<QV_CHARACTER_MOTIONLIST> ownMotionList;
    D3DXVECTOR3 meshLocationOffset;
    std::array<QV_CHARACTER_BBOX, kBoundingBoxSlots> boxes{};
    // The keyframe set last bound to the layer's animated object (shared by
    // every instance); -1 when none.
    int32_t boundKeyframeSet = -1;
};

// Declared with the type; nothing in the engine uses them.
struct QV_TRAIL_INFO {
    int32_t fields[13] = {};
};
struct QV_TRAIL_PIECE {
    QV_TRAIL_PIECE() { fields[143] = 255; }
    int32_t fields[144] = {};
};
struct QV_CHARACTER_MORPHSET {
    int32_t fields[4] = {};
};

} // namespace Quorvane
