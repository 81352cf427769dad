// Character libraries made by the tests: the binary animation files (ANM,
// ANB, MRP, MR2, weights, "matrices.dat"), text scripts, a small picture and
// a WAV, and models built with the shape builder and saved with the model
// writer, all gathered into one ".chr" archive.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVLibraryWriter.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVShapeBuilder.h"
#include "tests/support/TestAudioFiles.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace chartest {

using Bytes = std::vector<uint8_t>;

// Little-endian fields.
class ByteWriter {
public:
    // The value's bytes go out as they lie in memory, so the file layout is right on a
    // little-endian machine. The writer returns itself, which lets a chain of calls read in the
    // order of the file's fields.
    ByteWriter& I32(int32_t v) { return Raw(&v, 4); }
    ByteWriter& I16(int16_t v) { return Raw(&v, 2); }
    ByteWriter& I8(int8_t v) { return Raw(&v, 1); }
    ByteWriter& F32(float v) { return Raw(&v, 4); }
    // Writes the characters alone, with no length and no terminator, which is what the
    // three-letter magics need.
    ByteWriter& Text(const std::string& text) { return Raw(text.data(), text.size()); }
    // A name in 25 bytes, NUL-padded (a 25-character name has no terminator).
    ByteWriter& Name(const std::string& name) {
        // The array starts as zeros, so the bytes after a short name are the padding. Longer names
        // are cut at 25, which keeps the field width fixed and the fields after it in place.
        char field[25] = {};
        std::memcpy(field, name.data(), std::min<size_t>(name.size(), 25));
        return Raw(field, 25);
    }
    ByteWriter& Raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    // Public so that a finished file can be taken straight out of the writer.
    Bytes bytes;
};

struct Quat {
    float x, y, z, w;
};
struct RotationKey {
    int32_t frame;
    Quat q;
};
struct VectorKey {
    int32_t frame;
    float x, y, z;
};
// The keys of one track. An empty list still takes part in the file, as a count of zero.
struct Track {
    std::vector<RotationKey> rotations;
    std::vector<VectorKey> positions;
    std::vector<VectorKey> scales;
};
// One named animation: its length in frames and its tracks, whose position in the list is their
// only identity in the file.
struct KeyframeSet {
    std::string name;
    int32_t frames;
    std::vector<Track> tracks;
};

