/*
 * Serializes a Description into one byte vector: a fixed header, then a run of chunks, then an
 * empty closing chunk. Bytes appends little-endian values and fixed-size text, and Chunks wraps
 * each payload with its id and length. The helper functions each write a group of chunks through
 * the same Chunks object, so the order of the calls in LevelInformation is the order in the file.
 * Payload layouts are positional: adding, dropping or swapping a single field shifts whatever
 * follows it in that chunk.
 */
#include "LevelWriter.h"

#include <cstring>
#include <string>

namespace vuxlevel {
namespace {

// Growing buffer of little-endian values. The shifts fix the byte order whatever the host's:
// U32(0x0500) appends 00 05 00 00.
class Bytes {
public:
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void F32(float f) {
        uint32_t bits = 0;
        // Copies the bit pattern, so the float is stored as its 32-bit representation and not
        // converted to an integer.
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Byte(uint8_t b) { out.push_back(b); }
    // A zero-padded text field of n bytes, always terminated.
    void Text(const std::string& text, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // The last byte is always 0, so a field of 32 keeps at most 31 characters and cuts
            // longer text without notice.
            out.push_back(i + 1 < n && i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        }
    }
    void Zeros(size_t n) { out.insert(out.end(), n, 0); }
    std::vector<uint8_t> out;
};

// Collects one chunk at a time. Begin empties the payload and hands it out for filling; End
// appends a 16-bit id, a 32-bit payload length and the payload to the file. The length is only
// known at End, which is why the payload is held apart. A Begin without its End loses that chunk,
// and the reference from an earlier Begin points at the same, now reused, payload.
class Chunks {
public:
    Bytes& Begin(uint16_t id) {
        id_ = id;
        payload_ = Bytes{};
        return payload_;
    }
    void End() {
        file.U16(id_);
        file.U32(static_cast<uint32_t>(payload_.out.size()));
        file.out.insert(file.out.end(), payload_.out.begin(), payload_.out.end());
    }
    Bytes file;

private:
    uint16_t id_ = 0;
    Bytes payload_;
};

void Settings(Chunks& c, const Description& d) {
    Bytes& kind = c.Begin(0x0500);
    kind.I32(d.kind);
    kind.Text(d.name, 32);
    c.End();
    c.Begin(0x1001).I32(d.cellSize);
    c.End();
    c.Begin(0x1002).I32(d.heightScale);
    c.End();
    c.Begin(0x1003).I32(d.viewSize);
    c.End();
    Bytes& fog = c.Begin(0x1005);
    fog.I32(d.fog[0]);
    fog.F32(d.fogRange[0]);
    fog.F32(d.fogRange[1]);
    for (int i = 1; i <= 3; ++i) {
        fog.Byte(static_cast<uint8_t>(d.fog[i]));
    }
    // The fog range is stored twice, before and after the three colour bytes.
    fog.F32(d.fogRange[0]);
    fog.F32(d.fogRange[1]);
    c.End();
    Bytes& water = c.Begin(0x1007);
    water.I32(0);
    // Dry levels still get a water chunk, with the surface put far down at -100000.
    water.F32(d.water ? d.waterHeight : -100000.0f);
    for (const float v : d.waterValues) {
        water.F32(v);
    }
    water.Text(d.waterTexture, 128);
    water.Text(d.waterModel, 128);
    water.U32(0);
    c.End();
    Bytes& sky = c.Begin(0x1008);
    for (const float v : d.skyValues) {
        sky.F32(v);
    }
    sky.Text(d.skyTextures[0], 128);
    sky.Text(d.skyTextures[1], 128);
    c.End();
    Bytes& layers = c.Begin(0x1009);
    // The table has eight slots of 1 + 32 + 32 + 4 + 4 + 8 = 81 bytes whatever the number of
    // layers; unused slots are all zeros. The layer count comes after the table, not before it.
    for (size_t i = 0; i < 8; ++i) {
        const bool used = i < d.layers.size();
        layers.Byte(used ? 1 : 0);
        layers.Text(used ? d.layers[i].name : "", 32);
        layers.Zeros(32);
        layers.I32(used ? d.layers[i].values[0] : 0);
        layers.I32(used ? d.layers[i].values[1] : 0);
        layers.Zeros(8);
    }
    layers.U32(static_cast<uint32_t>(d.layers.size()));
    c.End();
}

void Details(Chunks& c, const Description& d) {
    Bytes& b = c.Begin(0x1017);
    b.U32(static_cast<uint32_t>(d.detailTypes.size()));
    // Sixteen type slots, each with room for sixteen object names, are written even when empty,
    // which keeps the fields after the table at a fixed offset. A slot takes 4 + 4 + 2 + 16 * 32 =
    // 522 bytes.
    for (size_t t = 0; t < 16; ++t) {
        const DetailType* type = t < d.detailTypes.size() ? &d.detailTypes[t] : nullptr;
        b.U32(type ? type->key : 0);
        b.U32(type ? static_cast<uint32_t>(type->objects.size()) : 0);
        b.Byte(0);
        b.Byte(0);
        for (size_t m = 0; m < 16; ++m) {
            b.Text(type && m < type->objects.size() ? type->objects[m] : "", 32);
        }
    }
    b.I32(d.detailCount);
    // The second fade value goes first in the file.
    b.F32(d.fade[1]);
    b.F32(d.fade[0]);
    // The fixed name has to match the entry under which main.cpp stores the vegetation picture.
    b.Text("vegmap.tga", 128);
    b.U32(0);
    c.End();
}

void World(Chunks& c, const Description& d) {
    Bytes& packages = c.Begin(0x2500);
    packages.U32(static_cast<uint32_t>(d.packages.size()));
    for (const std::string& name : d.packages) {
        packages.Text(name, 32);
    }
    c.End();
    Bytes& music = c.Begin(0x2600);
    music.I32(d.music[0]);
    music.I32(d.music[1]);
    music.U32(0);
    music.F32(d.splatScale);
    music.Text(d.musicName, 128);
    music.Zeros(3 * 128 + 1024);
    c.End();
    c.Begin(0x2601).F32(d.detailRange);
    c.End();
    Bytes& wrap = c.Begin(0x2602);
    wrap.U32(1);
    wrap.I32(d.noWrap);
    c.End();
    c.Begin(0x2603).U32(d.splats.empty() ? 0 : 1);
    c.End();
    Bytes& lod = c.Begin(0x2604);
    for (const float f : d.lod) {
        lod.F32(f);
    }
    c.End();
    Bytes& splat = c.Begin(0x2800);
    // Unlike the layer and detail tables this list has no empty slots: a count, then 60 bytes for
    // each splat, 32 of name and 28 of zeros.
    splat.U32(static_cast<uint32_t>(d.splats.size()));
    for (const Splat& s : d.splats) {
        splat.Text(s.name, 32);
        splat.Zeros(5 * 4 + 2 * 2 + 4);
    }
    c.End();
}

// Writes each entity as a run of chunks opened by 0x3110, with its variables last. The chunks
// carry no entity index, so they must stay together and in sequence.
void Entities(Chunks& c, const Description& d) {
    for (const Entity& e : d.entities) {
        c.Begin(0x3110).U32(0);
        c.End();
        c.Begin(0x3011).Text(e.object, 16);
        c.End();
        Bytes& flags = c.Begin(0x3012);
        flags.U16(0);
        flags.U32(0);
        c.End();
        Bytes& place = c.Begin(0x3013);
        // Twelve floats: the position, then three zeros, three ones and three zeros that are the
        // same for each entity.
        for (const float v : {e.position[0], e.position[1], e.position[2], 0.0f, 0.0f, 0.0f, 1.0f,
                              1.0f, 1.0f, 0.0f, 0.0f, 0.0f}) {
            place.F32(v);
        }
        c.End();
        Bytes& physics = c.Begin(0x3015);
        physics.I32(e.physics);
        physics.U32(0);
        c.End();
        c.Begin(0x3016).I32(e.number);
        c.End();
        Bytes& events = c.Begin(0x3017);
        events.Text(e.fires, 32);
        events.Text(e.answers, 32);
        c.End();
        if (e.hasCylinder) {
            Bytes& cylinder = c.Begin(0x3018);
            for (const float v : e.cylinder) {
                cylinder.F32(v);
            }
            c.End();
        }
        for (const Variable& v : e.variables) {
            Bytes& b = c.Begin(v.chunk);
            b.Text(v.name, 32);
            if (v.chunk == 0x3020) {
                // The value must already be known to be a number, because std::stoi and std::stof
                // throw on other text.
                b.I32(std::stoi(v.value));
            } else if (v.chunk == 0x3021) {
                b.F32(std::stof(v.value));
            } else {
                b.Text(v.value, 128);
            }
            c.End();
        }
    }
}

} // namespace

std::vector<uint8_t> LevelInformation(const Description& level) {
    Chunks chunks;
    std::string signature = "VUX LEVEL PROJECT 1.0";
    // The 21 characters are padded to 24 and the newline makes 25. Text needs a size of 26 to keep
    // that newline before its terminator, and the terminator is then popped, so the signature
    // takes exactly 25 bytes.
    signature.resize(24, ' ');
    chunks.file.Text(signature + "\n", 26);
    chunks.file.out.pop_back();
    chunks.file.U32(1);
    chunks.file.Text(level.name, 32);
    Settings(chunks, level);
    Details(chunks, level);
    World(chunks, level);
    for (const auto& [id, payload] : level.chunks) {
        // The payload was already encoded field by field, so it is copied unchanged.
        chunks.Begin(id).out = payload;
        chunks.End();
    }
    Entities(chunks, level);
    chunks.Begin(0xEEEE);
    chunks.End();
    return chunks.file.out;
}

} // namespace vuxlevel
