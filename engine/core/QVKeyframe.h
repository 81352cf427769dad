// Keyframe tracks: keys at whole frames, rotations interpolated spherically and
// positions, scales and camera values along a tension-continuity-bias spline
// (or a straight line into a key marked linear).
#pragma once

#include "engine/core/QVQuaternion.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane {

class QVCamera;

// Flag of a key: the segment that ends at it is a straight line.
constexpr uint16_t QV_KEY_LINEAR = 0x80;

struct QVKeyframe {
    int32_t values[2] = {0, 0};
    int32_t frame = 0;
    float bias = 0.0f;
    float continuity = 0.0f;
    uint16_t flags = 0;
    float tension = 0.0f;
};

struct QVRotationKeyframe : QVKeyframe {
    // The absolute rotation that is interpolated: composed from the relative
    // ones by the entity, or stored whole by files that keep absolutes.
    QVQuaternion rotation;
    // The rotation relative to the key before, as model files and the
    // foreign readers give it.
    QVQuaternion second;
};

struct QVPositionKeyframe : QVKeyframe {
    float unused[16] = {};
    D3DXVECTOR3 position;
};

struct QVScaleKeyframe : QVKeyframe {
    D3DXVECTOR3 scale;
};

struct QVCameraKeyframe : QVKeyframe {
    float firstValue = 0.0f;
    D3DXVECTOR3 position;
    D3DXVECTOR3 target;
    float secondValue = 0.0f;
};

// One track; owns its keys, which are added in frame order.
class QVKeyframeList {
public:
    QVKeyframeList();
    QVKeyframeList(const QVKeyframeList&) = delete;
    QVKeyframeList& operator=(const QVKeyframeList&) = delete;
    ~QVKeyframeList() = default;

    int32_t GetNumKeys() const { return keyCount_; }
    int32_t GetMaxFrame() const;
    // The last key whose frame is at most `frame`, searched from `hint`.
    int32_t FindKey(int32_t frame, int32_t hint) const;
    void GetInterpolateKeys(int32_t frame, int32_t* hint, int32_t* key, int32_t* next) const;
    void Hermite(float s, float* h1, float* h2, float* h3, float* h4);
    // The key at that position; the index must be below GetNumKeys.
    QVKeyframe* GetKeyframe(int32_t index) const { return keys_[static_cast<size_t>(index)]; }

protected:
    QVKeyframe* Add(QVKeyframe* key);
    // Deletes the keys as the kind the derived track made them.
    template <typename Key> void DeleteKeys() {
        for (QVKeyframe* key : keys_) {
            delete static_cast<Key*>(key);
        }
        keys_.clear();
        keyCount_ = 0;
    }
    const QVKeyframe& Key(int32_t i) const { return *keys_[static_cast<size_t>(i)]; }
    float Parameter(float frame, int32_t key, int32_t next) const;
    // One component of a spline segment: `value` reads the component of a key.
    template <typename Value> float Spline(float s, int32_t key, int32_t next, Value value);

private:
    std::vector<QVKeyframe*> keys_;
    int32_t keyCount_ = 0;
    float h_[4] = {};
    float hermiteParameter_ = -1.0f;
};

class QVRotationKeyframeList : public QVKeyframeList {
public:
    ~QVRotationKeyframeList() { DeleteKeys<QVRotationKeyframe>(); }
    QVRotationKeyframe* AddKey();
    void Interpolate(float frame, int32_t key, int32_t next, QVQuaternion* out) const;

    // Set once the absolute rotations have been composed from the relative
    // ones, so that objects shared by several entities compose them once.
    bool built = false;
};

class QVPositionKeyframeList : public QVKeyframeList {
public:
    ~QVPositionKeyframeList() { DeleteKeys<QVPositionKeyframe>(); }
    QVPositionKeyframe* AddKey();
    void Interpolate(float frame, int32_t key, int32_t next, D3DXVECTOR3* out);
};

class QVScaleKeyframeList : public QVKeyframeList {
public:
    ~QVScaleKeyframeList() { DeleteKeys<QVScaleKeyframe>(); }
    QVScaleKeyframe* AddKey();
    void Interpolate(float frame, int32_t key, int32_t next, D3DXVECTOR3* out);
};

class QVCameraKeyframeList : public QVKeyframeList {
public:
    ~QVCameraKeyframeList() { DeleteKeys<QVCameraKeyframe>(); }
    QVCameraKeyframe* AddKey();
    void Interpolate(QVCamera* camera, int32_t frame, int32_t key, int32_t next,
                     D3DXVECTOR3* position, D3DXVECTOR3* target, float* firstValue,
                     float* secondValue);
};

// The rotation, position and scale tracks of one animated segment.
class QVKeyframeSet {
public:
    QVKeyframeSet();
    QVKeyframeSet(const QVKeyframeSet&) = delete;
    QVKeyframeSet& operator=(const QVKeyframeSet&) = delete;
    ~QVKeyframeSet();

    QVPositionKeyframeList* positions;
    QVRotationKeyframeList* rotations;
    QVScaleKeyframeList* scales;
    // Set while the three lists belong to someone else (a character's
    // keyframe sets bound to a segment): the set then leaves them alone.
    bool borrowed = false;
};

} // namespace Quorvane
