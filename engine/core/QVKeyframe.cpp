/*
 * Finds the two keys around a frame and blends their values. A caller first asks
 * GetInterpolateKeys for the pair of indices, keeping the hint between calls, then passes the pair
 * to the Interpolate of the matching track. Parameter turns the frame into a position s within the
 * segment; rotations hand s to Slerp, while the other tracks run Spline once per component. Spline
 * keeps its last Hermite weights in the list object, so those Interpolate methods change the track
 * even though they only read its keys.
 */
#include "engine/core/QVKeyframe.h"

#include <algorithm>

namespace Quorvane {

QVKeyframeList::QVKeyframeList() {
    keys_.reserve(1);
}

// Relies on the last key having the highest frame; an empty track gives 0.
int32_t QVKeyframeList::GetMaxFrame() const {
    return keyCount_ > 0 ? Key(keyCount_ - 1).frame : 0;
}

// Needs at least one key, since Key(hint) is read at once. A frame before the first key gives 0
// and one past the end gives the last index. For keys at 0, 10, 20 and 30 and frame 25 with hint
// 0, mid = 2 moves lo to 2, then mid = 3 lies above the frame and 2 is returned.
int32_t QVKeyframeList::FindKey(int32_t frame, int32_t hint) const {
    // A hint kept from a longer track starts the search from the first key.
    if (hint < 0 || hint >= keyCount_) {
        hint = 0;
    }
    int32_t lo = hint;
    if (frame < Key(hint).frame) {
        // During steady playback the frame mostly stays in the hinted segment, which is answered
        // here without a search.
        lo = 0;
    } else if (hint < keyCount_ - 1 && frame < Key(hint + 1).frame) {
        return hint;
    }
    // hi is one past the last candidate, so it may equal keyCount_; Key(hi) is never read, because
    // mid stays below hi.
    int32_t hi = keyCount_;
    for (;;) {
        int32_t mid = (lo + hi) / 2;
        if (frame >= Key(mid).frame) {
            lo = mid;
            // On an exact hit mid stays equal to lo, and the test below ends the search at once;
            // otherwise mid = hi keeps the upper bound unchanged.
            if (Key(mid).frame < frame) {
                mid = hi;
            }
        }
        if (mid - lo <= 1) {
            return lo;
        }
        hi = mid;
    }
}

// With no key or one key both indices are 0 and the hint is left alone, so an empty track never
// reaches FindKey. On the last key next equals key, which Parameter turns into 0.
void QVKeyframeList::GetInterpolateKeys(int32_t frame, int32_t* hint, int32_t* key,
                                        int32_t* next) const {
    if (keyCount_ <= 1) {
        *key = 0;
        *next = 0;
        return;
    }
    *key = FindKey(frame, *hint);
    *next = std::min(*key + 1, keyCount_ - 1);
    *hint = *key;
}

// Weights for the start value, end value, outgoing tangent and incoming tangent. At s = 0 they are
// 1, 0, 0, 0, and at s = 0.5 they are 0.5, 0.5, 0.125, -0.125.
void QVKeyframeList::Hermite(float s, float* h1, float* h2, float* h3, float* h4) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    *h1 = 1.0f - (3.0f * s2 - 2.0f * s3);
    *h2 = 3.0f * s2 - 2.0f * s3;
    *h3 = s3 - 2.0f * s2 + s;
    *h4 = s3 - s2;
    // Spline compares its s with this and recalculates only on a difference, so the x, y and z of
    // one position share one evaluation.
    hermiteParameter_ = s;
}

// Takes ownership of the key and appends it without sorting; FindKey's search depends on the
// caller adding keys by rising frame.
QVKeyframe* QVKeyframeList::Add(QVKeyframe* key) {
    keys_.push_back(key);
    keyCount_ = static_cast<int32_t>(keys_.size());
    return key;
}

float QVKeyframeList::Parameter(float frame, int32_t key, int32_t next) const {
    const int32_t from = Key(key).frame;
    const int32_t to = Key(next).frame;
    // Avoids a division by zero when both indices name the same key or two keys share a frame.
    if (from == to) {
        return 0.0f;
    }
    return (frame - static_cast<float>(from)) / static_cast<float>(to - from);
}

template <typename Value>
float QVKeyframeList::Spline(float s, int32_t key, int32_t next, Value value) {
    const float p1 = value(Key(key));
    const float p2 = value(Key(next));
    // The flag of the key at the end of the segment decides, not that of the key at its start.
    if (Key(next).flags & QV_KEY_LINEAR) {
        return p1 + (p2 - p1) * s;
    }
    if (s != hermiteParameter_) {
        Hermite(s, &h_[0], &h_[1], &h_[2], &h_[3]);
    }
    const QVKeyframe& k = Key(key);
    // a weights the slope before the key and b the slope after it; with tension, continuity and
    // bias at 0 both are 1.
    const float a = (1 + k.continuity) * (1 - k.tension) * (1 + k.bias);
    const float b = (1 - k.continuity) * (1 - k.tension) * (1 - k.bias);
    const auto span = static_cast<float>(Key(next).frame - k.frame);
    float outgoing = ((a + b) / 2) * (p2 - p1);
    if (key > 0) {
        const float p0 = value(Key(key - 1));
        // Scaling by the segment's share of the two spans evens out unequal key spacing. For
        // values 0, 4, 6 at frames 0, 10, 20 and neutral settings, the tangent at the middle key
        // is (4 + 2) * 10 / 20 = 3.
        outgoing = (a * (p1 - p0) + b * (p2 - p1)) * span /
                   static_cast<float>(Key(next).frame - Key(key - 1).frame);
    }
    const QVKeyframe& n = Key(next);
    const float e = (1 + n.continuity) * (1 - n.tension) * (1 - n.bias);
    const float f = (1 - n.continuity) * (1 - n.tension) * (1 + n.bias);
    float incoming = ((e + f) / 2) * (p2 - p1);
    // The last key has no following slope, so it keeps the one-sided tangent above, just as the
    // first key does for its outgoing one.
    if (next < keyCount_ - 1) {
        const float p3 = value(Key(next + 1));
        incoming = (e * (p3 - p2) + f * (p2 - p1)) * span /
                   static_cast<float>(Key(next + 1).frame - k.frame);
    }
    return h_[0] * p1 + h_[1] * p2 + h_[2] * outgoing + h_[3] * incoming;
}