// A quarter turn (or n of them) about z, as a file quaternion.
inline Quat QuarterTurnsZ(float n) {
    // A quaternion holds half the angle. A quarter turn is pi/2, so n of them give n * pi/4: for n
    // = 1, z and w are both about 0.7071, and for n = 2, z is 1 and w about 0.
    const float half = n * 3.14159265f / 4.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

// ANM (long keys with headers) or ANB (compact keys).
inline Bytes KeyframeFile(const std::vector<KeyframeSet>& sets, bool compact) {
    ByteWriter w;
    w.Text(compact ? "ANB" : "ANM").I32(static_cast<int32_t>(sets.size()));
    // Starts a key of either kind. The compact form has just the 4-byte frame number; the long
    // form adds a 16-bit field and five floats, 26 bytes in all, written as zeros.
    const auto header = [&](int32_t frame) {
        w.I32(frame);
        if (!compact) {
            w.I16(0).F32(0).F32(0).F32(0).F32(0).F32(0);
        }
    };
    for (const KeyframeSet& set : sets) {
        // The set's fixed part is 33 bytes: the 25-byte name, then the track count, then the
        // length. The track count comes before the length, the reverse of the order in the struct.
        w.Name(set.name).I32(static_cast<int32_t>(set.tracks.size())).I32(set.frames);
        for (const Track& t : set.tracks) {
            w.I32(static_cast<int32_t>(t.rotations.size()));
            for (const RotationKey& k : t.rotations) {
                header(k.frame);
                w.F32(k.q.x).F32(k.q.y).F32(k.q.z).F32(k.q.w);
            }
            // Positions and scales share one layout, so one loop writes both, positions first.
            // Both counts are written even when the lists are empty, since a reader has no other
            // way to tell where the next track starts.
            for (const auto* list : {&t.positions, &t.scales}) {
                w.I32(static_cast<int32_t>(list->size()));
                for (const VectorKey& k : *list) {
                    header(k.frame);
                    w.F32(k.x).F32(k.y).F32(k.z);
                }
            }
        }
    }
    return w.bytes;
}

// Nine bytes per vertex in the file. The fields are written one at a time so that padding inside
// the struct cannot reach the file.
struct MorphVertex {
    int16_t x, y, z;
    int8_t nx, ny, nz;
};
struct MorphFrame {
    int32_t number;
    std::vector<MorphVertex> vertices;
};

inline void MorphSet(ByteWriter& w, const std::vector<MorphFrame>& frames) {
    // One vertex count serves the whole set and is taken from the first frame, so frames given
    // here must be equally long or the later ones would be read out of step. With no frames both
    // counts are 0.
    w.I32(static_cast<int32_t>(frames.size()))
        .I32(frames.empty() ? 0 : static_cast<int32_t>(frames[0].vertices.size()));
    for (const MorphFrame& f : frames) {
        w.I32(f.number);
        for (const MorphVertex& v : f.vertices) {
            w.I16(v.x).I16(v.y).I16(v.z).I8(v.nx).I8(v.ny).I8(v.nz);
        }
    }
}

// A single set directly after the magic, with no set count; Mr2File puts a count in front of its
// sets.
inline Bytes MrpFile(const std::vector<MorphFrame>& frames) {
    ByteWriter w;
    w.Text("MRP");
    MorphSet(w, frames);
    return w.bytes;
}

inline Bytes Mr2File(const std::vector<std::vector<MorphFrame>>& sets) {
    ByteWriter w;
    w.Text("MR2").I32(static_cast<int32_t>(sets.size()));
    for (const auto& frames : sets) {
        MorphSet(w, frames);
    }
    return w.bytes;
}

struct Influence {
    int32_t bone;
    float x, y, z, weight;
};
// Per segment, per vertex, the influences.
using Weights = std::vector<std::vector<std::vector<Influence>>>;

// Counts are nested three deep: segments, vertices in a segment, influences on a vertex. They
// follow the vectors' sizes, so a test gets a wrong count by editing the Weights value first.
inline Bytes WeightFile(const Weights& weights) {
    ByteWriter w;
    w.I32(static_cast<int32_t>(weights.size()));
    for (const auto& segment : weights) {
        w.I32(static_cast<int32_t>(segment.size()));
        for (const auto& vertex : segment) {
            w.I32(static_cast<int32_t>(vertex.size()));
            for (const Influence& f : vertex) {
                w.I32(f.bone).F32(f.x).F32(f.y).F32(f.z).F32(f.weight);
            }
        }
    }
    return w.bytes;
}

// The count is written as given and not taken from the matrices, which lets a test pass a negative
// count or one with no data behind it.
inline Bytes MatricesFile(int32_t count, const std::vector<D3DXMATRIX>& matrices) {
    ByteWriter w;
    w.I32(count);
    for (const D3DXMATRIX& m : matrices) {
        // Sixteen floats of 4 bytes, the whole matrix.
        w.Raw(&m, 64);
    }
    return w.bytes;
}

inline Bytes TextFile(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A 2x2 white 24-bit picture.
inline Bytes WhiteTga() {
    ByteWriter w;
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    w.Raw(header, sizeof header);
    // Four pixels of three bytes make 12, and -1 as a signed byte is 0xFF, full intensity.
    for (int i = 0; i < 12; ++i) {
        w.I8(-1);
    }
    return w.bytes;
}

// Eight-bit mono silence.
inline Bytes Wav() {
    // Unsigned 8-bit samples have their midpoint at 0x80, so 64 of them are silence where zeros
    // would not be. The "WAVE" tag belongs to the body because the RIFF size covers it.
    std::string body = "WAVE" + testfiles::Chunk("fmt ", testfiles::Fmt(1)) +
                       testfiles::Chunk("data", std::string(64, '\x80'));
    const std::string riff = testfiles::Chunk("RIFF", body);
    return Bytes(riff.begin(), riff.end());
}

// Saves the object with the model writer and gives back the file's bytes.
inline Bytes ModelBytes(Quorvane::QVObject* object, const std::string& path) {
    // Anything but 1 counts as a failed save and gives an empty result. The model goes through a
    // real file at the given path, which stays there afterwards.
    if (QV.SaveQVO(path, object, 0) != 1) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The files of one library, written as "<folder>/<name>.chr".
class Library {
public:
    // Adding a name again replaces its bytes. Tests rely on this to take a complete library and
    // swap one file; names that differ in case are separate entries here.
    Library& Add(const std::string& name, const Bytes& bytes) {
        files[name] = bytes;
        return *this;
    }
    // The text is stored exactly as given, with no newline added, so a script must bring its own
    // final line break.
    Library& Text(const std::string& name, const std::string& text) {
        return Add(name, TextFile(text));
    }
    // Files go in by sorted name. The first one the writer refuses ends the call before anything
    // is saved under the path.
    bool Save(const std::string& path) const {
        Quorvane::QVLibraryWriter writer;
        for (const auto& [name, bytes] : files) {
            if (!writer.Add(name, bytes)) {
                return false;
            }
        }
        return writer.Save(path);
    }
    // Public so that a test can erase a file and see how a load copes without it.
    std::map<std::string, Bytes> files;
};

} // namespace chartest
