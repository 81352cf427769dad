// The keyframer chunks of a 3D Studio file: object nodes with their
// hierarchy, pivots and tracks, and the camera's tracks.
#include "engine/core/QVEngine.h"
#include "engine/scene/QV3DSFileReader.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Quorvane {

namespace {

// Used twice: L3DS_parse_kfdata wants it as the section's first child, and the route table then
// hands that same child to L3DS_parse_kfhdr.
constexpr uint16_t kHeaderChunk = 0xB00A;
// Parent number of a node without a parent. It is compared before the cast to int16_t, which would
// turn it into -1, the level that light segments carry.
constexpr uint16_t kNoParent = 0xFFFF;
// Frame and flag word of a key header.
constexpr int32_t kKeyHeader = 6;

bool IsDummy(const std::string& name) {
    return name == "___dummy" || name == "___DUMMY";
}

} // namespace

void QV3DSFileReader::L3DS_parse_kfdata(const QV_3DSCHUNKHEADER& chunk) {
    // Peeks at the first child without moving the cursor, so Walk still meets it. Six bytes are a
    // chunk's id and length; testing for them first keeps both index reads inside the chunk. The
    // id is little-endian: bytes 0A B0 give 0xB00A.
    if (chunk.end - position_ < 6 ||
        (data_[position_] | data_[position_ + 1] << 8) != kHeaderChunk) {
        Refuse("a keyframer section without its header first");
        return;
    }
    static constexpr Route kRoutes[] = {{kHeaderChunk, &QV3DSFileReader::L3DS_parse_kfhdr},
                                        {0xB002, &QV3DSFileReader::L3DS_parse_obj_node},
                                        {0xB003, &QV3DSFileReader::L3DS_parse_cam_node},
                                        {0xB004, &QV3DSFileReader::L3DS_parse_camtarget_node}};
    Walk(chunk, kRoutes);
    // If the last node's segment stayed current, a reflection map read afterwards would mark it as
    // reflective.
    segment = nullptr;
}

// The values are read and dropped; lastFrame is gathered from the keys themselves in
// L3DS_parse_key_hdr.
void QV3DSFileReader::L3DS_parse_kfhdr(const QV_3DSCHUNKHEADER&) {
    read_word();
    read_string();
    read_dword();
}

void QV3DSFileReader::L3DS_parse_obj_node(const QV_3DSCHUNKHEADER& chunk) {
    // Without this reset a node lacking a header chunk would add its pivot and tracks to the
    // previous node's segment. The id child has to precede the header child, which copies
    // nodeNumber into the segment's level.
    nodeNumber = -1;
    segment = nullptr;
    static constexpr Route kRoutes[] = {{0xB030, &QV3DSFileReader::L3DS_parse_node_id},
                                        {0xB010, &QV3DSFileReader::L3DS_parse_node_hdr},
                                        {0xB011, &QV3DSFileReader::L3DS_parse_instance},
                                        {0xB013, &QV3DSFileReader::L3DS_parse_pivot},
                                        {0xB020, &QV3DSFileReader::L3DS_parse_pos_track},
                                        {0xB021, &QV3DSFileReader::L3DS_parse_rot_track},
                                        {0xB022, &QV3DSFileReader::L3DS_parse_scl_track}};
    Walk(chunk, kRoutes);
}

void QV3DSFileReader::L3DS_parse_node_id(const QV_3DSCHUNKHEADER&) {
    // Sign-extended, as the parent number is in L3DS_parse_node_hdr, so the two compare equal:
    // 0x8001 becomes -32767 in both.
    nodeNumber = read_word();
}

void QV3DSFileReader::L3DS_parse_instance(const QV_3DSCHUNKHEADER&) {
    read_name();
}

void QV3DSFileReader::L3DS_parse_node_hdr(const QV_3DSCHUNKHEADER&) {
    const std::string name = read_name();
    read_word();
    read_word();
    const uint16_t parentNumber = read_uword();
    if (Refused()) {
        return;
    }
    // A dummy gets a new segment with a single vertex for each node; any other name has to belong
    // to a segment the object already holds.
    if (IsDummy(name)) {
        segment = object->AddSegment(name);
        segment->vertices = AllocArray<QV_VERTEX>(1);
        segment->vertexData = AllocArray<QV_VERTEX_DATA>(1);
        if (!segment->vertices || !segment->vertexData) {
            Refuse("no memory for a dummy's vertex");
            return;
        }
        segment->vertexCount = 1;
        segment->vertices[0].data = segment->vertexData;
        ++meshCount;
    } else {
        segment = object->FindSegment(name);
    }
    // With no segment the rest of the node has no effect, because the pivot and track handlers
    // test for it.
    if (!segment) {
        return;
    }
    segment->level = nodeNumber;
    if (parentNumber != kNoParent) {
        Link(segment, L3DS_FindLevel(static_cast<int16_t>(parentNumber)));
    }
}

