// The motions of a LightWave scene: object keys with their rotations made
// relative to the key before, the rest of an object's section, and the
// camera's keys.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVLWSFileReader.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <cmath>
#include <cstdio>

namespace Quorvane {

namespace {

constexpr float kCameraFieldOfView = 1.0471667f;

// The second line of a key: frame, linear flag, tension, continuity, bias.
void ReadSpline(const std::string& line, QVKeyframe* key) {
    int frame = 0;
    int linear = 0;
    std::sscanf(line.c_str(), "%i %i %f %f %f", &frame, &linear, &key->tension, &key->continuity,
                &key->bias);
    key->frame = frame;
    key->flags = linear != 0 ? QV_KEY_LINEAR : 0;
}

void CopySpline(const QVKeyframe& from, QVKeyframe* to) {
    to->frame = from.frame;
    to->flags = from.flags;
    to->tension = from.tension;
    to->continuity = from.continuity;
    to->bias = from.bias;
}

D3DXVECTOR3 Transformed(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &v, &m);
    return {out.x, out.y, out.z};
}

// Builds a half-angle quaternion, cosine first, for a turn of minus radians. The axis must have
// unit length, or the quaternion will not. For half a turn the cosine is 0 and the sine -1, so the
// vector part is the negated axis.
QVQuaternion About(float radians, const D3DXVECTOR3& axis) {
    const float s = std::sin(-radians / 2.0f);
    return {std::cos(-radians / 2.0f), s * axis.x, s * axis.y, s * axis.z};
}

bool Begins(const std::string& line, const char* keyword) {
    return line.starts_with(keyword);
}

int32_t Value(const std::string& line) {
    char word[QVLWSFileReader::kLineLength + 1];
    int value = 0;
    std::sscanf(line.c_str(), "%126s %i", word, &value);
    return value;
}

} // namespace

