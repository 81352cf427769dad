// The binary animation files of character layers: ANM and ANB keyframe sets,
// MRP and MR2 morph frames. Every count is checked against the bytes that
// remain; a file that does not add up is refused whole with its message.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterBinary.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cctype>

namespace Quorvane {
namespace {

// Reads keyframe and morph files into a layer's motion data and ties the result to animated
// objects and Direct3D buffers. Each loader builds its result in a local and moves it into the
// motion data only after the whole file has parsed. InitializeKeyframes lends keyframe tracks to
// an entity's object by pointer, without copying keys, so the sets must live as long as the object
// uses them. ConvertMRPToD3D gives each morph frame a vertex buffer of its own, and
// ReleaseMorphFrames hands those back and restores the mesh's buffer.
constexpr const char* kIncorrectMotion = "Incorrect Motion data file";

// Sizes of the records, for the count checks.
constexpr int64_t kSetHeader = 25 + 4 + 4;
// A track without keys still holds its three 4-byte counts (rotation, position, scale), so no
// track is shorter than this.
constexpr int64_t kTrackCounts = 12;
// Frame 4, flags 2 and five floats 20 bytes: 26 in all.
constexpr int64_t kKeyHeader = 26;
// Three 16-bit coordinates and three 8-bit normal parts: 6 + 3 = 9 bytes.
constexpr int64_t kMorphVertex = 9;

// The two ease values are read only to step over their 8 bytes and are then dropped. The flags go
// through an unsigned 16-bit cast so that a set top bit does not turn into a sign, and they are
// stored only once all seven reads have succeeded.
bool ReadKeyHeader(QVBinaryReader& in, QVKeyframe* key) {
    int16_t flags = 0;
    float ease[2] = {};
    return in.I32(&key->frame) && in.I16(&flags) && in.F32(&key->tension) &&
           in.F32(&key->continuity) && in.F32(&key->bias) && in.F32(&ease[0]) && in.F32(&ease[1]) &&
           (key->flags = static_cast<uint16_t>(flags), true);
}

bool ReadVector(QVBinaryReader& in, D3DXVECTOR3* v) {
    return in.F32(&v->x) && in.F32(&v->y) && in.F32(&v->z);
}

// A file quaternion (x, y, z, w).
bool ReadQuaternion(QVBinaryReader& in, QVQuaternion* q) {
    return in.F32(&q->x) && in.F32(&q->y) && in.F32(&q->z) && in.F32(&q->w);
}

// One track: rotation, position and scale keys, long (ANM) or compact (ANB).
bool ReadTrack(QVBinaryReader& in, QVKeyframeSet* track, bool compact) {
    int32_t count = 0;
    // The size passed is that of the smallest possible key: 4 + 16 = 20 bytes for a compact
    // rotation, 26 + 16 = 42 for a long one.
    if (!in.Count(&count, compact ? 20 : kKeyHeader + 16)) {
        return false;
    }
    // Points at the key added last and is still read after the next AddKey, so adding a key must
    // not move the earlier ones.
    QVRotationKeyframe* previous = nullptr;
    for (int32_t k = 0; k < count; ++k) {
        QVRotationKeyframe* key = track->rotations->AddKey();
        const bool header = compact ? in.I32(&key->frame) : ReadKeyHeader(in, key);
        if (!header || !ReadQuaternion(in, compact ? &key->rotation : &key->second)) {
            return false;
        }
        if (!compact) {
            // Long files store each rotation relative to the key before it. The raw value stays in
            // second and the running product goes into rotation, so raw values a, b, c give a,
            // a*b, a*b*c. The order of the factors matters, since quaternion products do not
            // commute. Compact files carry the final rotation and skip this step.
            key->rotation = previous ? previous->rotation * key->second : key->second;
        }
        previous = key;
    }
    // Every key has its final rotation by now, so the list is marked as built.
    track->rotations->built = true;
    // Pass 0 reads positions and pass 1 scales. Both are three floats, so one loop serves them
    // with key sizes of 16 or 26 + 12 = 38 bytes. The order is that of the file and cannot be
    // swapped.
    for (int32_t list = 0; list < 2; ++list) {
        if (!in.Count(&count, compact ? 16 : kKeyHeader + 12)) {
            return false;
        }
        for (int32_t k = 0; k < count; ++k) {
            QVKeyframe* key = list == 0 ? static_cast<QVKeyframe*>(track->positions->AddKey())
                                        : track->scales->AddKey();
            D3DXVECTOR3* value = list == 0 ? &static_cast<QVPositionKeyframe*>(key)->position
                                           : &static_cast<QVScaleKeyframe*>(key)->scale;
            const bool header = compact ? in.I32(&key->frame) : ReadKeyHeader(in, key);
            if (!header || !ReadVector(in, value)) {
                return false;
            }
        }
    }
    return true;
}

// Any failed read returns null, and the unique pointers free whatever was built up to then. The
// caller therefore gets either every set the file announced or nothing.
std::unique_ptr<QV_CHARACTER_ANMMOVEMENTSET> ReadKeyframeSets(QVBinaryReader& in, bool compact) {
    auto movement = std::make_unique<QV_CHARACTER_ANMMOVEMENTSET>();
    int32_t count = 0;
    if (!in.Count(&count, kSetHeader)) {
        return nullptr;
    }
    for (int32_t s = 0; s < count; ++s) {
        auto set = std::make_unique<QV_CHARACTER_KEYFRAMESET>();
        if (!in.Name(&set->name) || !in.Count(&set->trackCount, kTrackCounts) ||
            !in.I32(&set->frameCount)) {
            return nullptr;
        }
        for (int32_t t = 0; t < set->trackCount; ++t) {
            set->tracks.push_back(std::make_unique<QVKeyframeSet>());
            if (!ReadTrack(in, set->tracks.back().get(), compact)) {
                return nullptr;
            }
        }
        movement->sets.push_back(std::move(set));
    }
    movement->setCount = count;
    return movement;
}

// One morph set: F frames of V vertices, V matching the mesh segment's.
bool ReadMorphSet(QVBinaryReader& in, QV_CHARACTER_MRPMOVEMENTSET* set, const QVSegment* segment) {
    // Without a segment to compare with, the file's own vertex count is accepted as long as it is
    // not negative.
    if (!in.I32(&set->frameCount) || !in.I32(&set->vertexCount) || set->frameCount < 0 ||
        set->vertexCount < 0 || (segment && set->vertexCount != segment->vertexCount)) {
        return false;
    }
    // Each frame holds its number and the vertices; checked by division so
    // that no product can overflow.
    const int64_t frameBytes = 4 + kMorphVertex * set->vertexCount;
    // With 100 vertices a frame takes 4 + 900 = 904 bytes. Ten frames with 9000 bytes left give
    // 9000 / 10 = 900, which is less, so the set is refused. Zero frames skip the division and
    // leave an empty set.
    if (set->frameCount > 0 && frameBytes > in.Remaining() / set->frameCount) {
        return false;
    }
    set->frames.resize(static_cast<size_t>(set->frameCount));
    for (QV_MORPH_FRAME& frame : set->frames) {
        // The results of the reads in this loop are not tested, because the size check above has
        // already made sure that the bytes for all frames are there.
        in.I32(&frame.number);
        frame.vertices.assign(static_cast<size_t>(set->vertexCount), QV_VERTEX{});
        for (QV_VERTEX& v : frame.vertices) {
            int16_t p[3] = {};
            int8_t n[3] = {};
            in.I16(&p[0]), in.I16(&p[1]), in.I16(&p[2]);
            in.I8(&n[0]), in.I8(&n[1]), in.I8(&n[2]);
            v.x = p[0], v.y = p[1], v.z = p[2];
            // The factor is 1/128: a byte of -128 becomes -1.0, 64 becomes 0.5 and 127 becomes
            // 0.9921875. Positions are taken over as whole numbers without scaling.
            v.nx = n[0] * 0.0078125f, v.ny = n[1] * 0.0078125f, v.nz = n[2] * 0.0078125f;
        }
    }
    return true;
}

} // namespace

void QVCharacter::LoadANMMotionData(QV_CHARACTER_MOTIONDATA* data, const std::string& fileName) {
    QVBinaryFile file(fileName);
    QVBinaryReader& in = file.reader;
    auto movement = in.Magic("ANM") ? ReadKeyframeSets(in, false) : nullptr;
    if (!movement) {
        Fail(kIncorrectMotion, fileName.c_str());
        return;
    }
    // The assignment destroys the set owned before, so movementSet has to be aimed at the new one
    // straight after it.
    data->ownMovementSet = std::move(movement);
    data->movementSet = data->ownMovementSet.get();
}

void QVCharacter::LoadANBMotionData(QV_CHARACTER_MOTIONDATA* data, const std::string& fileName) {
    QVBinaryFile file(fileName);
    // A file that cannot be opened leaves the data untouched and gives no message; only an opened
    // file with wrong contents reaches Fail.
    if (!file.opened) {
        return;
    }
    QVBinaryReader& in = file.reader;
    auto movement = in.Magic("ANB") ? ReadKeyframeSets(in, true) : nullptr;
    if (!movement) {
        Fail(kIncorrectMotion, fileName.c_str());
        return;
    }
    data->ownMovementSet = std::move(movement);
    data->movementSet = data->ownMovementSet.get();
}

void QVCharacter::LoadMRPMotionData(QV_CHARACTER_MOTIONDATA* data, const std::string& fileName,
                                    int32_t layer) {
    QVBinaryFile file(fileName);
    QVBinaryReader& in = file.reader;
    const QVObject* mesh = Layer(layer) ? Layer(layer)->mesh : nullptr;
    const bool single = in.Magic("MRP");
    int32_t count = 1;
    // An MRP file holds a single set and no count. Otherwise reading starts again from the
    // beginning to test for MR2, which stores a count. The 8 is the least a set can take: its
    // frame count and its vertex count.
    bool ok = single || (in.Rewind(), in.Magic("MR2") && in.Count(&count, 8));
    std::vector<QV_CHARACTER_MRPMOVEMENTSET> sets(ok ? static_cast<size_t>(count) : 0);
    for (int32_t s = 0; ok && s < count; ++s) {
        ok = ReadMorphSet(in, &sets[static_cast<size_t>(s)], mesh ? mesh->GetSegment(s) : nullptr);
    }
    if (!ok) {
        Fail(kIncorrectMotion, fileName.c_str());
        return;
    }
    // Sets past the mesh's segments have nothing to morph.
    if (mesh && sets.size() > static_cast<size_t>(mesh->GetNumSegments())) {
        // ConvertMRPToD3D uses the set number as an index into the mesh's segment buffers, so the
        // surplus must go before the count is stored and the conversion runs.
        sets.resize(static_cast<size_t>(mesh->GetNumSegments()));
    }
    data->morphSets = std::move(sets);
    data->morphSetCount = static_cast<int32_t>(data->morphSets.size());
    ConvertMRPToD3D(data, layer);
}

void QVCharacter::ConvertMRPToD3D(QV_CHARACTER_MOTIONDATA* data, int32_t layer) {
    const QVObject* mesh = Layer(layer) ? Layer(layer)->mesh : nullptr;
    if (!mesh || !mesh->segmentBuffers) {
        return;
    }
    const int32_t software =
        QV.capabilities.vertexShaderVersion < static_cast<int32_t>(D3DVS_VERSION(1, 0));
    for (int32_t s = 0; s < data->morphSetCount; ++s) {
        const QV_SEGMENTBUFFER& segment = mesh->segmentBuffers[s];
        // Only the buffer of a segment's first material is morphed.
        QVVertexBuffer* b = segment.count > 0 ? segment.materialBuffers[0].buffers : nullptr;
        QV_CHARACTER_MRPMOVEMENTSET& set = data->morphSets[static_cast<size_t>(s)];
        if (!b || !b->vertexBuffer || set.frames.empty()) {
            continue;
        }
        // ReleaseMorphFrames puts this pointer back into the material buffer.
        set.frames[0].meshBuffer = b->vertexBuffer;
        const auto bytes =
            static_cast<size_t>(b->vertexStride) * static_cast<size_t>(b->vertexCount);
        const auto* source = static_cast<const uint8_t*>(QV.LockVertexBuffer(b->vertexBuffer));
        for (QV_MORPH_FRAME& frame : set.frames) {
            frame.buffer = QV.MakeVertexBuffer(b->fvf, b->vertexStride, b->vertexCount, software);
            auto* target =
                frame.buffer ? static_cast<uint8_t*>(QV.LockVertexBuffer(frame.buffer)) : nullptr;
            if (!target) {
                continue;
            }
            if (source) {
                // Starting from a copy of the mesh's vertices gives every frame the fields that a
                // morph file lacks, such as texture coordinates. The mesh's buffer stays locked
                // through the whole loop for this.
                std::copy(source, source + bytes, target);
            }
            for (int32_t i = 0; b->sourceVertices && i < b->vertexCount; ++i) {
                // Maps a buffer vertex to a file vertex, and several may share one: with 0, 1, 2,
                // 2 the buffer vertices 2 and 3 both take file vertex 2. An index out of range
                // keeps the values copied from the mesh.
                const int32_t from = b->sourceVertices[i];
                if (from < 0 || from >= set.vertexCount) {
                    continue;
                }
                const QV_VERTEX& v = frame.vertices[static_cast<size_t>(from)];
                const float values[6] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
                // Overwrites the first 24 bytes of the vertex, so the format must begin with
                // position and then normal. With a stride of 32, vertex 3 is written at bytes 96
                // to 119.
                std::copy(
                    values, values + 6,
                    reinterpret_cast<float*>(target + static_cast<size_t>(i) *
                                                          static_cast<size_t>(b->vertexStride)));
            }
            QV.UnlockVertexBuffer(frame.buffer);
        }
        if (source) {
            QV.UnlockVertexBuffer(b->vertexBuffer);
        }
    }
}

void QVCharacter::ReleaseMorphFrames(QV_CHARACTER_MESHLAYER* layer) {
    QV_CHARACTER_MOTIONDATA& data = layer->motionData;
    const bool live = layer->mesh && layer->mesh->segmentBuffers;
    for (int32_t s = 0; s < static_cast<int32_t>(data.morphSets.size()); ++s) {
        auto& frames = data.morphSets[static_cast<size_t>(s)].frames;
        const QV_SEGMENTBUFFER* segment = live ? &layer->mesh->segmentBuffers[s] : nullptr;
        QVVertexBuffer* b =
            segment && segment->count > 0 ? segment->materialBuffers[0].buffers : nullptr;
        if (b && !frames.empty() && frames[0].meshBuffer) {
            // The mesh gets its own buffer back before the frame buffers are freed, and the second
            // stream is cleared with it, so that neither is left naming a buffer released below.
            b->vertexBuffer = frames[0].meshBuffer;
            b->secondStream = nullptr;
        }
        for (QV_MORPH_FRAME& frame : frames) {
            QV.FreeVertexBuffer(frame.buffer);
            frame.buffer = nullptr;
        }
    }
    data.morphSets.clear();
}

// Compares without regard to case and returns the first match; an empty name on either side
// matches nothing.
int32_t QVCharacter::FindKeyframeSet(const std::string& setName, int32_t layer) const {
    const QV_CHARACTER_MESHLAYER* l = Layer(layer);
    if (setName.empty() || !l || !l->motionData.movementSet) {
        return -1;
    }
    const std::string wanted = UpperCased(setName);
    const auto& sets = l->motionData.movementSet->sets;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!sets[i]->name.empty() && UpperCased(sets[i]->name) == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void QVCharacter::InitializeKeyframes(int32_t layer, QVEntity* entity, int32_t set) {
    QV_CHARACTER_MESHLAYER* l = Layer(layer);
    // The animated object is shared by all instances of the layer, so a set that is already bound
    // needs no second pass, whichever entity asks.
    if (!l || set == l->boundKeyframeSet) {
        return;
    }
    l->boundKeyframeSet = set;
    const QV_CHARACTER_ANMMOVEMENTSET* movement = l->motionData.movementSet;
    if (!movement || !entity || !entity->object || set >= movement->setCount) {
        return;
    }
    const QV_CHARACTER_KEYFRAMESET& keys = *movement->sets[static_cast<size_t>(std::max(set, 0))];
    QVObject* object = entity->object;
    object->animationLength = keys.frameCount;
    // With 12 tracks and 10 segments, 10 are bound. With fewer tracks than segments, the remaining
    // segments keep the keyframes they had.
    const int32_t tracks = std::min(keys.trackCount, object->GetNumSegments());
    for (int32_t i = 0; i < tracks; ++i) {
        QVKeyframeSet& target = object->segments[static_cast<size_t>(i)]->keyframes;
        const QVKeyframeSet& track = *keys.tracks[static_cast<size_t>(i)];
        // Lists the segment owns are deleted the first time it is bound. After that borrowed is
        // set, and the lists belong to the movement set and must not be deleted through the
        // segment.
        if (!target.borrowed) {
            delete target.positions;
            delete target.rotations;
            delete target.scales;
        }
        target.positions = track.positions;
        target.rotations = track.rotations;
        target.scales = track.scales;
        target.borrowed = true;
    }
}

int32_t QV_CHARACTER_MRPMOVEMENTSET::FindMorphFrame(int32_t frame) const {
    const int32_t c = static_cast<int32_t>(frames.size());
    if (c <= 1) {
        return 0;
    }
    int32_t i = 0;
    // Needs frame numbers in ascending order. With 0, 10, 20 and frame 15 the scan stops at index
    // 2 and the result is 1. Frame 30 also stops there, as the last index is never passed, and
    // frame 0 stops at 0, where the result is held at 0.
    while (frames[static_cast<size_t>(i)].number < frame && i + 1 < c) {
        ++i;
    }
    return std::max(i - 1, 0);
}

float QV_CHARACTER_MRPMOVEMENTSET::GetMorphValue(int32_t k, float frame) const {
    if (k < 0 || k + 1 >= static_cast<int32_t>(frames.size())) {
        return 0.0f;
    }
    const auto from = static_cast<float>(frames[static_cast<size_t>(k)].number);
    const auto to = static_cast<float>(frames[static_cast<size_t>(k) + 1].number);
    // Frame 15 between 10 and 20 gives 0.5. The result is not clamped: frame 25 over the same pair
    // gives 1.5.
    return to == from ? 0.0f : (frame - from) / (to - from);
}

} // namespace Quorvane