QVRotationKeyframe* QVRotationKeyframeList::AddKey() {
    return static_cast<QVRotationKeyframe*>(Add(new QVRotationKeyframe));
}

// Tension, continuity, bias and the linear flag play no part here, and no Hermite weights are
// cached, which is why this method can be const.
void QVRotationKeyframeList::Interpolate(float frame, int32_t key, int32_t next,
                                         QVQuaternion* out) const {
    const auto& from = static_cast<const QVRotationKeyframe&>(Key(key));
    const auto& to = static_cast<const QVRotationKeyframe&>(Key(next));
    from.rotation.Slerp(out, &to.rotation, Parameter(frame, key, next), 0);
}

QVPositionKeyframe* QVPositionKeyframeList::AddKey() {
    return static_cast<QVPositionKeyframe*>(Add(new QVPositionKeyframe));
}

void QVPositionKeyframeList::Interpolate(float frame, int32_t key, int32_t next, D3DXVECTOR3* out) {
    const auto at = [](const QVKeyframe& k) -> const D3DXVECTOR3& {
        return static_cast<const QVPositionKeyframe&>(k).position;
    };
    // A single key is returned whatever indices were passed; an empty track must be kept out by
    // the caller.
    if (GetNumKeys() == 1) {
        *out = at(Key(0));
        return;
    }
    const float s = Parameter(frame, key, next);
    *out = D3DXVECTOR3(Spline(s, key, next, [&](const QVKeyframe& k) { return at(k).x; }),
                       Spline(s, key, next, [&](const QVKeyframe& k) { return at(k).y; }),
                       Spline(s, key, next, [&](const QVKeyframe& k) { return at(k).z; }));
}

QVScaleKeyframe* QVScaleKeyframeList::AddKey() {
    return static_cast<QVScaleKeyframe*>(Add(new QVScaleKeyframe));
}

void QVScaleKeyframeList::Interpolate(float frame, int32_t key, int32_t next, D3DXVECTOR3* out) {
    const auto at = [](const QVKeyframe& k) -> const D3DXVECTOR3& {
        return static_cast<const QVScaleKeyframe&>(k).scale;
    };
    if (GetNumKeys() == 1) {
        *out = at(Key(0));
        return;
    }
    const float s = Parameter(frame, key, next);
    *out = D3DXVECTOR3(Spline(s, key, next, [&](const QVKeyframe& k) { return at(k).x; }),
                       Spline(s, key, next, [&](const QVKeyframe& k) { return at(k).y; }),
                       Spline(s, key, next, [&](const QVKeyframe& k) { return at(k).z; }));
}

QVCameraKeyframe* QVCameraKeyframeList::AddKey() {
    return static_cast<QVCameraKeyframe*>(Add(new QVCameraKeyframe));
}

void QVCameraKeyframeList::Interpolate(QVCamera* /*camera*/, int32_t frame, int32_t key,
                                       int32_t next, D3DXVECTOR3* position, D3DXVECTOR3* target,
                                       float* firstValue, float* secondValue) {
    const auto cam = [](const QVKeyframe& k) -> const QVCameraKeyframe& {
        return static_cast<const QVCameraKeyframe&>(k);
    };
    // Both indices are forced to the only key; with s = 0 the spline then returns that key's
    // values for all eight components.
    if (GetNumKeys() == 1) {
        key = 0;
        next = 0;
    }
    const float s = GetNumKeys() == 1 ? 0.0f : Parameter(static_cast<float>(frame), key, next);
    const auto component = [&](auto read) { return Spline(s, key, next, read); };
    *position = D3DXVECTOR3(component([&](const QVKeyframe& k) { return cam(k).position.x; }),
                            component([&](const QVKeyframe& k) { return cam(k).position.y; }),
                            component([&](const QVKeyframe& k) { return cam(k).position.z; }));
    *target = D3DXVECTOR3(component([&](const QVKeyframe& k) { return cam(k).target.x; }),
                          component([&](const QVKeyframe& k) { return cam(k).target.y; }),
                          component([&](const QVKeyframe& k) { return cam(k).target.z; }));
    *firstValue = component([&](const QVKeyframe& k) { return cam(k).firstValue; });
    *secondValue = component([&](const QVKeyframe& k) { return cam(k).secondValue; });
}

QVKeyframeSet::QVKeyframeSet()
    : positions(nullptr), rotations(new QVRotationKeyframeList), scales(nullptr) {
    positions = new QVPositionKeyframeList;
    scales = new QVScaleKeyframeList;
}

// Deletes whatever the pointers hold at this moment, so code that replaces a list must deal with
// the one made by the constructor itself.
QVKeyframeSet::~QVKeyframeSet() {
    if (borrowed) {
        return;
    }
    delete positions;
    delete rotations;
    delete scales;
}

} // namespace Quorvane
