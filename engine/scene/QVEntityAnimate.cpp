// Posing an entity's segments from their keyframe tracks: absolute rotation
// keys are composed once per object, then each segment's position, rotation
// and scale are sampled at the requested time.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>

namespace Quorvane {
namespace {

// The rotation matrix of a quaternion that need not be of unit length.
D3DXMATRIX QuaternionMatrix(const QVQuaternion& q) {
    // Dividing by the squared length makes the scale of q irrelevant. For w = z = 1 and x = y = 0,
    // n is 2 and f is 1, which gives the first row (0,-1,0), a quarter turn. A zero quaternion
    // gives f = 0 and so the identity.
    const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    const float f = n != 0.0f ? 2.0f / n : 0.0f;
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return D3DXMATRIX(1.0f - f * (y * y + z * z), f * (x * y - w * z), f * (x * z + w * y), 0.0f,
                      f * (x * y + w * z), 1.0f - f * (x * x + z * z), f * (y * z - w * x), 0.0f,
                      f * (x * z - w * y), f * (y * z + w * x), 1.0f - f * (x * x + y * y), 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

// Keys of a track, 0 for a track a character took away from the segment.
int32_t Keys(const QVKeyframeList* list) {
    return list ? list->GetNumKeys() : 0;
}

int32_t LastFrame(const QVKeyframeList* list) {
    return list ? list->GetMaxFrame() : 0;
}

// The time a segment's tracks are sampled at: past their end it wraps on a
// looping segment and stays at the end otherwise.
float SampleTime(const QVSegment& segment, float time) {
    const QVKeyframeSet& keys = segment.keyframes;
    // The longest of the three tracks sets the end, so a shorter one may be sampled past its own
    // last key.
    const int32_t last =
        std::max({LastFrame(keys.positions), LastFrame(keys.rotations), LastFrame(keys.scales)});
    // With the last frame at 30, time 75 becomes 15 on a looping segment and 30 on any other.
    // Exactly 30 stays 30 and does not wrap to 0. The remainder is taken on integers, so a wrapped
    // time has no fraction.
    if (time > static_cast<float>(last) && last > 0) {
        if (segment.flags & QV_SEGMENT_LOOPING) {
            return static_cast<float>(scene::Truncate(time) % last);
        }
        return static_cast<float>(last);
    }
    return time;
}

// The two keys around the time, the search starting at the hint.
void KeysAround(const QVKeyframeList& list, float time, int32_t* hint, int32_t* k0, int32_t* k1) {
    // The keys are searched by whole frame; the fraction of the time matters only later, in
    // Interpolate.
    list.GetInterpolateKeys(scene::Truncate(time), hint, k0, k1);
}

// b = 0 gives from and b = 1 gives to: 10 and 20 with b = 0.25 give 12.5.
D3DXVECTOR3 Mix(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float b) {
    return D3DXVECTOR3(from.x + (to.x - from.x) * b, from.y + (to.y - from.y) * b,
                       from.z + (to.z - from.z) * b);
}

} // namespace

void QVEntity::KF_BuildRotMatrix() {
    for (int32_t s = 0; object && s < object->GetNumSegments(); ++s) {
        QVRotationKeyframeList* list =
            object->segments[static_cast<size_t>(s)]->keyframes.rotations;
        // The key lists belong to the object, so entities showing the same object share the result
        // and the work is done once.
        if (!list || list->built) {
            continue;
        }
        for (int32_t j = 0; j < list->GetNumKeys(); ++j) {
            auto* key = static_cast<QVRotationKeyframe*>(list->GetKeyframe(j));
            // Each key's own value is relative to the key before it, so the absolute rotation of
            // key 2 is key 0 · key 1 · key 2. The keys must be taken in ascending order, as each
            // uses the finished rotation of its predecessor.
            key->rotation =
                j == 0 ? key->second
                       : static_cast<QVRotationKeyframe*>(list->GetKeyframe(j - 1))->rotation *
                             key->second;
        }
        list->built = true;
    }
}

void QVEntity::Animate(float time) {
    Pose(time, {});
}

void QVEntity::AnimateStore(float time, QVQuaternion* rotations, D3DXVECTOR3* positions,
                            D3DXVECTOR3* scales) {
    Pose(time, {rotations, positions, scales, true, -1.0f});
}

void QVEntity::AnimateBlend(float time, const QVQuaternion* rotations, const D3DXVECTOR3* positions,
                            const D3DXVECTOR3* scales, float blend) {
    // Blending only reads the arrays.
    Pose(time, {const_cast<QVQuaternion*>(rotations), const_cast<D3DXVECTOR3*>(positions),
                const_cast<D3DXVECTOR3*>(scales), false, blend});
}

// Samples each track that has keys, then optionally blends or stores the sample and writes it to
// the segment's transformation. A component without keys keeps its present value, for instance one
// set by SetSegmentRotation.
void QVEntity::Pose(float time, const PoseArrays& arrays) {
    if (SegmentRecords() == 0) {
        QV.LogMessage(QV_LOG_ERROR, "Animate: entity \"%s\" has no segment records", name.c_str());
        return;
    }
    // Blend 0 is a valid request for the stored pose, hence a negative value switches blending
    // off. If one of the arrays is missing the entity is posed by plain animation.
    const bool blend =
        arrays.blend >= 0.0f && arrays.rotations && arrays.positions && arrays.scales;
    const bool store = arrays.store && arrays.rotations && arrays.positions && arrays.scales;
    for (int32_t i = 0; i < SegmentRecords(); ++i) {
        const QVSegment& segment = *object->segments[static_cast<size_t>(i)];
        QVTransformation& t = segmentTransforms[i];
        const QVKeyframeSet& keys = segment.keyframes;
        const float s = SampleTime(segment, time);
        int32_t k0 = 0;
        int32_t k1 = 0;
        if (Keys(keys.rotations) > 0) {
            KeysAround(*keys.rotations, s, &t.rotationKeyHint, &k0, &k1);
            QVQuaternion q;
            keys.rotations->Interpolate(s, k0, k1, &q);
            if (blend) {
                // q is both the sampled input and the place of the result, so the input is copied
                // first.
                const QVQuaternion sampled = q;
                arrays.rotations[i].Slerp(&q, &sampled, arrays.blend, 0);
            } else if (store) {
                arrays.rotations[i] = q;
            }
            t.rotationMatrix = QuaternionMatrix(q);
        }
        if (Keys(keys.positions) > 0) {
            KeysAround(*keys.positions, s, &t.positionKeyHint, &k0, &k1);
            D3DXVECTOR3 p;
            keys.positions->Interpolate(s, k0, k1, &p);
            if (blend) {
                p = Mix(arrays.positions[i], p, arrays.blend);
            } else if (store) {
                // Stored before the pivot is subtracted, so that a later blend mixes it with a
                // sample of the same kind.
                arrays.positions[i] = p;
            }
            // Position keys say where the pivot goes, while the transformation holds the offset
            // from it: key x = 5 with pivot x = 2 gives 3.
            t.position = p - segment.pivot;
            segmentFlags[i] |= QV_SEGMENT_CHANGED;
        }
        if (Keys(keys.scales) > 0) {
            KeysAround(*keys.scales, s, &t.scaleKeyHint, &k0, &k1);
            D3DXVECTOR3 scale;
            keys.scales->Interpolate(s, k0, k1, &scale);
            if (blend) {
                scale = Mix(arrays.scales[i], scale, arrays.blend);
            } else if (store) {
                arrays.scales[i] = scale;
            }
            // The sampled scale replaces the present one and is not multiplied onto it.
            t.scale = scale;
            segmentFlags[i] |= QV_SEGMENT_CHANGED;
        }
    }
}

} // namespace Quorvane