// Takes whichever form follows the keyword: channels when the next line announces them, otherwise
// a count of two-line keys. When Seek finds no motion, the segment is left as it was.
void QVLWSFileReader::ParseMotion(QVSegment* segment) {
    std::string line;
    if (!Seek("ObjectMotion", &line)) {
        return;
    }
    // RotationKey carries these from key to key, so each motion has to start from zero angles and
    // unturned axes. The first key is thereby relative to no rotation at all.
    previous[0] = previous[1] = previous[2] = 0.0f;
    axisX = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    axisZ = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    // NextLine moves past the line it tests, so the place is kept for KeyCount to read that same
    // line when it is no channel header.
    const int32_t before = position_;
    if (NextLine(&line) && Begins(line, "NumChannels")) {
        std::vector<LWSChannel> channels;
        if (ReadChannels(line, &channels)) {
            ApplyChannels(segment, channels);
            SetFirstPositionMatrix(segment);
        }
        return;
    }
    position_ = before;
    const int32_t count = KeyCount();
    std::string first;
    std::string second;
    for (int32_t i = 0; i < count && KeyLines(&first, &second); ++i) {
        // Position is in 0 to 2, heading, pitch and bank in 3 to 5, size in 6 to 8. Values missing
        // from the line stay 0.
        float v[9] = {};
        std::sscanf(first.c_str(), "%f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &v[6], &v[7], &v[8]);
        QVRotationKeyframe* rotation = RotationKey(segment, v[3], v[4], v[5]);
        QVPositionKeyframe* position = segment->keyframes.positions->AddKey();
        QVScaleKeyframe* size = segment->keyframes.scales->AddKey();
        ReadSpline(second, rotation);
        CopySpline(*rotation, position);
        CopySpline(*rotation, size);
        // The reader's scale converts lengths, so it applies to the position but not to the size
        // factors below.
        position->position = D3DXVECTOR3(v[0], v[1], v[2]) * scale;
        size->scale = D3DXVECTOR3(v[6], v[7], v[8]);
    }
    SetFirstPositionMatrix(segment);
}

void QVLWSFileReader::SetFirstPositionMatrix(QVSegment* segment) {
    if (segment->keyframes.positions->GetNumKeys() > 0) {
        segment->matrix = scene::Translation(FirstPosition(segment));
    }
}

// Needs at least one position key; the callers here check the count first.
D3DXVECTOR3 QVLWSFileReader::FirstPosition(const QVSegment* segment) {
    return static_cast<QVPositionKeyframe*>(segment->keyframes.positions->GetKeyframe(0))->position;
}

// The key holds the turn since the key before, not an absolute orientation: headings of 10, 30 and
// 45 degrees give turns of 10, 20 and 15. It builds on previous, axisX and axisZ as the last call
// left them, so keys must come in file order.
QVRotationKeyframe* QVLWSFileReader::RotationKey(QVSegment* segment, float heading, float pitch,
                                                 float bank) {
    const float h = scene::Radians(heading - previous[0]);
    const float p = scene::Radians(pitch - previous[1]);
    const float b = scene::Radians(bank - previous[2]);
    const QVQuaternion qH = About(h, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    const D3DXMATRIX yaw = matrix::RotationYawPitchRoll(h, 0.0f, 0.0f);
    // The heading turns both axes first, because qP is built on the already turned axisX.
    axisX = Transformed(axisX, yaw);
    axisZ = Transformed(axisZ, yaw);
    const QVQuaternion qP = About(p, axisX);
    axisZ = Transformed(axisZ, matrix::RotationYawPitchRoll(0.0f, p, 0.0f));
    const QVQuaternion qB = About(b, axisZ);
    QVRotationKeyframe* key = segment->keyframes.rotations->AddKey();
    key->second = qB * (qP * qH);
    // The absolute angles are kept, not the differences, because the next key subtracts them.
    previous[0] = heading;
    previous[1] = pitch;
    previous[2] = bank;
    return key;
}

// ShadowOptions is consumed as the section's last line, but a line that opens another item is
// given back so that the next read meets it again. The pivot step uses the position keys, so the
// motion has to be parsed first.
void QVLWSFileReader::ParseSectionRest(QVSegment* segment, int32_t k) {
    std::string line;
    for (int32_t before = position_; NextLine(&line); before = position_) {
        if (Begins(line, "ShadowOptions")) {
            return;
        }
        if (Begins(line, "LoadObject") || Begins(line, "AddNullObject") ||
            Begins(line, "ShowCamera")) {
            position_ = before;
            return;
        }
        if (Begins(line, "PivotPoint")) {
            char word[kLineLength + 1];
            D3DXVECTOR3 pivot(0.0f, 0.0f, 0.0f);
            std::sscanf(line.c_str(), "%126s %f %f %f", word, &pivot.x, &pivot.y, &pivot.z);
            segment->pivot = pivot * scale;
            const bool keyed = segment->keyframes.positions->GetNumKeys() > 0;
            const D3DXVECTOR3 start = keyed ? FirstPosition(segment) : D3DXVECTOR3(0, 0, 0);
            // Replaces the matrix made from the first key. A start of 10 and a pivot of 2 along x,
            // both already scaled, place the segment at 8.
            segment->matrix = scene::Translation(start - segment->pivot);
        } else if (Begins(line, "ParentObject")) {
            // The file counts objects from 1, so 3 becomes 2 and 0 becomes -1. The entry for k
            // must already exist.
            parents[static_cast<size_t>(k)] = Value(line) - 1;
        } else if (Begins(line, "EndBehavior") && Value(line) == 2) {
            segment->flags |= QV_SEGMENT_LOOPING;
        }
    }
}

void QVLWSFileReader::ParseCameraKeys(QVCamera* camera) {
    const int32_t count = KeyCount();
    std::string first;
    std::string second;
    for (int32_t i = 0; i < count && KeyLines(&first, &second); ++i) {
        QVCameraKeyframe* key = camera->keyframes.AddKey();
        std::sscanf(first.c_str(), "%f %f %f", &key->position.x, &key->position.y,
                    &key->position.z);
        key->position *= scale;
        key->target = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        key->firstValue = kCameraFieldOfView;
        key->secondValue = 0.0f;
        ReadSpline(second, key);
    }
}

void QVLWSFileReader::ParseCameraChannels(QVCamera* camera, const std::string& countLine) {
    std::vector<LWSChannel> channels;
    if (!ReadChannels(countLine, &channels)) {
        return;
    }
    // Each call makes one camera key, which is linear when the envelope key passed as from has the
    // linear shape.
    KeyChannels(channels, 0, [&](int32_t frame, const float* v, const LWSEnvelopeKey& from) {
        QVCameraKeyframe* key = camera->keyframes.AddKey();
        key->position = D3DXVECTOR3(v[0], v[1], v[2]) * scale;
        key->firstValue = kCameraFieldOfView;
        key->frame = frame;
        key->flags = from.shape == kEnvelopeLinearShape ? QV_KEY_LINEAR : 0;
    });
}

void QVLWSFileReader::ParseCamera() {
    auto* camera = static_cast<QVCamera*>(QV.CreateResource("camera", QV_RESOURCE_CAMERA));
    if (!camera) {
        Refuse("no camera could be made");
        return;
    }
    camera->SetMode(QV_CAMERA_TARGET);
    std::string line;
    if (Seek("CameraMotion", &line)) {
        // Kept so that ParseCameraKeys can read the line again when it is not NumChannels.
        const int32_t afterMotion = position_;
        if (NextLine(&line) && Begins(line, "NumChannels")) {
            ParseCameraChannels(camera, line);
        } else {
            position_ = afterMotion;
            ParseCameraKeys(camera);
        }
    }
    for (int32_t before = position_; NextLine(&line); before = position_) {
        if (Begins(line, "LoadObject") || Begins(line, "AddNullObject")) {
            position_ = before;
            return;
        }
        if (Begins(line, "EndBehavior") && Value(line) == 2) {
            camera->loop |= 1;
        } else if (Begins(line, "TargetObject")) {
            // Counted from 1 in the file, so 3 is stored as 2. The scan ends here and later camera
            // lines stay unread.
            camera->targetObject = Value(line) - 1;
            camera->loop |= 1;
            return;
        }
    }
}

} // namespace Quorvane