// Levels are assigned as nodes are read, so a parent's node has to come before its children to be
// found by number. A number that matches nothing yields the object's first segment instead of
// null, which lets Link use the parent's name unchecked.
QVSegment* QV3DSFileReader::L3DS_FindLevel(int32_t level) const {
    for (const auto& s : object->segments) {
        if (s->level == level) {
            return s.get();
        }
    }
    return object->segments.front().get();
}

void QV3DSFileReader::Link(QVSegment* child, QVSegment* parent) const {
    if (!foreign::LinkChild(child, parent)) {
        QV.LogMessage(QV_LOG_WARNING, "Load3DS: %s: node %s not linked under %s again",
                      fileName.c_str(), child->name.c_str(), parent->name.c_str());
    }
}

void QV3DSFileReader::L3DS_parse_pivot(const QV_3DSCHUNKHEADER&) {
    const float x = read_float();
    const float y = read_float();
    const float z = read_float();
    // A node without an id, or with a negative one, leaves the segment's pivot alone.
    if (segment && nodeNumber >= 0) {
        segment->pivot = Engine(x, y, z);
    }
}

// Skips ten bytes, then checks the count against the smallest possible key. Position keys need 6 +
// 12 = 18 bytes, so 100 remaining bytes allow 5 keys and a count of 6 is refused. The -1 makes the
// callers' loops run zero times.
int32_t QV3DSFileReader::L3DS_parse_track_hdr(int32_t valueBytes) {
    read_word();
    read_dword();
    read_dword();
    const int32_t count = read_dword();
    return Fits(count, kKeyHeader + valueBytes, "more keys than their track holds") ? count : -1;
}

void QV3DSFileReader::L3DS_parse_key_hdr(QVKeyframe* key) {
    key->frame = read_dword();
    lastFrame = std::max(lastFrame, key->frame);
    key->flags = read_uword();
    float values[5] = {};
    // Each of the five low flag bits announces one float, stored in bit order; absent ones stay 0.
    // Flags 0x0005 bring two floats: the first becomes the tension, the second the bias, and the
    // continuity is 0.
    for (int32_t bit = 0; bit < 5; ++bit) {
        if (key->flags & (1u << bit)) {
            values[bit] = read_float();
        }
    }
    key->tension = values[0];
    key->continuity = values[1];
    key->bias = values[2];
    // These two fields keep the floats' bit patterns, so they need a bit_cast back before use as
    // numbers.
    key->values[0] = std::bit_cast<int32_t>(values[3]);
    key->values[1] = std::bit_cast<int32_t>(values[4]);
}

void QV3DSFileReader::L3DS_parse_pos_track(const QV_3DSCHUNKHEADER&) {
    if (!segment) {
        return;
    }
    const int32_t count = L3DS_parse_track_hdr(12);
    // Keys are shifted by the parent's pivot as read so far, so the link and that pivot must
    // already be in place. With scale 1 and a parent pivot of (0, 5, 0), file position (1, 2, 3)
    // becomes (1, 3, 2) and then (1, 8, 2).
    const D3DXVECTOR3 offset = segment->parent ? segment->parent->pivot : D3DXVECTOR3();
    for (int32_t i = 0; i < count && !Refused(); ++i) {
        QVPositionKeyframe* key = segment->keyframes.positions->AddKey();
        L3DS_parse_key_hdr(key);
        // x and y are read in statements of their own because C++ leaves the order of argument
        // evaluation open; only the last read may sit inside the call.
        const float x = read_float();
        const float y = read_float();
        key->position = Engine(x, y, read_float()) + offset;
    }
}

void QV3DSFileReader::L3DS_parse_rot_track(const QV_3DSCHUNKHEADER&) {
    if (!segment) {
        return;
    }
    const int32_t count = L3DS_parse_track_hdr(16);
    for (int32_t i = 0; i < count && !Refused(); ++i) {
        QVRotationKeyframe* key = segment->keyframes.rotations->AddKey();
        L3DS_parse_key_hdr(key);
        // The angle comes before its axis. Swapping y and z mirrors the space, which reverses the
        // sense of rotation, hence the minus sign.
        const float half = -read_float() / 2.0f;
        const float x = read_float();
        const float y = read_float();
        const float z = read_float();
        const float s = std::sin(half);
        // The scalar part goes first, then the axis with y and z swapped. A quarter turn about the
        // file's z axis gives half = -0.785 and the quaternion (0.707, 0, -0.707, 0), a turn about
        // the engine's y axis.
        key->second = QVQuaternion(std::cos(half), s * x, s * z, s * y);
    }
}

