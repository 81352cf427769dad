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
    const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    const float f = n != 0.0f ? 2.0f / n : 0.0f;
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return D3DXMATRIX(1.0f - f * (y * y + z * z), f * (x * y - w * z), f * (x * z + w * y), 0.0f,
                      f * (x * y + w * z), 1.0f - f * (x * x + z * z), f * (y * z - w * x), 0.0f,
                      f * (x * z - w * y), f * (y * z + w * x), 1.0f - f * (x * x + y * y), 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

// The time a segment's tracks are sampled at: past their end it wraps on a
// looping segment and stays at the end otherwise.
float SampleTime(const QVSegment& segment, float time) {
    const QVKeyframeSet& keys = segment.keyframes;
    const int32_t last = std::max(
        {keys.positions->GetMaxFrame(), keys.rotations->GetMaxFrame(), keys.scales->GetMaxFrame()});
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
    list.GetInterpolateKeys(scene::Truncate(time), hint, k0, k1);
}

} // namespace

void QVEntity::KF_BuildRotMatrix() {
    for (int32_t s = 0; object && s < object->GetNumSegments(); ++s) {
        QVRotationKeyframeList& list =
            *object->segments[static_cast<size_t>(s)]->keyframes.rotations;
        if (list.built) {
            continue;
        }
        for (int32_t j = 0; j < list.GetNumKeys(); ++j) {
            auto* key = static_cast<QVRotationKeyframe*>(list.GetKeyframe(j));
            key->rotation =
                j == 0 ? key->second
                       : static_cast<QVRotationKeyframe*>(list.GetKeyframe(j - 1))->rotation *
                             key->second;
        }
        list.built = true;
    }
}

void QVEntity::Animate(float time) {
    if (SegmentRecords() == 0) {
        QV.LogMessage(QV_LOG_ERROR, "Animate: entity \"%s\" has no segment records", name.c_str());
        return;
    }
    for (int32_t i = 0; i < SegmentRecords(); ++i) {
        const QVSegment& segment = *object->segments[static_cast<size_t>(i)];
        QVTransformation& t = segmentTransforms[i];
        const QVKeyframeSet& keys = segment.keyframes;
        const float s = SampleTime(segment, time);
        int32_t k0 = 0;
        int32_t k1 = 0;
        if (keys.rotations->GetNumKeys() > 0) {
            KeysAround(*keys.rotations, s, &t.rotationKeyHint, &k0, &k1);
            QVQuaternion q;
            keys.rotations->Interpolate(s, k0, k1, &q);
            t.rotationMatrix = QuaternionMatrix(q);
        }
        if (keys.positions->GetNumKeys() > 0) {
            KeysAround(*keys.positions, s, &t.positionKeyHint, &k0, &k1);
            D3DXVECTOR3 p;
            keys.positions->Interpolate(s, k0, k1, &p);
            t.position = p - segment.pivot;
            segmentFlags[i] |= QV_SEGMENT_CHANGED;
        }
        if (keys.scales->GetNumKeys() > 0) {
            KeysAround(*keys.scales, s, &t.scaleKeyHint, &k0, &k1);
            keys.scales->Interpolate(s, k0, k1, &t.scale);
            segmentFlags[i] |= QV_SEGMENT_CHANGED;
        }
    }
}

} // namespace Quorvane