void QV3DSFileReader::L3DS_parse_scl_track(const QV_3DSCHUNKHEADER&) {
    if (!segment) {
        return;
    }
    const int32_t count = L3DS_parse_track_hdr(12);
    for (int32_t i = 0; i < count && !Refused(); ++i) {
        QVScaleKeyframe* key = segment->keyframes.scales->AddKey();
        L3DS_parse_key_hdr(key);
        const float x = read_float();
        const float y = read_float();
        // Swaps y and z by hand, since Engine would also multiply by the file scale: (1, 2, 3)
        // becomes (1, 3, 2).
        key->scale = D3DXVECTOR3(x, read_float(), y);
    }
}

// The tracks go to the camera that L3DS_parse_camera made last; without one the node is skipped.
void QV3DSFileReader::L3DS_parse_cam_node(const QV_3DSCHUNKHEADER& chunk) {
    if (!camera) {
        return;
    }
    static constexpr Route kRoutes[] = {{0xB020, &QV3DSFileReader::L3DS_parse_camsrc_track},
                                        {0xB023, &QV3DSFileReader::L3DS_parse_camfov_track},
                                        {0xB024, &QV3DSFileReader::L3DS_parse_camroll_track}};
    Walk(chunk, kRoutes);
}

void QV3DSFileReader::L3DS_parse_camtarget_node(const QV_3DSCHUNKHEADER& chunk) {
    if (!camera) {
        return;
    }
    // The same track id as in a camera node, but here the positions are the points looked at, so
    // it has a different handler.
    static constexpr Route kRoutes[] = {{0xB020, &QV3DSFileReader::L3DS_parse_camdst_track}};
    Walk(chunk, kRoutes);
}

QVKeyframe* QV3DSFileReader::CameraKey(int32_t count, int32_t i) const {
    // Keys are matched by index, not by frame: after a source track of 3 keys, a target track of 3
    // fills in keys 0 to 2.
    QVCameraKeyframeList& keys = camera->keyframes;
    return count == keys.GetNumKeys() ? keys.GetKeyframe(i) : keys.AddKey();
}

void QV3DSFileReader::L3DS_parse_camsrc_track(const QV_3DSCHUNKHEADER&) {
    const int32_t count = L3DS_parse_track_hdr(12);
    for (int32_t i = 0; i < count && !Refused(); ++i) {
        QVCameraKeyframe* key = camera->keyframes.AddKey();
        L3DS_parse_key_hdr(key);
        const float x = read_float();
        const float y = read_float();
        key->position = Engine(x, y, read_float());
    }
}

void QV3DSFileReader::L3DS_parse_camdst_track(const QV_3DSCHUNKHEADER&) {
    const int32_t count = L3DS_parse_track_hdr(12);
    for (int32_t i = 0; i < count && !Refused(); ++i) {
        auto* key = static_cast<QVCameraKeyframe*>(CameraKey(count, i));
        // On a reused key this header replaces the frame, flags and spline values that the earlier
        // track wrote.
        L3DS_parse_key_hdr(key);
        const float x = read_float();
        const float y = read_float();
        key->target = Engine(x, y, read_float());
    }
}

void QV3DSFileReader::L3DS_parse_camfov_track(const QV_3DSCHUNKHEADER&) {
    const int32_t count = L3DS_parse_track_hdr(4);
    for (int32_t i = 0; i < count && !Refused(); ++i) {
        auto* key = static_cast<QVCameraKeyframe*>(CameraKey(count, i));
        L3DS_parse_key_hdr(key);
        // Degrees to radians: 45 becomes about 0.785.
        key->firstValue = read_float() * scene::kPi / 180.0f;
    }
}

void QV3DSFileReader::L3DS_parse_camroll_track(const QV_3DSCHUNKHEADER&) {
    const int32_t count = L3DS_parse_track_hdr(4);
    for (int32_t i = 0; i < count && !Refused(); ++i) {
        auto* key = static_cast<QVCameraKeyframe*>(CameraKey(count, i));
        L3DS_parse_key_hdr(key);
        key->secondValue = read_float();
    }
}

} // namespace Quorvane
